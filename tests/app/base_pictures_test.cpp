/*
 * Loads crowded province and world battles headless at several screen sizes and checks that the
 * bases can be told apart and pressed. The parameter fills the engine's size and the process-wide
 * GameInstance in the constructor, settle() then loads the scene and runs it until the map's
 * flight ends, and drawn() works out each disc as it appears on screen. The test measures the
 * discs against the screen's sides and each other, and sends their centres through the same
 * pointer lookups the controllers offer. The destructor puts the shared state back so that the
 * next parameter starts from the same ground.
 */
#include "app/province_scenes.h"
#include "app/world_battle_scenes.h"
#include "battle/action_registry.h"
#include "battle/cell.h"
#include "controllers/main_controller.h"
#include "controllers/single_country_main_controller.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"
#include "engine/text_mesh.h"
#include "mapkit/world_map.h"
#include "state/game_instance.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace game::testing {
namespace {

// One field to load. An empty country marks a world battle: the case is then named after its
// level, and Germany is chosen as the player's country.
struct Field {
    const char* scene;   // "SingleCountry" or "MainScene"
    const char* country; // the province battle's country
    int level;           // the world battle's level
    int width, height;
    float pixelsPerPoint = 1; // 2: a phone's screen
};

// Builds the name of a case from its field, since GoogleTest wants names that are unique and made
// of plain characters. France, level 0, 720 by 1280 gives "France0_720x1280"; the field with two
// pixels a point gives "Level0_824x1464_phone". The scene is not part of the name, so two fields
// that differ only in it would clash.
std::string fieldName(const ::testing::TestParamInfo<Field>& info) {
    std::string name = std::string(info.param.country[0] ? info.param.country : "Level") +
                       std::to_string(info.param.level) + "_" + std::to_string(info.param.width) + "x" +
                       std::to_string(info.param.height) + (info.param.pixelsPerPoint != 1 ? "_phone" : "");
    // Spaces in a country's name become underscores. The cast matters because std::isalnum is
    // undefined for negative char values.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// Looks for an exact match and returns a pointer into the shared map data, or null when no country
// has that name.
const mapkit::Country* countryNamed(std::string_view name) {
    for (const mapkit::Country& country : mapkit::WorldMap::sharedData()->countries) {
        if (country.name == name) {
            return &country;
        }
    }
    return nullptr;
}

/// A crowded field on a real screen size, headless without pictures, once its camera has settled.
class BasePictures : public ::testing::TestWithParam<Field> {
protected:
    // The GameInstance choices are made here, before settle() loads the scene. The fixed step is
    // one tick, so a displayed frame stands for one tick of game time.
    BasePictures()
        : engine_{engine::EngineConfig{.headless = true,
                                       .render = false,
                                       .fixedDt = engine::kTickSeconds,
                                       .width = GetParam().width,
                                       .height = GetParam().height}} {
        engine::Screen::setPixelsPerPoint(GetParam().pixelsPerPoint);
        app::registerProvinceScenes();
        app::registerWorldBattleScenes();
        GameInstance& instance = GameInstance::getInstance();
        instance.choosenCountry = countryNamed(GetParam().country[0] ? GetParam().country : "Germany");
        instance.enemyCountry = countryNamed("Italy");
        instance.singleChosenCountry = nullptr;
        instance.currentLevel = GetParam().level;
    }
    // Pixels per point, the action lists and GameInstance outlive the fixture, so each is reset
    // here; otherwise a phone case would leave its scale of 2 to the case after it.
    ~BasePictures() override {
        engine::Screen::setPixelsPerPoint(1);
        ActionRegistry<WorldBattle>::actionList.clear();
        ActionRegistry<ProvinceBattle>::actionList.clear();
        GameInstance& instance = GameInstance::getInstance();
        instance.choosenCountry = instance.enemyCountry = instance.singleChosenCountry = nullptr;
        instance.currentLevel = 0;
        instance.gameMode = GameInstance::GameMode::MULTI_COUNTRY;
    }

    /// Loads the scene and runs it until the camera rests; returns its bases.
    std::vector<engine::Ref<engine::GameObject>> settle() {
        // Two frames run before the map is looked up and asked about its flight, and one more
        // after the flight so that the resting camera has been through a whole frame.
        engine::SceneManager::loadScene(GetParam().scene);
        engine_.frame();
        engine_.frame();
        mapkit::WorldMap* map = engine_.scene().componentsOfType<mapkit::WorldMap>().front();
        while (map->isFlying()) {
            engine_.frame();
        }
        engine_.frame();
        // Exactly one of province_ and world_ is set from here on, and the test chooses its checks
        // by whether province_ is null.
        if (auto found = engine_.scene().componentsOfType<SingleCountryMainController>(); !found.empty()) {
            province_ = found.front();
            return province_->allCells;
        }
        world_ = engine_.scene().componentsOfType<MainController>().front();
        return world_->allCells;
    }

    /// Centre and radius on screen of a base's disc as it is drawn (at least its smallest readable size).
    struct Drawn {
        engine::Vec2 centre;
        float radius;
    };
    // Repeats the growth of small discs: a disc 20 px wide whose smallest size is 30 px grows by
    // 1.5, if kMaxMinimumGrowth allows that much, and gets a radius of 15. A disc that is already
    // wide enough keeps its size.
    Drawn drawn(const Cell& cell) {
        const engine::Camera& camera = engine_.scene().camera();
        const engine::SpriteRenderer& disc = *cell.planetSprite;
        const float pixels = disc.size.x * std::abs(disc.transform().lossyScale().x) * camera.pixelsPerUnit();
        const float wanted = engine::Screen::pixels(disc.minPoints);
        const float grow = pixels < wanted ? std::min(wanted / pixels, engine::kMaxMinimumGrowth) : 1.0f;
        return {camera.worldToScreen(disc.transform().position()), 0.5f * pixels * grow};
    }

    engine::Engine engine_;
    SingleCountryMainController* province_ = nullptr;
    MainController* world_ = nullptr;
};

TEST_P(BasePictures, EveryBasesDiscIsDrawnClearOfTheOthersAndTakesItsOwnPresses) {
    const auto bases = settle();
    // Fewer than ten bases would not be a crowd, and the checks below would prove little.
    ASSERT_GE(bases.size(), 10u);
    const engine::Camera& camera = engine_.scene().camera();
    mapkit::WorldMap& map = province_ ? *province_->map : *world_->map;
    std::vector<Drawn> discs;
    for (const auto& handle : bases) {
        const Cell& cell = *cellOf(handle);
        // A province battle's base is named by its province; in the world battle that pointer is
        // null and the country gives the name.
        SCOPED_TRACE(cell.entityDecorator->province ? cell.entityDecorator->province->name
                                                    : cell.entityDecorator->country->name);
        discs.push_back(drawn(cell));
        const Drawn& disc = discs.back();
        const engine::Vec2 count =
            camera.worldToScreen(cell.gameObject().getComponentInChildren<engine::TextMesh>()->transform().position());
        EXPECT_LT((count - disc.centre).length(), 0.01f) << "the count is drawn on its disc";
        // The whole disc has to fit between the left and right edges: with a radius of 20 on a
        // screen 720 wide, the centre must lie between 20 and 700.
        EXPECT_GE(disc.centre.x, disc.radius - 0.01f);
        EXPECT_LE(disc.centre.x, static_cast<float>(GetParam().width) - disc.radius + 0.01f);

        // The base stays where its units land; a press on its disc is for it.
        const engine::Vec3 local = cell.transform().localPosition;
        // The disc's centre goes back from screen to world to map plane, the coordinates the
        // pointer lookups take.
        const mapkit::PlanePoint press = map.worldToPlane(camera.screenToWorld(disc.centre));
        if (province_) {
            const mapkit::Province& own = *cell.entityDecorator->province;
            // The base's own position must still be its province's centre, so bases may not be
            // moved apart to make the discs clear of each other.
            EXPECT_EQ((engine::Vec3{own.centre.x, own.centre.y, 0}), local);
            EXPECT_EQ(province_->provinceUnderPointer(press), &own);
        } else {
            const mapkit::Country& own = *cell.entityDecorator->country;
            EXPECT_EQ(MainController::calculateCellPosition(own), local);
            EXPECT_EQ(world_->countryUnderPointer(press), &own);
        }
    }
    int covered = 0;
    for (std::size_t i = 0; i < discs.size(); ++i) {
        for (std::size_t j = i + 1; j < discs.size(); ++j) {
            const float apart = (discs[i].centre - discs[j].centre).length();
            // Each pair is compared once, and half a pixel of overlap is let through: two discs of
            // radius 20 fail only when their centres are less than 39.5 px apart.
            if (apart < discs[i].radius + discs[j].radius - 0.5f) {
                ++covered;
                ADD_FAILURE() << "bases " << i + 1 << " and " << j + 1 << " are drawn " << apart
                              << " px apart, their discs " << discs[i].radius + discs[j].radius;
            }
        }
    }
    EXPECT_EQ(covered, 0);

    // In the province battle the pointer over a disc lifts that disc's base, whatever province lies under it.
    if (!province_) {
        return;
    }
    const float lift = province_->zoomLevel;
    for (std::size_t i = 0; i < bases.size(); ++i) {
        Cell& cell = *cellOf(bases[i]);
        SCOPED_TRACE(cell.entityDecorator->province->name);
        // Read before the pointer moves to this disc, so it is the resting position that the lift
        // is measured from.
        const engine::Vec3 home = cell.transform().position();
        engine::Input::push(engine::PointerEvent{engine::PointerEvent::Type::Move, discs[i].centre});
        engine_.frame();
        // A single frame must bring the full lift, which is the controller's zoom level along both
        // x and y.
        EXPECT_LT(engine::distance(cell.transform().position(), home + engine::Vec3{lift, lift, 0}), 1e-4f);
    }
}

// New England and the Paris region crowd the province battle; in portrait West Africa's small coastal countries
// (level 10) crowd the world battle, and on a phone (two pixels a point) its Benelux (level 0).
INSTANTIATE_TEST_SUITE_P(Crowds, BasePictures,
                         ::testing::Values(Field{"SingleCountry", "United States of America", 0, 1280, 720},
                                           Field{"SingleCountry", "United States of America", 0, 720, 1280},
                                           Field{"SingleCountry", "France", 0, 1280, 720},
                                           Field{"SingleCountry", "France", 0, 720, 1280},
                                           Field{"MainScene", "", 0, 720, 1280}, Field{"MainScene", "", 10, 720, 1280},
                                           Field{"MainScene", "", 0, 824, 1464, 2}),
                         fieldName);

} // namespace
} // namespace game::testing
