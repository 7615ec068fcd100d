/*
 * Runs one base of a battle: a repeating timer grows its unit count, arriving units reinforce it,
 * wear it down or change its owner, and a launch sends its units to another base. hitOtherCell
 * makes one shared FullAction and files it with the source, the target and the registry of the
 * current kind of battle. showHit2 turns a batch of such a transfer into projectiles, and each
 * Bullet hands its unit to the target's addAmount when it lands. The two transfer lists also
 * decide whether the timer may produce.
 */
#include "battle/cell.h"

#include "battle/action_registry.h"
#include "battle/battle_rules.h"
#include "battle/bullet.h"
#include "engine/colliders.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/line_renderer.h"
#include "engine/log.h"
#include "engine/sprite_renderer.h"
#include "engine/text_mesh.h"
#include "engine/time.h"
#include "state/game_instance.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

constexpr float kFirstProduction = rules::kFirstProduction;
constexpr float kProductionPeriod = rules::kProductionPeriod;
constexpr float kArrowWidthPerScale = 0.52f;
constexpr float kLaneStepPerScale = 0.2f; // scale / 5 per lane
// Shifts projectiles and arrow points along z only. A projectile's flight interpolates z as well,
// so it loses this offset on the way to its target.
const engine::Vec3 kDepthOffset{0, 0, -0.2f};
const engine::Color kOwnedTextColor{1, 1, 1, 1};
constexpr float kRadToDeg = 57.29578f;
constexpr float kCaptureWipeSeconds = 0.4f;

} // namespace

Cell::Cell() : cellSetup(std::make_shared<CellSetup>()), gameInstance(&GameInstance::getInstance()) {}

// The disc and the owner colours must be set before this runs: without a disc the tint is skipped,
// and without colours it only logs a warning.
void Cell::awake() {
    amountText = gameObject().getComponentInChildren<engine::TextMesh>();
    assignCorrectImage();
    if (!productionHeld) {
        startProduction();
    }
}

void Cell::startProduction() {
    productionHeld = false;
    cancelInvoke("increaseAmount"); // started once only, even when asked before the creation handler ran
    firstProductionAt = engine::Time::timePrecise() + kFirstProduction;
    invokeRepeating("increaseAmount", &Cell::increaseAmount, kFirstProduction, kProductionPeriod);
}

void Cell::update() {
    if (engine::TextMesh* text = amountText.get()) {
        text->text = std::to_string(amount);
        // True for the bot's bases too; a neutral base keeps the text colour its template gave it.
        if (isPlayer) {
            text->color = kOwnedTextColor;
        }
    }
    followPointer();
}

void Cell::onPointerClick() {
    engine::log::debug("clicked");
}

void Cell::increaseAmount() {
    // Prune first, or a transfer that has already launched its last unit would block this tick as
    // well.
    cleanActions();
    if (!actionListFrom.empty()) {
        return; // still launching
    }
    // Units still in flight do not stop production. It pauses from the first landing until the
    // transfer is finished and pruned.
    if (std::any_of(actionListTo.begin(), actionListTo.end(), [](const auto& a) { return a->hittingStarted; })) {
        return; // an incoming transfer has begun to land
    }
    // A reinforced base may hold more than its maximum, and the min below would cut it back: with
    // a maximum of 50, a base of 60 would drop to 50.
    if (!cellSetup || amount >= cellSetup->maxAmount) {
        return;
    }
    // The last step is clipped: 49 units with speed 3 and a maximum of 50 give 50.
    amount = std::min(cellSetup->maxAmount, amount + cellSetup->productionSpeed);
}

void Cell::addAmount(int32_t arriving, int32_t owner, std::shared_ptr<CellSetup> arrivingSetup) {
    if (owner == playerNumber) {
        amount += arriving; // no cap: a reinforced base above its maximum just stops producing
        return;
    }
    // A tie keeps the owner: 5 arriving at a hostile 5 leave 0. The next single unit then finds 0
    // >= 1 false and takes the base with 1 - 0 = 1 unit, so the count never goes negative.
    if (amount >= arriving) {
        amount -= arriving;
        return;
    }
    playerNumber = owner;
    // The base now produces by the speed and maximum of the base the units came from. The fallback
    // keeps the pointer non-null.
    cellSetup = arrivingSetup ? std::move(arrivingSetup) : std::make_shared<CellSetup>();
    isBot = owner == 2;
    isPlayer = true;
    amount = arriving - amount;
    if (entityDecorator) {
        // The new owner's flag spreads out from the base.
        entityDecorator->wipeNextPaintFrom(transform().position(), kCaptureWipeSeconds);
    }
    // Must follow the owner, setup and isPlayer changes, which it reads, and the wipe request,
    // which applies to the next paint.
    assignCorrectImage();
    if (onCaptured) {
        onCaptured();
    }
}

