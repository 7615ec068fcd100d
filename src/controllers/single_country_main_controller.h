#pragma once

#include "battle/action_registry.h"
#include "battle/single_entity_decorator.h"
#include "controllers/base_pick.h"
#include "controllers/battle_framing.h"
#include "controllers/bot_policy.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/signal.h"
#include "mapkit/map_data.h"
#include "presentation/picture_spread.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mapkit {
class WorldMap;
}

namespace game {

class Cell;
class GameInstance;

/// The province battle, scene "SingleCountry": one country shown alone, a base on every province (the first the
/// player's, the second the bot's), the same drag gesture, transfers and bot turn as the world battle, a hovered
/// base lifted instead of outlined, and an outcome counted on bases only. A decided battle reloads the scene; after
/// a win it fights the map's next country. Scene setup fills `map`, `cellTemplate` and the hooks before the first
/// frame. Main thread only.
class SingleCountryMainController : public engine::Component, public ActionRegistry<ProvinceBattle> {
public:
    /// The outcome of a battle, recomputed on every call of getGameResult().
    enum class GameState : int32_t {
        InProgress = 0,
        PlayerWon = 1,
        BotWon = 2,
    };

    engine::Ref<mapkit::WorldMap> map;   // the map; bases hang under its object
    engine::ObjectTemplate cellTemplate; // one base, carrying a Cell

protected:
    GameInstance* gameInstance = nullptr; // fetched by the creation handler

public:
    int32_t currentCountryIndex = 0; // the map's index of the country being fought
    int32_t lastProvinceIndex = -1;  // province last entered by the pointer whose base is lifted, or -1
    float zoomLevel = 0;             // camera zoom of the country; bases are scaled by 8 × this
    std::vector<engine::Ref<engine::GameObject>> allCells; // creation order: cell ids 1, 2, 3, ...
    ScreenInsets controlInsets;                            // what the battle's controls cover on a tall screen (pixels)
    int32_t botMaxSimultanouesHits = 1;                    // most bot launches per turn; 3 once the bot's base exists
    std::map<int32_t, engine::Ref<engine::GameObject>> provinceToCellMap; // province's unique id → base on it
    engine::Ref<engine::GameObject> attackerCell;                         // the player's base a drag started from
    Opponent opponent = Opponent::Classic; // how the bot plays; set when a country is loaded
    /// Scene setup: a tap on one of the player's bases chooses it and a tap on another base sends its units there,
    /// as well as dragging. Off, only drags send.
    bool tapToSelect = true;

    /// Creation: makes the province battle the game's battle kind (also when the scene was started by name);
    /// without campaign data Germany is fought with Italy as the enemy; picks the country (the one a win moved on
    /// to, else the player's), loads it and hooks the map's province and pointer events.
    void awake() override;
    /// Steps every transfer in flight, once the battle's clock runs, and keeps the bases' pictures apart on screen.
    void update() override;
    /// Unhooks the map events and drops this battle's transfers.
    void onDestroy() override;

    /// Shows `singleChosenCountry` alone, greys its provinces, flies the camera to it in 1.5 s and builds the field.
    /// The battle's clock starts once the camera has settled: then the bases start producing, presses open drags
    /// and cleanActions (0 s, then every 2 s), makeBotHit (1 s, 10 s) and checkWinner (3 s, 3 s) are scheduled.
    void loadCountry();
    /// Paints every province of `singleChosenCountry` grey.
    void drawProvinces();
    /// Switches in place to the map's next country (past the last one: the first).
    void nextCountry();
    /// Switches in place to the named country: the current field, its transfers and repeating calls are removed
    /// first. An unknown name changes nothing.
    void changeCountry(const std::string& countryName);
    /// A base on every province of `singleChosenCountry`, with cell ids 1..N in the map's province order.
    void createFightField();
    void createCell(const mapkit::Province& province, int64_t cellId);
    /// Where a province's base stands in the map's local plane: its centre.
    static engine::Vec3 calculateCellPosition(const mapkit::Province& province);

