#include "app/province_scenes.h"
#include "app/world_battle_scenes.h"
#include "battle/action_registry.h"
#include "battle/cell.h"
#include "battle/cell_look.h"
#include "controllers/fair_start.h"
#include "controllers/main_controller.h"
#include "controllers/single_country_main_controller.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/renderer.h"
#include "engine/sprite_renderer.h"
#include "engine/texture.h"
#include "mapkit/world_map.h"
#include "state/game_instance.h"
#include "state/owner_palette.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace game::testing {
namespace {

struct Case {
    OwnerPalette palette;
    const char* scene;   // "MainScene" or "SingleCountry"
    const char* country; // the province battle's country; the player's for the world battle
    int level;           // the world battle's level
};

const mapkit::Country* countryNamed(std::string_view name) {
    for (const mapkit::Country& country : mapkit::WorldMap::sharedData()->countries) {
        if (country.name == name) {
            return &country;
        }
    }
    return nullptr;
}

/// The picture as a person who sees no colour sees it: each pixel's luma (ITU-R BT.601), 0..255.
struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<float> luma;

    explicit GreyPicture(const engine::Image& image) : width(image.width), height(image.height) {
        luma.reserve(image.pixels.size());
        for (std::uint32_t pixel : image.pixels) {
            const engine::Color c = engine::Texture::unpack(pixel);
            luma.push_back(255 * (0.299f * c.r + 0.587f * c.g + 0.114f * c.b));
        }
    }
    float at(engine::Vec2 p) const {
        const int x = std::clamp(static_cast<int>(std::lround(p.x)), 0, width - 1);
        const int y = std::clamp(static_cast<int>(std::lround(p.y)), 0, height - 1);
        return luma[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

/// The owner a base's mark shows in a grey picture, judged from the picture alone: round the rim of the disc (its
/// centre and diameter `disc` on screen), how much of the way a light band lies just outside a darker one (the
/// lightest and darkest of a few points across each, so that the ring's pulse does not matter). All the way is the
/// player's solid ring, part of the way the bot's notched one, nowhere a neutral base's bare disc; -1 for a picture
/// that is none of these. `share` is set to the share of the way found light.
int ownerInPicture(const GreyPicture& picture, engine::Vec2 centre, float disc, float& share) {
    constexpr int kSamples = 72;
    constexpr float kContrast = 60; // of 255: the light band over the dark rim inside it
    const float radius = disc * 0.5f;
    int light = 0;
    for (int i = 0; i < kSamples; ++i) {
        const float angle = 2 * 3.14159265f * (static_cast<float>(i) + 0.5f) / kSamples;
        const engine::Vec2 direction{std::cos(angle), std::sin(angle)};
        float band = 0;
        float inside = 255;
        for (int step = 0; step <= 4; ++step) {
            const float across = static_cast<float>(step) / 4;
            band = std::max(band, picture.at(centre + direction * (radius * (0.84f + 0.12f * across))));
            inside = std::min(inside, picture.at(centre + direction * (radius * (0.62f + 0.2f * across))));
        }
        light += band - inside > kContrast;
    }
    share = static_cast<float>(light) / kSamples;
    if (share > 0.85f) {
        return 1;
    }
    if (share > 0.3f && share < 0.75f) {
        return 2;
    }
    return share < 0.1f ? 0 : -1;
}

class OwnerMarks : public ::testing::TestWithParam<Case> {
protected:
    OwnerMarks()
        : engine_{engine::EngineConfig{
              .headless = true, .render = true, .fixedDt = engine::kTickSeconds, .width = 1280, .height = 720}} {
        app::registerProvinceScenes();
        app::registerWorldBattleScenes();
        GameInstance& instance = GameInstance::getInstance();
        instance.choosenCountry = countryNamed(GetParam().country);
        instance.enemyCountry = countryNamed("Italy");
        instance.singleChosenCountry = nullptr;
        instance.currentLevel = GetParam().level;
        instance.gameSettings.ownerPalette = GetParam().palette;
    }
    ~OwnerMarks() override {
        ActionRegistry<WorldBattle>::actionList.clear();
        ActionRegistry<ProvinceBattle>::actionList.clear();
        GameInstance& instance = GameInstance::getInstance();
        instance.choosenCountry = instance.enemyCountry = instance.singleChosenCountry = nullptr;
        instance.currentLevel = 0;
        instance.gameMode = GameInstance::GameMode::MULTI_COUNTRY;
        instance.gameSettings = GameSettings{};
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine_.frame();
        }
    }

    /// Loads the scene, waits for the camera to rest and the start's count to end, and stops the bot, so that no
    /// projectile crosses a base.
    std::vector<engine::Ref<engine::GameObject>> settle() {
        engine::SceneManager::loadScene(GetParam().scene);
        frames(2);
        mapkit::WorldMap* map = engine_.scene().componentsOfType<mapkit::WorldMap>().front();
        while (map->isFlying()) {
            frames(1);
        }
        // The start's count and its "Go!" cover the field for a moment.
        for (int i = 0; i < 600 && !engine_.scene().componentsOfType<FairStart>().empty(); ++i) {
            const FairStart& start = *engine_.scene().componentsOfType<FairStart>().front();
            if (start.started() && start.shownCount() < 0) {
                break;
            }
            frames(1);
        }
        if (auto found = engine_.scene().componentsOfType<SingleCountryMainController>(); !found.empty()) {
            found.front()->cancelInvoke("makeBotHit");
            return found.front()->allCells;
        }
        MainController& world = *engine_.scene().componentsOfType<MainController>().front();
        world.cancelInvoke("makeBotHit");
        return world.allCells;
    }

    engine::Engine engine_;
};

// Every third base the player's, every third the bot's, the rest neutral; from a grey picture of the field the
// marks alone tell every base's owner, in each palette, on a world level and in a crowded province battle.
TEST_P(OwnerMarks, EveryBasesOwnerReadsFromAGreyPictureOfTheField) {
    const auto bases = settle();
    ASSERT_GE(bases.size(), 10u);
    std::array<std::shared_ptr<CellSetup>, 3> setups;
    for (const auto& handle : bases) {
        const Cell& cell = *cellOf(handle);
        if (!setups[static_cast<std::size_t>(cell.playerNumber)]) {
            setups[static_cast<std::size_t>(cell.playerNumber)] = cell.cellSetup;
        }
    }
    ASSERT_TRUE(setups[1] && setups[2]);
    for (std::size_t i = 0; i < bases.size(); ++i) {
        Cell& cell = *cellOf(bases[i]);
        const auto owner = static_cast<int32_t>(i % 3);
        cell.playerNumber = owner;
        cell.isPlayer = owner != 0;
        cell.isBot = owner == 2;
        if (owner != 0) {
            cell.cellSetup = setups[static_cast<std::size_t>(owner)];
        }
        cell.assignCorrectImage();
    }
    frames(60); // past the takeover's shockwave
    // The picture as a screenshot takes it: at the end of the frame, once it is drawn.
    engine::Image image;
    std::string error;
    bool read = false;
    engine_.endOfFrameHook = [&] { read = engine_.renderer()->readPixels(image, error); };
    frames(1);
    engine_.endOfFrameHook = nullptr;
    ASSERT_TRUE(read) << error;
    const GreyPicture grey(image);

    const engine::Camera& camera = engine_.scene().camera();
    int wrong = 0;
    for (const auto& handle : bases) {
        const Cell& cell = *cellOf(handle);
        const CellLook& look = *cell.gameObject().getComponent<CellLook>();
        const float disc = look.discPixels(camera);
        const engine::Vec2 centre = camera.worldToScreen(cell.picturePosition());
        EXPECT_EQ(cell.planetSprite->color,
                  ownerColours(GetParam().palette)[static_cast<std::size_t>(cell.playerNumber)])
            << "base " << cell.id << " is tinted from the chosen palette";
        float share = 0;
        const int seen = ownerInPicture(grey, centre, disc, share);
        if (seen != cell.playerNumber) {
            ++wrong;
            ADD_FAILURE() << "base " << cell.id << " of owner " << cell.playerNumber << " at (" << centre.x << ", "
                          << centre.y << "), disc " << disc << " px, reads as " << seen << " (light " << share
                          << " of its rim)";
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << bases.size() << " bases";
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << (c.palette == OwnerPalette::ColourBlind ? "colour-blind" : "standard") << " palette, " << c.scene << " "
         << c.country << " level " << c.level;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const std::string palette = info.param.palette == OwnerPalette::ColourBlind ? "ColourBlind" : "Standard";
    const std::string field = std::string(info.param.scene) == "SingleCountry"
                                  ? std::string(info.param.country)
                                  : "Level" + std::to_string(info.param.level);
    std::string name = palette + "_" + field;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fields, OwnerMarks,
                         ::testing::Values(Case{OwnerPalette::Standard, "MainScene", "Germany", 0},
                                           Case{OwnerPalette::ColourBlind, "MainScene", "Germany", 0},
                                           Case{OwnerPalette::Standard, "SingleCountry", "Japan", 0},
                                           Case{OwnerPalette::ColourBlind, "SingleCountry", "Japan", 0}),
                         caseName);

} // namespace
} // namespace game::testing
