#pragma once

#include "engine/math.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

/// How the owners of the battle look: the one place that knows their colours and their marks. Every owner colour
/// on the field (disc, glow, ring, shockwave, arrow, aim ring, units and their trails) comes from the palette
/// chosen here; the mark is the same in every palette, so owners stay apart without colour.
enum class OwnerPalette : int32_t {
    Standard = 0,    ///< grey, blue and red
    ColourBlind = 1, ///< grey, blue and vermillion, apart for every common kind of colour blindness
};
inline constexpr int32_t kOwnerPaletteCount = 2;

/// The shape that tells an owner from the others in grey alone, drawn on the rim of the base's disc.
enum class OwnerMark {
    None,        ///< neutral: the plain disc inside a dark outline
    SolidRing,   ///< the player: a light ring all round
    NotchedRing, ///< the bot: a light ring cut into dashes by dark notches
};

/// The colours of owners 0 (neutral), 1 (the player) and 2 (the bot) in `palette`.
std::array<engine::Color, 3> ownerColours(OwnerPalette palette);

/// The mark of owner `playerNumber` (0 neutral, 1 the player, 2 the bot; any other number has none).
constexpr OwnerMark ownerMark(int32_t playerNumber) {
    return playerNumber == 1 ? OwnerMark::SolidRing : playerNumber == 2 ? OwnerMark::NotchedRing : OwnerMark::None;
}

/// The palette's name as the settings screen shows it: "Standard colours", "Colour-blind safe".
std::string_view paletteCaption(OwnerPalette palette);
/// The palette's name on the command line: "standard", "colour-blind".
std::string_view paletteFlagName(OwnerPalette palette);
/// The palette a command-line name stands for ("color-blind" is taken too), or nullopt.
std::optional<OwnerPalette> paletteFromFlagName(std::string_view name);
/// The palette numbered `value` as stored, or nullopt outside 0..kOwnerPaletteCount-1.
std::optional<OwnerPalette> paletteFromNumber(int32_t value);
/// The palette after `palette`, wrapping round: what one press of the settings screen's control gives.
OwnerPalette nextPalette(OwnerPalette palette);

} // namespace game
