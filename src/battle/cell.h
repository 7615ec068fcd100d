#pragma once

#include "battle/battle_rules.h"
#include "battle/cell_setup.h"
#include "battle/full_action.h"
#include "battle/single_entity_decorator.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/transform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class LineRenderer;
class SpriteRenderer;
class TextMesh;
} // namespace engine

namespace game {

class GameInstance;

/// The scene component of one base: owner, unit count, production on a timer, arrival of units, looks by owner,
/// the aiming arrow, the hover marker and the launch of transfers. Owners: 0 neutral, 1 the player, 2 the bot.
class Cell : public engine::Component {
public:
    Cell();

    int64_t id = 0;     // identifier of the base within its battle
    int32_t amount = 0; // units held; never negative

private:
    engine::Ref<engine::TextMesh> amountText;
    float travelSpeedScale = rules::kTravelSpeed;

public:
    engine::Ref<engine::SpriteRenderer> planetSprite;       // the disc, tinted by owner; may be drawn beside the base
    std::vector<engine::Color> planetBackgroundColors;      // by playerNumber: neutral, player, bot
    std::vector<engine::Sprite> bulletImages;               // by selected weapon
    engine::Ref<engine::LineRenderer> arrowLine;            // world points: 0 at the base's picture, 1 at the aim
    engine::ObjectTemplate bulletTemplate;                  // one projectile
    engine::Ref<engine::GameObject> hoverObj;               // may be empty
    std::shared_ptr<SingleEntityDecorator> entityDecorator; // the map entity the base stands on
    bool isPlayer = false;                                  // owned by a side, the bot's included
    bool isBot = false;
    int32_t playerNumber = 0;
    std::shared_ptr<CellSetup> cellSetup;

private:
    GameInstance* gameInstance;
    std::vector<std::shared_ptr<FullAction>> actionListFrom; // outgoing, not yet fully launched
    std::vector<std::shared_ptr<FullAction>> actionListTo;   // incoming, not yet finished

public:
    bool arrowFollowMouse = false;
    bool selected = false;        // tapped by the player as the source of their next send; drawn highlighted
    double firstProductionAt = 0; // game time of the first production tick; then every production period
    float scale = 1;              // size factor: arrow, projectiles, lanes, reach and flight time
    /// Called once each time the base changes hands, after its new looks are applied (the battle's capture sound).
    std::function<void()> onCaptured;
    uint32_t hostileArrivals = 0; // units of another owner that have landed here; only the battle's sounds read it

    /// Set before the base's creation handler runs by a battle whose clock starts later (once the player can see the
    /// field): production then waits for startProduction().
    bool productionHeld = false;

    /// Creation: finds the count text, applies the owner's looks and, unless held, starts production.
    void awake() override;
    /// Production from now on: the first unit after 1.0 s, then every 0.6 s of game time.
    void startProduction();
    /// Refreshes the count text and, while aiming, the arrow.
    void update() override;
    /// Writes "clicked" to the debug log.
    void onPointerClick() override;

    /// The production tick.
    void increaseAmount();
    /// `amount` when the base belongs to `owner`, else 0.
    int32_t getAmountBasedOnPlayer(int32_t owner) const { return owner == playerNumber ? amount : 0; }
    /// Arrival of `arriving` units of `owner` whose source had `arrivingSetup`: reinforce, wear down or take over.
    void addAmount(int32_t arriving, int32_t owner, std::shared_ptr<CellSetup> arrivingSetup);
    void addActionFrom(std::shared_ptr<FullAction> action) { actionListFrom.push_back(std::move(action)); }
    void addActionTo(std::shared_ptr<FullAction> action) { actionListTo.push_back(std::move(action)); }
    /// Drops fully launched outgoing and finished incoming transfers; the rest keep their order.
    void cleanActions();
    /// Paints the owner's flag under an owned base and tints the disc by owner.
    void assignCorrectImage();

    /// Spawns `count` projectiles from this base toward `target` on lanes 0, −1, +1, −2, +2 …, each `scale` / 5
    /// apart across the line of travel.
    void showHit2(Cell& target, int32_t count, float duration, int32_t owner, std::shared_ptr<CellSetup> setup,
                  std::shared_ptr<FullAction> action);

    void hover();
    void unhover();
    /// Stops following the pointer and snaps the arrow's end to `otherCell`.
    void correctArrow(engine::GameObject& otherCell);
    /// Stops following and collapses the arrow to the origin.
    void hideArrow();
    /// Launches a transfer of this base's whole count toward the base on `targetCellObj`; registered with the
    /// world or province battle's registry as the game mode says. `isBot` changes nothing about the launch.
    void hitOtherCell(engine::GameObject& targetCellObj, bool isBot);
    void hitOtherCell(engine::GameObject& targetCellObj) { hitOtherCell(targetCellObj, false); }
    void hitAndHideArrow(engine::GameObject& targetCellObj);

    /// The base's world placement, its inverse and its world heading in degrees, evaluated at most once per tick:
    /// every projectile hanging under the base shares them. Read during ticks only.
    struct Placement {
        engine::Affine toWorld;
        engine::Affine toLocal;
        float heading = 0;
    };
    const Placement& placement() const;

    /// Where the base is drawn: its disc's centre, which a crowded field may shift a little from the base's own
    /// position (where its units leave and land). Presses and the aiming arrow go by it.
    engine::Vec3 picturePosition() const;

    const std::vector<std::shared_ptr<FullAction>>& outgoingActions() const { return actionListFrom; }
    const std::vector<std::shared_ptr<FullAction>>& incomingActions() const { return actionListTo; }

private:
    float calculateTravelTime(const engine::Transform& from, const engine::Transform& to) const;
    mutable Placement placement_;
    mutable uint64_t placementTick_ = UINT64_MAX;
    void followPointer();
};

/// The Cell on a base object, or nullptr once the object is gone.
Cell* cellOf(const engine::Ref<engine::GameObject>& base);

} // namespace game
