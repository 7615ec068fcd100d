/*
 * Draws a plate naming the current campaign level beside that level's countries on the map. Each
 * render measures the text first, because the plate's height decides where anchor can put it;
 * anchor in turn works from the screen box that levelRect projects through the camera. The
 * finished rectangle is also given to the map as a label cover, under this object's address as
 * key.
 */
#include "screens/level_tag.h"

#include "engine/camera.h"
#include "engine/renderer.h"
#include "mapkit/world_map.h"
#include "state/game_instance.h"
#include "state/level_table.h"

#include <algorithm>
#include <cstdint>

namespace game {

namespace {

constexpr float kGap = 10; // pixels between the plate and the level's countries, or a bar
const engine::Color kPlate{0.05f, 0.08f, 0.14f, 0.88f};
const engine::Color kAccent = engine::Color::bytes(255, 200, 60);

} // namespace

// Levels count from 0 inside and from 1 on screen, so level 0 reads "Level 1". The separator is
// added only when the level has a region name.
std::string LevelTag::textFor(int level) {
    std::string text = "Level " + std::to_string(level + 1);
    const std::string_view region = level_table::levelRegionName(level);
    if (!region.empty()) {
        text += " \u00B7 ";
        text += region;
    }
    return text;
}

std::optional<ScreenBox> LevelTag::levelRect(const engine::Camera& camera) const {
    const mapkit::WorldMap* worldMap = map.get();
    const int level = GameInstance::getInstance().currentLevel;
    if (!worldMap || level < 0 || level >= static_cast<int>(GameInstance::validCountriesForLevel.size())) {
        return std::nullopt;
    }
    std::optional<ScreenBox> box;
    for (std::string_view name : GameInstance::validCountriesForLevel[static_cast<std::size_t>(level)]) {
        const mapkit::Country* country = worldMap->getCountry(name);
        if (!country || country->regions.empty()) {
            continue;
        }
        const mapkit::PlaneRect* bounds = &country->regions.front().bounds; // the main region, as the frame
        const engine::Vec2 a = camera.worldToScreen(worldMap->planeToWorld({bounds->x, bounds->y}));
        const engine::Vec2 b =
            camera.worldToScreen(worldMap->planeToWorld({bounds->x + bounds->width, bounds->y + bounds->height}));
        // Sorting the two projected corners keeps the box upright even if an axis runs the other
        // way on screen than on the map plane.
        const ScreenBox own{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        box = box ? ScreenBox{std::min(box->left, own.left), std::min(box->top, own.top),
                              std::max(box->right, own.right), std::max(box->bottom, own.bottom)}
                  : own;
    }
    return box;
}

// Takes the first place that fits. With a plate 40 high and a band from 110 to 430, a level top at
// 200 puts the centre at 170. A top at 150 would give 120, reaching up to 100, so it goes below: a
// level bottom at 350 gives 380, but 400 gives 430, reaching 450, and the plate falls back to 130.
std::optional<engine::Vec2> LevelTag::anchor(const engine::Camera& camera, float plateHeight) const {
    const auto box = levelRect(camera);
    if (!box) {
        return std::nullopt;
    }
    const float screenH = static_cast<float>(camera.viewportHeight());
    const float top = bandTop + kGap;
    const float bottom = screenH - bandBottom - kGap;
    const float half = plateHeight * 0.5f;
    float y = box->top - kGap - half; // above the level
    if (y - half < top) {
        y = box->bottom + kGap + half; // else below it
    }
    if (y + half > bottom) {
        y = top + half; // else at the top of the band, over the map
    }
    const float x = std::clamp((box->left + box->right) * 0.5f, 0.0f, static_cast<float>(camera.viewportWidth()));
    return engine::Vec2{x, y};
}

void LevelTag::render(engine::Renderer& renderer, const engine::Camera& camera) {
    const std::string text = textFor(GameInstance::getInstance().currentLevel);
    const engine::Vec2 size = renderer.measureText(text, fontPixels, true);
    const float padX = fontPixels * 0.7f;
    const float plateW = size.x + 2 * padX;
    const float plateH = size.y + fontPixels * 0.5f;
    const auto at = anchor(camera, plateH);
    const auto key = reinterpret_cast<std::uintptr_t>(this);
    if (!at) {
        if (mapkit::WorldMap* worldMap = map.get()) {
            // With no place for the plate, its cover is withdrawn so that no names stay hidden for
            // it.
            worldMap->setLabelCover(key, std::nullopt);
        }
        return;
    }
    // Kept wholly on the screen, with the gap as a margin.
    const float screenW = static_cast<float>(camera.viewportWidth());
    // The inner max keeps the upper limit from dropping below the lower, which std::clamp
    // requires: a plate 320 wide on a 300 screen would give -30, so left becomes 10.
    const float left = std::clamp(at->x - plateW * 0.5f, kGap, std::max(kGap, screenW - kGap - plateW));
    const float top = at->y - plateH * 0.5f;
    // The names of the countries under the plate move out from under it (the map draws them from the next frame).
    if (mapkit::WorldMap* worldMap = map.get()) {
        worldMap->setLabelCover(key, mapkit::LabelCover{left, top, left + plateW, top + plateH});
    }
    renderer.fillRect({left, top}, {plateW, plateH}, kPlate);
    renderer.fillRect({left, top}, {4, plateH}, kAccent);
    // Shifted by 2, half the accent strip's width of 4, to centre the text in the rest of the
    // plate.
    renderer.drawText(text, {left + plateW * 0.5f + 2, at->y}, fontPixels, {1, 1, 1, 1}, engine::TextAlign::Center,
                      true);
}

} // namespace game
