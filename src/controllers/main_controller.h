#pragma once

#include "battle/action_registry.h"
#include "battle/single_entity_decorator.h"
#include "controllers/base_pick.h"
#include "controllers/battle_framing.h"
#include "controllers/bot_policy.h"
#include "engine/component.h"
#include "engine/math.h"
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
#include <vector>

namespace mapkit {
class WorldMap;
}

namespace game {

class Cell;
class GameInstance;

/// The world battle, scene "MainScene": builds one base per country of the current level, turns pointer gestures
/// into transfers, runs the bot's turns, decides the outcome and moves the campaign on. Scene setup fills `map`,
/// `cellTemplate` and `handIcon` before the first frame; everything else happens in the
/// creation handler. Main thread only.
class MainController : public engine::Component, public ActionRegistry<WorldBattle> {
public:
    /// The outcome of a battle, recomputed on every call of getGameResult().
    enum class GameState : int32_t {
        InProgress = 0,
        PlayerWon = 1,
        BotWon = 2,
    };

    engine::Ref<mapkit::WorldMap> map;        // the map the battle is played on; bases hang under its object
    engine::ObjectTemplate cellTemplate;      // one base, carrying a Cell
    engine::Ref<engine::GameObject> handIcon; // tutorial hand; may be empty
    std::vector<engine::Ref<engine::GameObject>> allCells; // creation order: cell ids 1, 2, 3, ...
    /// What the battle's controls cover on a tall screen (pixels); the hint's band counts while the hint shows.
    ScreenInsets controlInsets;
    ScreenInsets hintInsets;

private:
    GameInstance* gameInstance;

public:
    int32_t botMaxSimultanouesHits = 1;           // most bot launches per turn; 2 once a bot base exists
    engine::Ref<engine::GameObject> attackerCell; // the player's base a drag started from, or none
    std::map<int32_t, engine::Ref<engine::GameObject>> countryIndexToCell; // map country index → base on it
    int32_t currentHoveredCountryIndex = -1;                               // last entered country that has a base
    Opponent opponent = Opponent::Classic; // how the bot plays this battle; set at creation
    /// Scene setup: a tap on one of the player's bases chooses it and a tap on another base sends its units there,
    /// as well as dragging. Off, only drags send.
    bool tapToSelect = true;

    MainController();

    /// Creation: frames the level, prepares the map, builds the field, schedules cleanActions (0 s, then every
    /// 2 s), makeBotHit (8 s, 10 s) and checkWinner (3 s, 2 s), hooks the map's pointer events and, in test mode,
    /// starts the level capture.
    void awake() override;
    /// Steps every transfer in flight and keeps the bases' pictures apart on screen.
    void update() override;
    /// Unhooks the map events. A controller that leaves before its transfers are done (forced unload, quit) takes
    /// them along, so the class-wide list keeps no transfer of a scene that no longer exists.
    void onDestroy() override;

    /// Hides the labels of countries outside the level and enlarges and moves Russia's; then redraws the map.
    void fixMap();
    /// Greys and outlines every country of the level.
    void colorAllCountries();
    /// Walks the map's countries in map order and builds a base with its role on every country of the level.
    void createFightField();
    /// Builds one base on `country` (its owner's flag is `ownerCountry`'s) and records it.
    void createCell(const mapkit::Country& country, int64_t cellId, bool ownCountry, bool enemyCountry,
                    const mapkit::Country& ownerCountry);
    /// Where a country's base stands in the map's local plane: its centre plus a fixed correction for a few names.
    static engine::Vec3 calculateCellPosition(const mapkit::Country& country);

    void onCountryEnter(int countryIndex, int regionIndex);
    void onCountryExit(int countryIndex, int regionIndex);
    void onMouseDown(float x, float y, int buttonIndex);
    void onMouseRelease(float x, float y, int buttonIndex);
    /// True while a base chosen by a tap waits for the tap that says where its units go (`attackerCell`).
    bool hasSelection() const { return selected_; }

    /// The one place a player's launch is decided, whatever gesture chose it: `attacker` (the player's) sends its
    /// units to `target`, the aiming arrow goes and the tutorial hand with it; noted for the battle's replay.
    void sendUnits(Cell& attacker, Cell& target);
    /// A replay's launch from the base with cell id `source` to `target`; false when either is not on the field.
    bool replayLaunch(int32_t source, int32_t target);

    /// One bot turn: up to botMaxSimultanouesHits of its bases, in a random order, each launch at a random base
    /// that is not the bot's. Draws come from the engine's seeded stream.
    void makeBotHit();
    /// InProgress while both sides own a base or a transfer; PlayerWon when only the player does, else BotWon.
    GameState getGameResult() const;
    /// Reports a decided outcome and, once no transfer is left, stores the campaign position after a win and
    /// returns to "ChooseCountry".
    void checkWinner();
    /// The player leaves the battle: an outcome already decided is reported and, after a win, the campaign position
    /// stored, as checkWinner does once the last transfers are gone; the check is then cancelled. Returns whether
    /// the outcome was decided; an undecided battle counts for nothing.
    bool countOutcomeOnLeave();
    /// Test mode: pictures the level's starting field into DATA_DIR/../test_result/img_<level>.png, then moves on
    /// to the next level.
    engine::Routine TakeScreenshotAndShare();

    /// The country a pointer at `planePoint` means: the base whose disc holds the point wins over the country
    /// polygons under it; elsewhere the country under the point. nullptr over the sea or nowhere.
    const mapkit::Country* countryUnderPointer(mapkit::PlanePoint planePoint) const;
    /// Where a press or release meant for `cell` goes: its picture (the world battle never lifts one).
    static engine::Vec3 aimPoint(const Cell& cell);
    /// The Cell on a base object, or nullptr.
    static Cell* cellOf(const engine::Ref<engine::GameObject>& base);

private:
    /// The one way the player's units leave: drags and taps both end here, so both send alike.
    void launchAttack(Cell& attacker, Cell& target, int targetCountryIndex);
    /// Closes the open aim (drag or chosen base) without sending anything.
    void cancelAim(Cell& attacker);
    void setSelected(bool selected);
    /// A press held while a base is chosen has become a drag.
    void pressBecameDrag();
    engine::Vec2 pointerOnScreen() const;
    /// After a win: the next level, or level 0 against the next enemy after the last level, stored.
    void storeOutcome(bool won);
    Cell* baseOfCountry(int countryIndex) const;
    void drawLevelOutline(int countryIndex);
    void chooseDefaultCountries();
    bool levelHasCountry(std::string_view name) const;
    /// On a tall screen the bases fill the screen between the controls; a wide one shows the level's own window.
    void frameField();

    FramedScreen framedScreen_;

    struct Hooks {
        engine::Signal<int, int>::Connection enter, exit;
        engine::Signal<float, float, int>::Connection down, up;
    } hooks_;
    BasePictureSpread pictureSpread_;
    PressTrack press_;
    bool selected_ = false;                       // attackerCell was chosen by a tap
    engine::Ref<engine::GameObject> pressedBase_; // the player's base under a press made while one is chosen
};

} // namespace game
