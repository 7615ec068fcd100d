#include "app/app.h"

#include "app/replay.h"
#include "app/run_modes.h"
#include "app/scene_state.h"
#include "app/scenes.h"
#include "app/sound_setup.h"
#include "battle/field_hash.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/screen.h"
#include "engine/text_quote.h"
#include "engine/time.h"
#include "mapkit/world_map.h"
#include "platform/prefs_store.h"
#include "platform/save_database.h"
#include "platform/sqlite_prefs_store.h"
#include "state/stored_keys.h"

#include <SDL.h>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <iostream>

namespace app {

namespace {
// The whole fade of a scene change, out and in, real seconds.
constexpr double kSceneFadeSeconds = 0.2;
} // namespace

Application::Application(std::vector<std::string> args) : args_(std::move(args)) {}

Application::~Application() {
    finish();
}

bool Application::start() {
    ParseResult parsed = parseOptions(args_);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "flagfall: %s\n", parsed.error.c_str());
        code_ = 2;
        return false;
    }
    options_ = parsed.options;
    Options& o = options_;
    if (o.help) {
        std::cout << usage();
        return false;
    }
    if (o.version) {
        std::cout << "flagfall " << FLAGFALL_VERSION << "\n";
        return false;
    }
    registerScenes();
    if (!o.sceneGiven && !engine::SceneManager::has(o.scene)) {
        o.scene = "Demo"; // the campaign screen is not part of this build yet
    }
    if (!engine::SceneManager::has(o.scene)) {
        std::fprintf(stderr, "flagfall: unknown scene %s\n", engine::quoteText(o.scene, 40).c_str());
        code_ = 2;
        return false;
    }

    std::filesystem::path dataDir = runDataFolder(o);
    std::error_code ec;
    if (!o.dataDir.empty() && std::filesystem::exists(o.dataDir, ec) && !std::filesystem::is_directory(o.dataDir, ec)) {
        std::fprintf(stderr, "flagfall: --data-dir %s is not a folder\n",
                     engine::quoteText(o.dataDir.string(), 200).c_str());
        code_ = 2;
        return false;
    }
    if (o.events) {
        // Listing the events changes nothing: no folder, log or save is made, and the save is only read.
        engine::log::setVerbose(o.verbose);
        prepareRun(o, dataDir, nullptr);
        return false;
    }
    std::filesystem::create_directories(dataDir, ec);
    engine::log::setVerbose(o.verbose);
    if (!engine::log::openFile(dataDir / "flagfall.log")) {
        std::fprintf(stderr, "flagfall: cannot write the log in %s; logging to stderr only\n",
                     engine::quoteText(dataDir.string(), 200).c_str());
        engine::log::setVerbose(true);
    }
    engine::log::info("flagfall " FLAGFALL_VERSION " starting");
    started_ = true;
    // A run that draws nothing needs no picture decoded, and one whose folder is thrown away no synced save.
    engine::Resources::setDecodePictures(o.render);
    platform::SaveDatabase::setDurable(!o.scratchData);
    // Opened once: a corrupt save is moved aside inside and the game goes on with an empty store.
    std::shared_ptr<platform::SaveDatabase> save;
    // What still reads of a damaged save's progress is carried into the new one.
    platform::setPrefs(platform::SqlitePrefsStore::openOrInMemory(dataDir, &save, &game::StoredKeys::keepReadable));
    if (!prepareRun(o, dataDir, std::move(save))) {
        return false;
    }
    startSound(); // the stored volumes are the mixer's before anything plays

    std::optional<game::BattleReplay> replay;
    if (o.replay) {
        replay = storedReplay(dataDir);
        if (!replay) {
            return false;
        }
        if (!o.windowGiven && replay->viewWidth >= 64 && replay->viewHeight >= 64) {
            // A province field is sized to the screen's shape: the replay is fought on the battle's screen.
            o.windowWidth = replay->viewWidth;
            o.windowHeight = replay->viewHeight;
        }
    }

    std::uint32_t seed =
        o.seed ? *o.seed : static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
    engine::Random::seed(seed);
    engine::log::info("random seed " + std::to_string(seed) + (o.seed ? " (from --seed)" : " (from the clock)"));

    engine::EngineConfig config;
    config.headless = o.headless;
    config.render = o.render;
    config.fixedDt = o.fixedDt.value_or(o.headless ? 0.02 : 0.0);
    config.maxTicks = o.ticks.value_or(0);
    config.width = o.windowWidth;
    config.height = o.windowHeight;
    // A scene change fades through a dark cover with the next scene loaded under it; the level capture pictures
    // each field at once.
    config.sceneFadeSeconds = o.captureLevels ? 0.0 : kSceneFadeSeconds;
    engine::Screen::setPixelsPerPoint(o.pixelRatio); // the browser's host sets it again from the page every frame

    std::unique_ptr<engine::Renderer> window;
    if (!o.headless) {
        std::string error;
        window = engine::Renderer::createWindow("Flagfall", o.windowWidth, o.windowHeight, error);
        if (!window) {
            std::fprintf(stderr, "flagfall: cannot open a window (%s); use --headless to run without a display\n",
                         error.c_str());
            code_ = 1;
            return false;
        }
        engine::Audio::open(); // no sound device: one log line, and the game plays silently
    }
    engine_ = std::make_unique<engine::Engine>(config);
    if (window) {
        engine_->setRenderer(std::move(window));
    }
    engine::Time::setTimeScale(o.speed);
    engine_->loadGate = [](const std::string& scene) { return gateSceneLoad(scene); };
    startRunModes(o);
    if (replay) {
        std::string error;
        if (!startReplay(*replay, ReplayWatch{o.replaySpeed, !o.headless}, error)) {
            std::fprintf(stderr, "flagfall: cannot replay: %s\n", error.c_str());
            code_ = 1;
            return false;
        }
    } else {
        engine::SceneManager::loadScene(o.scene);
    }
    // The screenshot is taken inside the last frame, once its picture is drawn.
    engine_->endOfFrameHook = [this] {
        if (!options_.screenshot.empty() && options_.frames && frames_ + 1 == *options_.frames) {
            captured_ = engine_->capture(options_.screenshot);
            if (captured_) {
                engine::log::info("screenshot written to " + options_.screenshot);
            }
        }
    };
    return true;
}