void Cell::cleanActions() {
    std::erase_if(actionListFrom, [](const auto& a) { return a->amountLeft <= 0; });
    std::erase_if(actionListTo, [](const auto& a) { return a->isFinished(); });
}

void Cell::assignCorrectImage() {
    // Two decorators take part: the one in the setup does the painting, and the base's own is the
    // map entity being painted. A neutral base skips this and only gets its disc tinted.
    if (isPlayer && cellSetup && cellSetup->entityDecorator && entityDecorator) {
        // The player's and the bot's painted areas differ by the red channel.
        const engine::Color tint{playerNumber < 2 ? 0.99f : 0.95f, 1, 1, 1};
        cellSetup->entityDecorator->toggleSurface(*entityDecorator, tint);
    }
    engine::SpriteRenderer* disc = planetSprite.get();
    if (!disc) {
        return;
    }
    if (playerNumber >= 0 && static_cast<std::size_t>(playerNumber) < planetBackgroundColors.size()) {
        disc->color = planetBackgroundColors[static_cast<std::size_t>(playerNumber)];
    } else {
        engine::log::warn("Cell: no owner colour for player " + std::to_string(playerNumber));
    }
}

void Cell::showHit2(Cell& target, int32_t count, float duration, int32_t owner, std::shared_ptr<CellSetup> setup,
                    std::shared_ptr<FullAction> action) {
    const engine::Vec3 here = transform().position();
    const engine::Vec3 there = target.transform().position();
    engine::Vec3 across{there.y - here.y, here.x - there.x, 0}; // direction of travel turned clockwise
    const float length = across.length();
    // Two bases at the same point give no direction; across stays zero and all lanes fall together
    // instead of dividing by zero.
    if (length > 0) {
        across = across * (1.0f / length);
    }
    if (count < 1) {
        return;
    }
    if (!bulletTemplate) {
        // Without a projectile template the units cannot fly; deliver them at once so the transfer still ends.
        engine::log::error("Cell: no projectile template; units arrive without flying");
        for (int32_t i = 0; i < count; ++i) {
            target.addAmount(1, owner, setup);
            if (action) {
                action->reduceAmountInTravel(1);
            }
        }
        return;
    }
    // Coloured by the transfer's owner, not the base's current one, so a batch keeps its side's
    // colour even if the base has changed hands.
    const engine::Color* tint = owner >= 0 && static_cast<std::size_t>(owner) < planetBackgroundColors.size()
                                    ? &planetBackgroundColors[static_cast<std::size_t>(owner)]
                                    : nullptr;
    // Read for each batch and whatever the owner, so the bot's projectiles show the selected
    // weapon too.
    const int32_t weapon = gameInstance->gameSettings.selectedWeapon;
    const engine::Sprite* picture = nullptr;
    if (weapon >= 0 && static_cast<std::size_t>(weapon) < bulletImages.size()) {
        picture = &bulletImages[static_cast<std::size_t>(weapon)];
    } else if (!bulletImages.empty()) {
        picture = &bulletImages.front(); // an unknown weapon falls back to the first picture
    }
    engine::Scene& scene = engine::Scene::current();
    for (int32_t i = 0; i < count; ++i) {
        // Integer division pairs the lanes: i = 1 gives -1, i = 2 gives 3 / 2 = 1, i = 3 gives -2.
        // At scale 1, lane -2 lies 0.4 world units off the centre line.
        const float lane = static_cast<float>((i + 1) / 2) * (i % 2 == 1 ? -1.0f : 1.0f) * scale;
        engine::GameObject& shot = scene.instantiate(bulletTemplate);
        engine::SpriteRenderer* sprite = shot.getComponent<engine::SpriteRenderer>();
        if (sprite && tint) {
            sprite->color = *tint;
        }
        engine::Transform& placement = shot.transform();
        placement.setParent(&transform(), true);
        placement.localScale = placement.localScale * scale;
        placement.localPosition = kDepthOffset;
        const engine::Vec3 shift{lane * across.x * kLaneStepPerScale, lane * across.y * kLaneStepPerScale, 0};
        // Added in world space so the base's own turn or scale does not bend the lane. It has to
        // come after localPosition is set, which would overwrite it.
        placement.setPosition(placement.position() + shift);
        if (sprite && picture) {
            sprite->sprite = *picture;
        }
        Bullet* bullet = shot.getComponent<Bullet>();
        if (!bullet) {
            engine::log::error("Cell: projectile template has no Bullet; unit arrives without flying");
            scene.destroy(shot);
            target.addAmount(1, owner, setup);
            if (action) {
                action->reduceAmountInTravel(1);
            }
            continue;
        }
        bullet->scale = scale;
        bullet->launcher = this;
        // Comes last because the flight starts from the projectile's position at this call.
        // Passing the same shift moves the aim point equally, which keeps the lanes parallel.
        bullet->moveToTarget(target, duration, shift, owner, setup, action);
    }
}

