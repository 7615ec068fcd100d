#include "battle/bullet.h"

#include "battle/battle_rules.h"
#include "battle/cell.h"
#include "battle/full_action.h"
#include "engine/colliders.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/time.h"

#include <cmath>
#include <string_view>

namespace game {

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr float kReachPerScale = rules::kReachPerScale;
constexpr std::string_view kBulletPrefix = "Bullet";
} // namespace

void Bullet::moveToTarget(Cell& targetCell, float duration, engine::Vec3 shift, int32_t owner,
                          std::shared_ptr<CellSetup> setup, std::shared_ptr<FullAction> transfer) {
    target = targetCell;
    travelDuration = duration;
    posShift = shift;
    playerNumber = owner;
    cellSetup = std::move(setup);
    action = std::move(transfer);
    startTime = engine::Time::time();
    source = transform().position();
    turned = false;
    flying = true;
    if (auto* trigger = gameObject().getComponent<engine::CircleTrigger>(); trigger && owner > 0) {
        // Friendly projectiles pass through each other: the broad phase need not pair them at all.
        trigger->group = static_cast<std::uint32_t>(owner);
    }
}

void Bullet::update() {
    if (!flying) {
        return;
    }
    Cell* cell = target.get();
    if (!cell) {
        // The target went with its scene object: the unit can never land, so release it from its transfer.
        flying = false;
        if (action) {
            action->reduceAmountInTravel(1);
        }
        engine::destroy(gameObject());
        return;
    }
    // The parent's world placement is evaluated once per frame and shared by every projectile of a base; the
    // engine's position/setRotation/setPosition would each evaluate it again for every projectile.
    engine::Transform& self = transform();
    const engine::Transform* parent = self.parent();
    engine::Affine toWorld;
    engine::Affine toLocal;
    float parentHeading = 0;
    if (const Cell* from = launcher.get(); parent && from && parent == &from->transform()) {
        const Cell::Placement& shared = from->placement();
        toWorld = shared.toWorld;
        toLocal = shared.toLocal;
        parentHeading = shared.heading;
    } else if (parent) {
        toWorld = parent->worldMatrix();
        toLocal = toWorld.inverse();
        parentHeading = std::atan2(toWorld.b, toWorld.a) * kRadToDeg;
    }
    const engine::Vec3 here = toWorld.apply(self.localPosition);
    const engine::Affine& targetPlacement = cell->placement().toWorld;
    const engine::Vec3 aim = engine::Vec3{targetPlacement.tx, targetPlacement.ty, targetPlacement.tz} + posShift;
    // On a straight lane the heading changes only when the aim point or the parent's turn does.
    if (!turned || !(aim == turnedForAim) || parentHeading != turnedForParent) {
        self.localRotation = std::atan2(aim.y - here.y, aim.x - here.x) * kRadToDeg - parentHeading;
        turnedForAim = aim;
        turnedForParent = parentHeading;
        turned = true;
    }
    if (engine::distance(aim, here) < scale * kReachPerScale) {
        land(*cell);
        return;
    }
    const float t = (engine::Time::time() - startTime) / travelDuration;
    if (!(t < 1.0f)) {
        // The flight time is over: a projectile that skipped past its reach on a slow frame lands at its aim point
        // instead of flying on forever and keeping its transfer open.
        self.localPosition = toLocal.apply(aim);
        land(*cell);
        return;
    }
    const engine::Vec3 next = source + (aim - source) * t;
    self.localPosition = toLocal.apply(next);
}

void Bullet::land(Cell& targetCell) {
    flying = false;
    ++landed_;
    if (targetCell.playerNumber != playerNumber) {
        ++targetCell.hostileArrivals;
    }
    targetCell.addAmount(1, playerNumber, cellSetup);
    if (action) {
        ++action->amountLanded;
        action->reduceAmountInTravel(1);
    }
    engine::destroy(gameObject());
}

void Bullet::onTriggerEnter(engine::GameObject& other) {
    if (!flying || !other.name.starts_with(kBulletPrefix)) {
        return;
    }
    const Bullet* partner = other.getComponent<Bullet>();
    if (!partner || partner->playerNumber == playerNumber) {
        return; // friendly projectiles pass through each other
    }
    flying = false;
    if (action) {
        action->reduceAmountInTravel(1);
    }
    engine::destroy(gameObject());
}

} // namespace game