bool Application::step() {
    if (!engine_ || finished_) {
        return false;
    }
    bool running = engine_->frame();
    ++frames_;
    if (options_.headless && !mapkit::WorldMap::sharedDataError().empty()) {
        code_ = 1; // a headless run that needed the map cannot show anything worth its exit code 0
        return false;
    }
    // The count already includes the frame just shown, so with --frames 10 the tenth call returns
    // false.
    return running && !(options_.frames && frames_ >= *options_.frames);
}

int Application::finish() {
    if (finished_) {
        return code_;
    }
    finished_ = true;
    if (engine_) {
        const Options& o = options_;
        if (!o.screenshot.empty() && !captured_ && !engine_->capture(o.screenshot)) {
            std::fprintf(stderr, "flagfall: could not write the screenshot %s (see flagfall.log)\n",
                         engine::quoteText(o.screenshot, 200).c_str());
            code_ = 1;
        }
        keepOpenBattle(); // a battle the run ends in is kept for a replay as far as it went
        if (o.replay && o.headless) {
            // A window shows its verdict and goes on to the campaign screen; a headless run ends with it.
            const ReplayVerdict& verdict = lastReplayVerdict();
            if (!verdict.ended) {
                std::fprintf(stderr, "flagfall: the replay stopped before its battle's end\n");
                code_ = code_ ? code_ : 1;
            } else {
                std::fprintf(stderr, "flagfall: %s\n", verdict.line.c_str());
                if (!verdict.same) {
                    code_ = 1;
                }
            }
        }
        if (o.printHash) {
            std::printf("field hash %016" PRIx64 " after %" PRIu64 " ticks\n", game::fieldHash(),
                        engine::Time::tickCount());
            std::fflush(stdout);
        }
        if (o.printState) {
            std::printf("%s\n", sceneState().dump().c_str());
            std::fflush(stdout);
        }
        finishReplay();
        engine_.reset();
    }
    engine::Audio::close();
    if (started_) {
        engine::log::info("flagfall stopping");
        engine::log::closeFile();
    }
    return code_;
}

std::optional<game::BattleReplay> Application::storedReplay(const std::filesystem::path& dataDir) {
    const std::vector<std::optional<game::BattleReplay>> replays =
        game::StoredKeys::readBattleReplays(platform::prefs());
    const auto n = static_cast<std::size_t>(*options_.replay);
    if (replays.empty()) {
        std::fprintf(stderr, "flagfall: no battle is recorded in %s to replay\n",
                     engine::quoteText(dataDir.string(), 200).c_str());
        code_ = 1;
        return std::nullopt;
    }
    if (n > replays.size()) {
        std::fprintf(stderr, "flagfall: --replay %zu: only %zu battle%s recorded\n", n, replays.size(),
                     replays.size() == 1 ? " is" : "s are");
        code_ = 2;
        return std::nullopt;
    }
    const std::optional<game::BattleReplay>& replay = replays[replays.size() - n];
    if (!replay) {
        std::fprintf(stderr, "flagfall: recorded battle %zu is damaged and cannot be replayed (see flagfall.log)\n", n);
        code_ = 1;
    }
    return replay;
}

int run(int argc, char** argv) {
    Application application(std::vector<std::string>(argv + 1, argv + argc));
    if (application.start()) {
        while (application.step()) {
        }
    }
    return application.finish();
}

} // namespace app