void Cell::hover() {
    if (engine::GameObject* marker = hoverObj.get()) {
        marker->setActive(true);
    }
}

void Cell::unhover() {
    if (engine::GameObject* marker = hoverObj.get()) {
        marker->setActive(false);
    }
}

void Cell::correctArrow(engine::GameObject& otherCell) {
    // Otherwise the next update would pull the arrow's end back to the pointer.
    arrowFollowMouse = false;
    if (engine::LineRenderer* line = arrowLine.get()) {
        const Cell* other = otherCell.getComponent<Cell>();
        line->setPosition(1, (other ? other->picturePosition() : otherCell.transform().position()) + kDepthOffset);
    }
}

engine::Vec3 Cell::picturePosition() const {
    const engine::SpriteRenderer* disc = planetSprite.get();
    return disc ? disc->transform().position() : transform().position();
}

void Cell::hideArrow() {
    arrowFollowMouse = false;
    if (engine::LineRenderer* line = arrowLine.get()) {
        line->setPosition(0, {});
        line->setPosition(1, {});
    }
}

void Cell::followPointer() {
    if (!arrowFollowMouse) {
        return;
    }
    engine::LineRenderer* line = arrowLine.get();
    if (!line) {
        return;
    }
    const engine::Ray ray = engine::Scene::current().camera().screenPointToRay(engine::Input::pointerPosition());
    const auto hit = engine::raycast(ray);
    // With nothing under the pointer the arrow stays where it was last drawn.
    if (!hit) {
        return;
    }
    line->startWidth = scale * kArrowWidthPerScale;
    line->endWidth = scale * kArrowWidthPerScale;
    line->setPosition(0, picturePosition() + kDepthOffset);
    line->setPosition(1, hit->point + kDepthOffset);
}

void Cell::hitOtherCell(engine::GameObject& targetCellObj, bool /*isBot*/) {
    Cell* target = targetCellObj.getComponent<Cell>();
    if (!target) {
        engine::log::debug("Cell: launch target '" + targetCellObj.name + "' is not a base");
        return;
    }
    auto action = std::make_shared<FullAction>(*this);
    action->toCell = target;
    action->fromPlayerNumber = playerNumber;
    // Fixed at launch; a base that moves later changes the projectiles' path but not their flight
    // time.
    action->travelDuration = calculateTravelTime(transform(), target->transform());
    // Together with fromPlayerNumber this records the sender as it is now, so a later capture of
    // this base does not change what the transfer carries.
    action->fromCellSetup = cellSetup;
    addActionFrom(action);
    target->addActionTo(action);
    // Each registry is stepped separately. The handle is moved only here, after both bases have
    // taken their copies.
    if (gameInstance->gameMode == GameInstance::GameMode::MULTI_COUNTRY) {
        ActionRegistry<WorldBattle>::addAction(std::move(action));
    } else {
        ActionRegistry<ProvinceBattle>::addAction(std::move(action));
    }
}

void Cell::hitAndHideArrow(engine::GameObject& targetCellObj) {
    hitOtherCell(targetCellObj, false);
    hideArrow();
}

const Cell::Placement& Cell::placement() const {
    // Once per tick, not per displayed frame: a base lifted between two ticks of one frame (a hover at ×2) moves
    // its projectiles and their aim on the very next tick, as it does when every frame runs a single tick.
    const uint64_t tick = engine::Time::tickCount();
    // A base moved after the first read in a tick keeps reporting the earlier placement until the
    // next tick.
    if (placementTick_ != tick) {
        placementTick_ = tick;
        placement_.toWorld = transform().worldMatrix();
        placement_.toLocal = placement_.toWorld.inverse();
        // The heading comes from the matrix's transformed x axis: a = 0, b = 1 gives 90 degrees.
        placement_.heading = std::atan2(placement_.toWorld.b, placement_.toWorld.a) * kRadToDeg;
    }
    return placement_;
}

float Cell::calculateTravelTime(const engine::Transform& from, const engine::Transform& to) const {
    // A zero or negative scale would give an endless or backward flight; treat it as 1.
    const float speedScale = scale > 0 ? scale : 1.0f;
    // Larger bases send faster units: a distance of 5 takes 5 / 2.5 = 2 s at scale 1 and 1 s at
    // scale 2.
    return engine::distance(from.position(), to.position()) / travelSpeedScale / speedScale;
}

// Also null when the object exists but carries no Cell, so callers need just one check.
Cell* cellOf(const engine::Ref<engine::GameObject>& base) {
    engine::GameObject* object = base.get();
    return object ? object->getComponent<Cell>() : nullptr;
}

} // namespace game
