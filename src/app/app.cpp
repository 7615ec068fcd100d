#include "app/app.h"

#include "app/options.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "platform/prefs_store.h"
#include "platform/sqlite_prefs_store.h"

#include <SDL.h>
#include <cstdio>
#include <iostream>

namespace app {

int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "flagfall: %s\n", parsed.error.c_str());
        return 2;
    }
    Options& o = parsed.options;
    if (o.help) {
        std::cout << usage();
        return 0;
    }
    if (o.version) {
        std::cout << "flagfall " << FLAGFALL_VERSION << "\n";
        return 0;
    }
    registerScenes();
    if (!o.sceneGiven && !engine::SceneManager::has(o.scene)) {
        o.scene = "Demo"; // the campaign screen is not part of this build yet
    }
    if (!engine::SceneManager::has(o.scene)) {
        std::fprintf(stderr, "flagfall: unknown scene '%s'\n", o.scene.c_str());
        return 2;
    }

    std::filesystem::path dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    engine::log::setVerbose(o.verbose);
    if (!engine::log::openFile(dataDir / "flagfall.log")) {
        std::fprintf(stderr, "flagfall: cannot write the log in %s; logging to stderr only\n", dataDir.c_str());
        engine::log::setVerbose(true);
    }
    engine::log::info("flagfall " FLAGFALL_VERSION " starting");
    // Opened once: a corrupt save is moved aside inside and the game goes on with an empty store.
    platform::setPrefs(platform::SqlitePrefsStore::openOrInMemory(dataDir));

    if (o.seed) {
        engine::Random::seed(*o.seed);
    }
    engine::EngineConfig config;
    config.headless = o.headless;
    config.render = o.render;
    config.fixedDt = o.fixedDt.value_or(o.headless ? 0.02 : 0.0);

    std::unique_ptr<engine::Renderer> window;
    if (!o.headless) {
        std::string error;
        window = engine::Renderer::createWindow("Flagfall", 1280, 720, error);
        if (!window) {
            std::fprintf(stderr, "flagfall: cannot open a window (%s); use --headless to run without a display\n",
                         error.c_str());
            return 1;
        }
        engine::Audio::open(); // no sound device: one log line, and the game plays silently
    }
    int code = 0;
    {
        engine::Engine engine(config);
        if (window) {
            engine.setRenderer(std::move(window));
        }
        engine::SceneManager::loadScene(o.scene);
        std::uint64_t frames = 0;
        bool captured = false;
        // The screenshot is taken inside the last frame, once its picture is drawn.
        engine.endOfFrameHook = [&] {
            if (!o.screenshot.empty() && o.frames && frames + 1 == *o.frames) {
                captured = engine.capture(o.screenshot);
                if (captured) {
                    engine::log::info("screenshot written to " + o.screenshot);
                }
            }
        };
        bool running = true;
        while (running) {
            running = engine.frame();
            ++frames;
            if (o.frames && frames >= *o.frames) {
                break;
            }
        }
        if (!o.screenshot.empty() && !captured && !engine.capture(o.screenshot)) {
            std::fprintf(stderr, "flagfall: could not write the screenshot %s\n", o.screenshot.c_str());
            code = 1;
        }
    }
    engine::Audio::close();
    engine::log::info("flagfall stopping");
    engine::log::closeFile();
    return code;
}

} // namespace app
