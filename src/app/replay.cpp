#include "app/replay.h"

#include "battle/field_hash.h"
#include "controllers/battle_recorder.h"
#include "controllers/bot_policy.h"
#include "controllers/main_controller.h"
#include "controllers/single_country_main_controller.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "mapkit/world_map.h"
#include "platform/analytics.h"
#include "platform/memory_prefs_store.h"
#include "platform/prefs_store.h"
#include "state/game_instance.h"
#include "state/stored_keys.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace app {

namespace {

constexpr double kVerdictSeconds = 3; // how long a watched replay's verdict shows before the campaign screen
constexpr const char* kCampaignScene = "ChooseCountry";

/// What a replay puts aside while it runs, to be put back at its end.
struct LiveState {
    int32_t currentLevel = 0;
    int32_t currentEnemyIndex = 0;
    int32_t amountOfPlayedGames = 0;
    const mapkit::Country* choosenCountry = nullptr;
    const mapkit::Country* enemyCountry = nullptr;
    const mapkit::Country* singleChosenCountry = nullptr;
    game::GameInstance::GameMode gameMode = game::GameInstance::GameMode::MULTI_COUNTRY;
    game::GameSettings settings;
    std::optional<game::Opponent> opponentOverride;
    std::uint32_t seed = 0;
    double timeScale = 1;
    std::uint64_t tick = 0; // the live clock when the replay began
    std::unique_ptr<platform::PrefsStore> prefs;
    std::unique_ptr<platform::Analytics> analytics;
};

class ReplayDriver;

struct Session {
    game::BattleReplay replay;
    ReplayWatch watch;
    LiveState live;
    engine::Ref<ReplayDriver> driver;
    bool entering = true; // the replay's own battle scene has not loaded yet
    bool ended = false;
    bool diverged = false; // a decision found no base to act on
    std::uint64_t hold = 0;
    std::uint64_t service = 0;
    double verdictShownAt = -1;
    engine::Ref<engine::Text> banner; // "Replay x2" along the top, the verdict at the end
};

std::optional<Session> gSession;
ReplayVerdict gVerdict;

const char* battleScene(const game::BattleReplay& replay) {
    return replay.province ? "SingleCountry" : "MainScene";
}

const mapkit::Country* countryNamed(const std::string& name) {
    const std::shared_ptr<const mapkit::MapData> data = mapkit::WorldMap::sharedData();
    if (!data || name.empty()) {
        return nullptr;
    }
    for (const mapkit::Country& country : data->countries) {
        if (country.name == name) {
            return &country;
        }
    }
    engine::log::warn("Replay: the map has no country \"" + name + "\"");
    return nullptr;
}

std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

/// The verdict on the field as it is now, against the battle's end.
ReplayVerdict judge(const Session& session) {
    ReplayVerdict verdict;
    verdict.ended = true;
    verdict.hash = game::fieldHash();
    verdict.tick = engine::Time::tickCount();
    verdict.same =
        !session.diverged && verdict.hash == session.replay.endHash && verdict.tick == session.replay.endTick;
    verdict.line = "replay of " + session.replay.summary() + ": field hash " + hex(verdict.hash) + " at tick " +
                   std::to_string(verdict.tick);
    verdict.line += verdict.same ? ", as the battle ended"
                                 : ", but the battle ended on " + hex(session.replay.endHash) + " at tick " +
                                       std::to_string(session.replay.endTick) +
                                       (session.diverged ? " (a decision found no base to act on)" : "");
    return verdict;
}

/// Takes the recorded decisions again at their ticks: launches and lifts among the map's pointer events (this
/// component's early update runs just before the map's), a scripted player's launches among the updates (before
/// the battle's own, as the scripted player's ran). Lives on a persistent object made before the battle scene.
class ReplayDriver : public engine::Component {
public:
    void awake() override { engine::Scene::current().requestEarlyUpdate(*this); }
    void earlyUpdate() override { take(false); }
    void update() override {
        take(true);
        if (gSession && !gSession->entering && !gSession->ended &&
            engine::Time::tickCount() + 1 >= gSession->replay.endTick) {
            end();
        }
    }

private:
    void take(bool late) {
        if (!gSession || gSession->ended || engine::SceneManager::activeScene() != battleScene(gSession->replay)) {
            return;
        }
        gSession->entering = false;
        const std::vector<game::ReplayEvent>& events = gSession->replay.events;
        const std::uint64_t now = engine::Time::tickCount();
        while (next_ < events.size() && events[next_].tick < now) {
            ++next_; // a decision whose tick went by unseen: the replay is no longer the battle
            gSession->diverged = true;
        }
        for (std::size_t i = next_; i < events.size() && events[i].tick == now; ++i) {
            const game::ReplayEvent& e = events[i];
            const bool lateKind =
                e.kind == game::ReplayEvent::Kind::LateLaunch || e.kind == game::ReplayEvent::Kind::LateDraws;
            if (lateKind != late) {
                continue;
            }
            if (e.kind == game::ReplayEvent::Kind::LateDraws) {
                engine::Random::discard(static_cast<std::uint64_t>(e.target));
                continue;
            }
            if (!apply(e)) {
                engine::log::warn("Replay: a decision at tick " + std::to_string(e.tick) + " found no base " +
                                  std::to_string(e.target));
                gSession->diverged = true;
            }
        }
        if (late) {
            while (next_ < events.size() && events[next_].tick == now) {
                ++next_;
            }
        }
    }

