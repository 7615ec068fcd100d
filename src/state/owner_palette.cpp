#include "state/owner_palette.h"

namespace game {

namespace {

// Both palettes keep the same neutral grey, so a neutral base looks alike in both.
const engine::Color kNeutralGrey = engine::Color::bytes(150, 150, 150);

} // namespace

std::array<engine::Color, 3> ownerColours(OwnerPalette palette) {
    switch (palette) {
    case OwnerPalette::ColourBlind:
        // Blue #0072B2 and vermillion #D55E00 of the Okabe–Ito set: red-blind, green-blind and blue-blind eyes
        // all tell them apart, and the vermillion is the lighter of the two.
        return {kNeutralGrey, engine::Color::bytes(0x00, 0x72, 0xB2), engine::Color::bytes(0xD5, 0x5E, 0x00)};
    case OwnerPalette::Standard:
        break;
    }
    return {kNeutralGrey, engine::Color::bytes(52, 112, 235), engine::Color::bytes(222, 56, 48)};
}

std::string_view paletteCaption(OwnerPalette palette) {
    return palette == OwnerPalette::ColourBlind ? "Colour-blind" : "Standard";
}

std::string_view paletteFlagName(OwnerPalette palette) {
    return palette == OwnerPalette::ColourBlind ? "colour-blind" : "standard";
}

std::optional<OwnerPalette> paletteFromFlagName(std::string_view name) {
    if (name == "standard") {
        return OwnerPalette::Standard;
    }
    if (name == "colour-blind" || name == "color-blind") {
        return OwnerPalette::ColourBlind;
    }
    return std::nullopt;
}

std::optional<OwnerPalette> paletteFromNumber(int32_t value) {
    if (value < 0 || value >= kOwnerPaletteCount) {
        return std::nullopt;
    }
    return static_cast<OwnerPalette>(value);
}

OwnerPalette nextPalette(OwnerPalette palette) {
    return static_cast<OwnerPalette>((static_cast<int32_t>(palette) + 1) % kOwnerPaletteCount);
}

} // namespace game
