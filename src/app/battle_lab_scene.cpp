/*
 * Builds a small fixed battle of four bases and drives it by script, by chance and by hand. The
 * builder makes the bases from a table, then adds the controller and a director that holds a Ref
 * to each base. The director's routine plays the opening, a repeating call makes the later random
 * attacks, and its update turns pointer drags into attacks. All three end in hitOtherCell on the
 * attacking base.
 */
#include "app/battle_lab_scene.h"

#include "battle/battle_templates.h"
#include "battle/cell.h"
#include "controllers/main_controller.h"
#include "engine/colliders.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/line_renderer.h"
#include "engine/random.h"
#include "engine/sprite_renderer.h"
#include "state/game_instance.h"

#include <memory>
#include <vector>

namespace app {

namespace {

// One row of the lab's table. Owner 0 is neutral, 1 the player and 2 the bot; the builder derives
// the cell's flags and its setup from it.
struct LabBase {
    const char* name;
    engine::Vec3 position;
    float scale;
    int32_t owner;
    int32_t amount;
};

// Player, bot, two neutrals; 8 to 11 world units apart.
constexpr LabBase kBases[] = {
    {"Player", {-5, -2, 0}, 1.5f, 1, 40},
    {"Bot", {5, 2, 0}, 1.5f, 2, 40},
    {"NeutralNorth", {-4, 6, 0}, 1.0f, 0, 10},
    {"NeutralSouth", {4, -6, 0}, 1.2f, 0, 15},
};

/// Starts the lab's transfers at fixed game times so that a capture after 3 s shows lanes in flight; from 4 s on,
/// every 2.5 s a base of either side with units to spare attacks a base drawn from the scene's random stream. A
/// drag from the player's base to another base launches the player's units there.
class BattleLabDirector : public engine::Component {
public:
    // Filled by buildBattleLab once the component has been added, so awake must not use them. The
    // first use comes 0.3 s later, in run().
    engine::Ref<game::Cell> player;
    engine::Ref<game::Cell> bot;
    engine::Ref<game::Cell> neutralNorth;
    engine::Ref<game::Cell> neutralSouth;

    void awake() override {
        startRoutine(run());
        // Turns fall at 4, 6.5, 9 s and so on, after the scripted opening has ended at 1 s.
        invokeRepeating("randomTurn", &BattleLabDirector::randomTurn, 4.0f, 2.5f);
    }

    void update() override {
        for (const engine::PointerEvent& e : engine::Input::events()) {
            if (e.overUi || e.button != 0 || e.type == engine::PointerEvent::Type::Move) {
                continue;
            }
            game::Cell* under = baseAt(e.position);
            if (e.type == engine::PointerEvent::Type::Down) {
                // A press that gets here sets the drag anew: one on the field, or on a base the
                // player does not own, clears whatever an earlier drag left.
                dragFrom = under && under->playerNumber == 1 ? under : nullptr;
            } else if (game::Cell* from = dragFrom.get(); from && under && under != from) {
                // Reached only with a base still alive at the drag's start and a different base
                // under the pointer.
                from->hitOtherCell(under->gameObject());
                dragFrom = nullptr;
            }
        }
    }

private:
    engine::Ref<game::Cell> dragFrom;
    int turn = 0;

    // The ray may hit a child of a base, so the search climbs from the object hit through its
    // parents to the first one with a Cell. Returns null when the ray hits nothing or no ancestor
    // is a base.
    static game::Cell* baseAt(engine::Vec2 screen) {
        auto hit = engine::raycast(engine::Scene::current().camera().screenPointToRay(screen));
        for (engine::Transform* t = hit ? &hit->object->transform() : nullptr; t; t = t->parent()) {
            if (auto* cell = t->gameObject().getComponent<game::Cell>()) {
                return cell;
            }
        }
        return nullptr;
    }

