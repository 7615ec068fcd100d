#pragma once

#include "app/battle_templates.h"
#include "battle/action_registry.h"
#include "battle/bullet.h"
#include "battle/cell.h"
#include "battle/full_action.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "state/game_instance.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace game::testing {

/// Records every toggleSurface call it receives.
class RecordingDecorator : public SingleEntityDecorator {
public:
    struct Call {
        const SingleEntityDecorator* location;
        engine::Color color;
    };
    std::vector<Call> calls;
    void toggleSurface(const SingleEntityDecorator& physicalLocationDecorator, engine::Color color) override {
        calls.push_back({&physicalLocationDecorator, color});
    }
};

/// A headless engine without rendering, one tick per displayed frame, bases made from the real cell template, and both
/// class-wide registries emptied before and after each test.
class BattleFixture : public ::testing::Test {
protected:
    BattleFixture()
        : engine_{engine::EngineConfig{.headless = true, .render = false, .fixedDt = engine::kTickSeconds}} {
        clearRegistries();
        GameInstance& instance = GameInstance::getInstance();
        instance.gameMode = GameInstance::GameMode::MULTI_COUNTRY;
        instance.gameSettings.selectedWeapon = 0;
    }
    ~BattleFixture() override { clearRegistries(); }

    static void clearRegistries() {
        ActionRegistry<WorldBattle>::actionList.clear();
        ActionRegistry<ProvinceBattle>::actionList.clear();
    }

    /// A base at `position` with its transform and `scale` both set, as the battle controllers do.
    Cell& makeBase(engine::Vec3 position, int32_t owner, int32_t amount, float scale = 1,
                   std::shared_ptr<CellSetup> setup = nullptr) {
        engine::GameObject& object = engine_.scene().instantiate(cellTemplate_);
        object.transform().localPosition = position;
        object.transform().localScale = {scale, scale, scale};
        Cell& cell = *object.getComponent<Cell>();
        cell.scale = scale;
        cell.amount = amount;
        cell.playerNumber = owner;
        cell.isPlayer = owner != 0;
        cell.isBot = owner == 2;
        cell.cellSetup = setup ? std::move(setup) : std::make_shared<CellSetup>(0, 0, 0);
        cell.entityDecorator = std::make_shared<RecordingDecorator>();
        return cell;
    }

    /// A transfer from `from` to `to` as a launch would make it, without registering it anywhere.
    static std::shared_ptr<FullAction> makeAction(Cell& from, Cell& to, float travelDuration = 100) {
        auto action = std::make_shared<FullAction>(from);
        action->toCell = &to;
        action->fromPlayerNumber = from.playerNumber;
        action->fromCellSetup = from.cellSetup;
        action->travelDuration = travelDuration;
        return action;
    }

    /// A projectile of `owner` made from the real template at `position`, flying toward `target`.
    Bullet& makeBullet(engine::Vec3 position, Cell& target, int32_t owner, float duration,
                       const std::shared_ptr<FullAction>& action, engine::Vec3 shift = {}) {
        engine::GameObject& object = engine_.scene().instantiate(bulletTemplate_);
        object.transform().localPosition = position;
        Bullet& bullet = *object.getComponent<Bullet>();
        action->amountInTravel += 1;
        bullet.moveToTarget(target, duration, shift, owner, action->fromCellSetup, action);
        return bullet;
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine_.frame();
        }
    }

    /// The projectiles hanging under a base, in spawn order.
    static std::vector<Bullet*> bulletsUnder(const Cell& cell) {
        std::vector<Bullet*> found;
        for (engine::Transform* child : cell.transform().children()) {
            if (auto* bullet = child->gameObject().getComponent<Bullet>();
                bullet && !child->gameObject().isDestroyed()) {
                found.push_back(bullet);
            }
        }
        return found;
    }

    engine::Engine engine_;
    engine::ObjectTemplate cellTemplate_ = app::makeCellTemplate();
    engine::ObjectTemplate bulletTemplate_ = app::makeBulletTemplate();
};

} // namespace game::testing