    static bool apply(const game::ReplayEvent& e) {
        engine::Scene& scene = engine::Scene::current();
        if (gSession->replay.province) {
            auto found = scene.componentsOfType<game::SingleCountryMainController>();
            if (found.empty()) {
                return false;
            }
            return e.kind == game::ReplayEvent::Kind::Lift ? found.front()->replayLift(e.target)
                                                           : found.front()->replayLaunch(e.source, e.target);
        }
        auto found = scene.componentsOfType<game::MainController>();
        return !found.empty() && e.kind != game::ReplayEvent::Kind::Lift &&
               found.front()->replayLaunch(e.source, e.target);
    }

    void end() {
        Session& session = *gSession;
        session.ended = true;
        if (!session.watch.backToCampaign) {
            // The run stops after this tick, on the battle's last one; the verdict is read from the field then.
            engine::Engine::get().quit();
            return;
        }
        // The clock stops once this tick is over; the verdict shows over the field, then the campaign screen.
        session.hold = engine::Engine::get().holdClock();
        session.service = engine::Engine::addFrameService([] { showVerdict(); });
    }

    static void showVerdict() {
        if (!gSession) {
            return;
        }
        Session& session = *gSession;
        if (session.verdictShownAt < 0) {
            gVerdict = judge(session);
            engine::log::info(gVerdict.line);
            session.verdictShownAt = engine::Time::unscaledTime();
            if (engine::Text* text = session.banner.get()) {
                text->text = gVerdict.same ? "Replay over: the field ends as the battle did"
                                           : "Replay over: the field differs from the battle's";
            }
            return;
        }
        if (engine::Time::unscaledTime() - session.verdictShownAt >= kVerdictSeconds &&
            engine::SceneManager::pendingScene().empty()) {
            engine::SceneManager::loadScene(kCampaignScene);
        }
    }

    std::size_t next_ = 0;
};

void putAside(Session& session) {
    LiveState& live = session.live;
    game::GameInstance& instance = game::GameInstance::getInstance();
    live.currentLevel = instance.currentLevel;
    live.currentEnemyIndex = instance.currentEnemyIndex;
    live.amountOfPlayedGames = instance.amountOfPlayedGames;
    live.choosenCountry = instance.choosenCountry;
    live.enemyCountry = instance.enemyCountry;
    live.singleChosenCountry = instance.singleChosenCountry;
    live.gameMode = instance.gameMode;
    live.settings = instance.gameSettings;
    live.opponentOverride = game::opponentOverride;
    live.seed = engine::Random::runSeed();
    live.timeScale = engine::Time::timeScale();
    live.tick = engine::Time::tickCount();
    // Whatever the battle writes (its outcome, a recap, an unlock) lands in a copy that goes with the replay.
    auto copy = std::make_unique<platform::MemoryPrefsStore>();
    game::StoredKeys::keepReadable(platform::prefs(), *copy);
    live.prefs = platform::exchangePrefs(std::move(copy));
    live.analytics = platform::exchangeAnalytics(nullptr);
}

void setUp(const game::BattleReplay& replay) {
    game::GameInstance& instance = game::GameInstance::getInstance();
    instance.currentLevel = replay.level;
    instance.choosenCountry = countryNamed(replay.ownCountry);
    instance.enemyCountry = countryNamed(replay.enemyCountry);
    instance.singleChosenCountry = replay.province ? countryNamed(replay.provinceCountry) : nullptr;
    instance.gameMode =
        replay.province ? game::GameInstance::GameMode::SINGLE_COUNTRY : game::GameInstance::GameMode::MULTI_COUNTRY;
    game::GameSettings& settings = instance.gameSettings;
    settings.enemyDifficultyLevel = replay.enemyDifficultyLevel;
    settings.enemyInitialAmount = replay.enemyInitialAmount;
    settings.enemyProductionSpeed = replay.enemyProductionSpeed;
    settings.enemyMaxAmount = replay.enemyMaxAmount;
    settings.selectedWeapon = replay.selectedWeapon;
    settings.opponentLevel = replay.opponentLevel;
    settings.risingOpponents = replay.risingOpponents;
    game::opponentOverride = static_cast<game::Opponent>(replay.opponent);
    game::BattleRecorder::replayClockTick =
        replay.province ? std::optional<std::uint64_t>(replay.clockTick) : std::nullopt;
}

/// Puts back what the replay set aside; the next scene load (the campaign screen) goes on from the live clock as
/// if the replay's ticks had passed there.
void putBack(Session& session) {
    LiveState& live = session.live;
    game::GameInstance& instance = game::GameInstance::getInstance();
    instance.currentLevel = live.currentLevel;
    instance.currentEnemyIndex = live.currentEnemyIndex;
    instance.amountOfPlayedGames = live.amountOfPlayedGames;
    instance.choosenCountry = live.choosenCountry;
    instance.enemyCountry = live.enemyCountry;
    instance.singleChosenCountry = live.singleChosenCountry;
    instance.gameMode = live.gameMode;
    instance.gameSettings = live.settings;
    game::opponentOverride = live.opponentOverride;
    platform::setPrefs(std::move(live.prefs));
    platform::setAnalytics(std::move(live.analytics));
    engine::Time::setTimeScale(live.timeScale);
    game::BattleRecorder::replaying = false;
    game::BattleRecorder::replayClockTick.reset();
    if (engine::Engine::exists()) {
        engine::Engine& engine = engine::Engine::get();
        const std::uint64_t watched = engine::Time::tickCount() > session.replay.startTick
                                          ? engine::Time::tickCount() - session.replay.startTick
                                          : 0;
        engine.startNextLoad({live.tick + watched, live.seed, std::nullopt});
        if (session.hold) {
            engine.releaseClock(session.hold);
        }
        if (session.service) {
            engine::Engine::removeFrameService(session.service);
        }
    }
    if (ReplayDriver* driver = session.driver.get()) {
        engine::destroy(driver->gameObject());
    }
}

} // namespace