    void onProvinceEnter(int provinceIndex, int regionIndex);
    void onMouseDown(float x, float y, int buttonIndex);
    void onMouseRelease(float x, float y, int buttonIndex);
    /// True while a base chosen by a tap waits for the tap that says where its units go (`attackerCell`).
    bool hasSelection() const { return selected_; }

    /// The one place a player's launch is decided, whatever gesture chose it: `attacker` (the player's) sends its
    /// units to `target` and its arrow goes; noted for the battle's replay.
    void sendUnits(Cell& attacker, Cell& target);
    /// A replay's launch from the base with cell id `source` to `target`; false when either is not on the field.
    bool replayLaunch(int32_t source, int32_t target);
    /// A replay's lift of the base with cell id `base`, as the pointer entering its province lifts it; false when
    /// it is not on the field.
    bool replayLift(int32_t base);

    /// One bot turn, as in the world battle; skipped once the outcome is decided.
    void makeBotHit();
    /// InProgress while both sides own a base (transfers in flight do not count); PlayerWon when only the player
    /// does, else BotWon.
    GameState getGameResult() const;
    /// Once decided and no transfer is left: after a win stores the next country with at least two provinces
    /// (past the last: from the first), then reloads "SingleCountry".
    void checkWinner();
    /// The player leaves the battle: an outcome already decided counts as checkWinner would count it once the last
    /// transfers are gone (after a win the next country is the one fought next), and the check is cancelled.
    /// Returns whether the outcome was decided; an undecided battle counts for nothing.
    bool countOutcomeOnLeave();

    /// The province a pointer at `planePoint` means: the base whose disc holds the point wins over the provinces
    /// under it; elsewhere the province under the point. nullptr where there is none.
    const mapkit::Province* provinceUnderPointer(mapkit::PlanePoint planePoint) const;
    /// Where a press or release meant for `cell` goes: its picture as drawn without the hover's lift.
    engine::Vec3 aimPoint(const Cell& cell) const;
    /// The map's country after `index` that has at least two provinces, wrapping past the end; nullptr if none.
    const mapkit::Country* nextPlayableCountry(int index) const;

    /// True once the camera has settled on the country being fought and the battle's clock runs.
    bool clockRunning() const { return clockRunning_; }
    /// Scene setup: called in the tick the battle's clock starts (a start count may hold it there).
    std::function<void()> onClockStarts;

private:
    /// The one way the player's units leave: drags and taps both end here, so both send alike.
    void launchAttack(Cell& attacker, Cell& target);
    /// Closes the open aim (drag or chosen base) without sending anything.
    void cancelAim(Cell& attacker);
    void setSelected(bool selected);
    /// A press held while a base is chosen has become a drag.
    void pressBecameDrag();
    engine::Vec2 pointerOnScreen() const;
    engine::Routine startClockWhenSettled();
    void countOutcome(GameState result);
    Cell* baseOfProvince(int provinceId) const;
    Cell* liftedBase() const;
    engine::Vec3 lift() const { return {zoomLevel, zoomLevel, 0}; }
    void clearField();
    /// Lifts `entered` (standing on the province of map index `provinceIndex`) and drops the base lifted before;
    /// noted for the battle's replay, as the lift moves the base and the units that hang under it.
    void liftBase(Cell& entered, int provinceIndex);
    /// The camera on the fought country: on a tall screen its bases fill the screen between the controls, on a
    /// wide one the whole country shows.
    void frameField(float duration);

    FramedScreen framedScreen_;
    bool framedTall_ = false; // the bases were framed for a tall screen, with its insets
    std::shared_ptr<SingleEntityDecorator> decorate(const mapkit::Province& province, const mapkit::Country* country);

    struct Hooks {
        engine::Signal<int, int>::Connection enter;
        engine::Signal<float, float, int>::Connection down, up;
    } hooks_;
    bool clockRunning_ = false; // the camera has settled on the country being fought
    BasePictureSpread pictureSpread_;
    PressTrack press_;
    bool selected_ = false;                       // attackerCell was chosen by a tap
    engine::Ref<engine::GameObject> pressedBase_; // the player's base under a press made while one is chosen
};

} // namespace game