    void randomTurn() {
        const engine::Ref<game::Cell> all[] = {player, bot, neutralNorth, neutralSouth};
        // Sides alternate: turn 0 gives side 1, turn 1 side 2, turn 2 side 1 again. A turn that
        // ends without an attack still counts.
        const int32_t side = 1 + (turn++ % 2);
        std::vector<game::Cell*> own;
        // Holds every base that cannot attack this turn, including the side's own with fewer than
        // 6 units, so a turn may also send units to a friendly base.
        std::vector<game::Cell*> others;
        for (const auto& ref : all) {
            if (game::Cell* cell = ref.get()) {
                (cell->playerNumber == side && cell->amount >= 6 ? own : others).push_back(cell);
            }
        }
        // Leaves before any draw, so a skipped turn takes nothing from the random stream.
        if (own.empty() || others.empty()) {
            return;
        }
        // Attacker first, then target, in separate statements: the order of the two draws is
        // fixed, and the same seed gives the same battle.
        game::Cell* from = own[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(own.size())))];
        game::Cell* to = others[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(others.size())))];
        from->hitOtherCell(to->gameObject());
    }

    // The waits add up: launches at 0.3, 0.5 and 1.0 s, the aim right after the last one.
    engine::Routine run() {
        co_await engine::seconds(0.3f);
        launch(player, neutralNorth);
        co_await engine::seconds(0.2f);
        launch(bot, player);
        co_await engine::seconds(0.5f);
        launch(player, bot);
        if (game::Cell* aiming = player.get(); aiming && neutralSouth) {
            // An aim under way: the arrow from the player's base snapped to a hovered neutral base.
            if (auto* line = aiming->arrowLine.get()) {
                // The width follows the base's size: 0.78 world units for the player's scale of
                // 1.5.
                line->startWidth = aiming->scale * 0.52f;
                line->endWidth = aiming->scale * 0.52f;
                line->setPosition(0, aiming->transform().position() + engine::Vec3{0, 0, -0.2f});
            }
            aiming->correctArrow(neutralSouth->gameObject());
            neutralSouth->hover();
        }
    }

    // Checks both ends because the routine resumes later, when a base may be gone.
    static void launch(const engine::Ref<game::Cell>& from, const engine::Ref<game::Cell>& to) {
        if (from && to) {
            from->hitOtherCell(to->gameObject());
        }
    }
};

void buildBattleLab() {
    game::GameInstance::getInstance().gameMode = game::GameInstance::GameMode::MULTI_COUNTRY;
    engine::Scene& scene = engine::Scene::current();
    scene.camera().center = {0, 0};
    // Base centres lie between -6 and 6 in height, so 16 units leave 2 above and below them.
    scene.camera().viewHeight = 16;

    const engine::ObjectTemplate cellTemplate = game::makeCellTemplate();
    auto playerSetup = std::make_shared<game::CellSetup>(20, 3, 50);
    auto botSetup = std::make_shared<game::CellSetup>(50, 3, 50);
    // One setup object serves both neutral bases, so a change made to it through one base shows in
    // the other.
    auto neutralSetup = std::make_shared<game::CellSetup>(0, 1, 20);
    game::Cell* cells[std::size(kBases)] = {};
    int64_t nextId = 0;
    for (std::size_t i = 0; i < std::size(kBases); ++i) {
        const LabBase& lab = kBases[i];
        engine::GameObject& object = scene.instantiate(cellTemplate);
        object.name = lab.name;
        object.transform().localPosition = lab.position;
        object.transform().localScale = engine::Vec3{lab.scale, lab.scale, lab.scale};
        game::Cell& cell = *object.getComponent<game::Cell>();
        cell.id = nextId++;
        // The size is kept twice, in the transform and in the cell; run() reads the cell's copy
        // for the arrow.
        cell.scale = lab.scale;
        cell.amount = lab.amount;
        cell.playerNumber = lab.owner;
        // True for the bot's base as well: the flag marks an owned base, and isBot tells the two
        // sides apart.
        cell.isPlayer = lab.owner != 0;
        cell.isBot = lab.owner == 2;
        cell.cellSetup = lab.owner == 1 ? playerSetup : lab.owner == 2 ? botSetup : neutralSetup;
        cells[i] = &cell;
    }

    engine::GameObject& controller = scene.create("BattleController");
    controller.addComponent<game::MainController>();
    auto& director = controller.addComponent<BattleLabDirector>();
    // The indices follow the rows of kBases, so reordering the table means changing these lines
    // too.
    director.player = cells[0];
    director.bot = cells[1];
    director.neutralNorth = cells[2];
    director.neutralSouth = cells[3];
}

} // namespace

void registerBattleLab() {
    engine::SceneManager::registerScene("BattleLab", buildBattleLab);
}

} // namespace app