bool startReplay(const game::BattleReplay& replay, const ReplayWatch& watch, std::string& error) {
    if (gSession) {
        error = "a replay is running already";
        return false;
    }
    if (!engine::Engine::exists()) {
        error = "no engine runs";
        return false;
    }
    gSession.emplace();
    Session& session = *gSession;
    session.replay = replay;
    session.watch = watch;
    gVerdict = {};
    putAside(session);
    setUp(replay);
    game::BattleRecorder::drop();
    game::BattleRecorder::replaying = true;
    engine::Time::setTimeScale(watch.speed);
    engine::GameObject& object = engine::Scene::current().create("Replay");
    object.persistent = true;
    session.driver = &object.addComponent<ReplayDriver>();
    // Over the battle's own panels, along the top, so the field and the result stay in view.
    const auto pt = [](float points) { return engine::Screen::pixels(points); };
    auto& band = object.addComponent<engine::TextureImage>(engine::layer::kUi + 400);
    band.rect = engine::UiRect{{0.5f, 0}, {0.5f, 0}, {-pt(300), pt(8)}, {pt(300), pt(44)}};
    band.color = engine::Color::bytes(10, 16, 28, 210);
    auto& text = object.addComponent<engine::Text>(engine::layer::kUi + 405);
    text.rect = band.rect;
    text.fontSize = pt(20);
    text.fontStyle = engine::FontStyle::Bold;
    text.color = {1, 1, 1, 1};
    text.text = "Replay of " + replay.summary() + (watch.speed > 1 ? "  \u00D7" + std::to_string(watch.speed) : "");
    session.banner = &text;
    engine::Engine::get().startNextLoad({replay.startTick, replay.seed, replay.stream});
    engine::SceneManager::loadScene(battleScene(replay));
    engine::log::info("Replaying " + replay.summary() + " at x" + std::to_string(watch.speed));
    return true;
}

bool replayRunning() {
    return gSession.has_value();
}

const ReplayVerdict& lastReplayVerdict() {
    if (gSession && gSession->ended && !gVerdict.ended) {
        gVerdict = judge(*gSession); // a run that stopped on the battle's last tick is judged as it finishes
    }
    return gVerdict;
}

std::string gateSceneLoad(const std::string& scene) {
    if (!gSession) {
        if (std::optional<game::BattleReplay> done = game::BattleRecorder::finish()) {
            game::StoredKeys::storeBattleReplay(platform::prefs(), *done);
        }
        return scene;
    }
    Session& session = *gSession;
    if (session.entering) {
        return scene == battleScene(session.replay) ? scene : std::string(); // the replay's battle comes first
    }
    if (!session.watch.backToCampaign || (session.ended && session.verdictShownAt < 0)) {
        // The battle's own end (and anything else) waits: the run ends on the battle's last tick, or the verdict on
        // that field shows before the campaign screen comes back.
        return "";
    }
    putBack(session);
    gSession.reset();
    return kCampaignScene;
}

void keepOpenBattle() {
    if (!gSession) {
        if (std::optional<game::BattleReplay> done = game::BattleRecorder::finish()) {
            game::StoredKeys::storeBattleReplay(platform::prefs(), *done);
        }
    }
}

void finishReplay() {
    if (gSession) {
        lastReplayVerdict();
        putBack(*gSession);
        gSession.reset();
    }
}

void watchLastBattle() {
    const std::vector<std::optional<game::BattleReplay>> replays =
        game::StoredKeys::readBattleReplays(platform::prefs());
    if (replays.empty() || !replays.back()) {
        engine::log::warn("Watch last battle: no battle can be replayed");
        return;
    }
    std::string error;
    if (!startReplay(*replays.back(), ReplayWatch{1, true}, error)) {
        engine::log::warn("Watch last battle: " + error);
    }
}

} // namespace app
