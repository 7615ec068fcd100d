// The browser's host for the game: the page's frame callback runs Application::step(), the data folder lives in
// the browser's IndexedDB, and the canvas follows the page's size. Everything else is the desktop game unchanged.
#include "app/app.h"
#include "app/scene_state.h"
#include "battle/bullet.h"
#include "battle/cell.h"
#include "battle/full_action.h"
#include "controllers/main_controller.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/late_assets.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"
#include "engine/texture.h"
#include "engine/ui.h"
#include "platform/prefs_store.h"
#include "state/stored_keys.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

// The page's side of the host (web/shell.html defines these Module functions).
EM_JS(void, pageSyncData, (), { Module.flagfallSync(); });
EM_JS(void, pageFirstFrame, (), { Module.flagfallFirstFrame(); });
EM_JS(void, pageEnded, (int code), { Module.flagfallEnded(code); });
EM_JS(void, pageMountData, (), {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    Module.flagfallRestore();
});

namespace {

// Mounted on IndexedDB by the page before the game starts (see web/shell.html).
constexpr const char* kDataDir = "/data";
// Written by the page once the late pack is in.
constexpr const char* kFullMap = "/assets/baked/world.ffmap";
// Drawing-buffer pixels per CSS pixel: the screen's own ratio up to 2, and lower still when the canvas would pass
// kMaxPixels, never below 1. A phone's full ratio of 3 costs 2.25x the fill of ratio 2 for little to see.
constexpr double kMaxPixelRatio = 2.0;
constexpr double kMaxPixels = 2.6e6;
// Options a page address may set (index.html?scene=BattleLab&seed=7); any other is ignored. A stored battle plays
// again with replay=N (and replay-speed=2 or 4); ticks=N with print-hash=1 ends a run on the field hash of tick N.
const char* const kPageOptions[] = {"scene", "seed", "speed", "replay", "replay-speed", "ticks"};
const char* const kPageSwitches[] = {"print-hash"};

std::unique_ptr<app::Application> gApp;
double gPixelRatio = 1;
double gStepMs = 0;
std::uint64_t gFrames = 0;
std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> gStamps;

double pixelRatio(double cssWidth, double cssHeight) {
    double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
    const double area = cssWidth * cssHeight;
    if (area > 0 && area * ratio * ratio > kMaxPixels) {
        ratio = std::sqrt(kMaxPixels / area);
    }
    return std::max(ratio, 1.0);
}

// The canvas is laid out by CSS to fill the page; its drawing buffer (and so the game's screen) follows that size
// times the pixel ratio. Checked every frame, so resizes, rotation and zoom need no event of their own.
void fitCanvas() {
    engine::Renderer* renderer = gApp->engine() ? gApp->engine()->renderer() : nullptr;
    SDL_Window* window = renderer ? renderer->window() : nullptr;
    double cssWidth = 0;
    double cssHeight = 0;
    if (!window || emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS ||
        cssWidth < 1 || cssHeight < 1) {
        return;
    }
    gPixelRatio = pixelRatio(cssWidth, cssHeight);
    // A point is a CSS pixel here: the smallest labels and touch targets are measured on the page, not the buffer.
    engine::Screen::setPixelsPerPoint(static_cast<float>(gPixelRatio));
    const int width = static_cast<int>(std::lround(cssWidth * gPixelRatio));
    const int height = static_cast<int>(std::lround(cssHeight * gPixelRatio));
    int current[2] = {0, 0};
    SDL_GetWindowSize(window, &current[0], &current[1]);
    if (current[0] != width || current[1] != height) {
        SDL_SetWindowSize(window, width, height);
    }
}

// True when a file in the data folder was written since the last look (size or time changed, added or removed).
bool dataChanged() {
    std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> now;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kDataDir, ec)) {
        if (entry.is_regular_file(ec)) {
            now[entry.path().filename().string()] = {entry.file_size(ec), entry.last_write_time(ec)};
        }
    }
    if (now == gStamps) {
        return false;
    }
    gStamps = std::move(now);
    return true;
}

// Copies the data folder to IndexedDB; the page runs one copy at a time and repeats it if asked meanwhile.
void syncData() {
    pageSyncData();
}

void stopGame() {
    emscripten_cancel_main_loop();
    const int code = gApp->finish();
    gApp.reset();
    dataChanged();
    syncData();
    pageEnded(code);
}

void frame() {
    fitCanvas();
    const double start = emscripten_get_now();
    const bool running = gApp->step();
    gStepMs = emscripten_get_now() - start;
    if (++gFrames == 1) {
        pageFirstFrame();
    }
    if (dataChanged()) {
        syncData(); // after every stored write: the store's own file is durable only once it is in IndexedDB
    }
    if (!running) {
        stopGame();
    }
}

std::vector<std::string> pageArguments(const std::string& query) {
    std::vector<std::string> args = {"--data-dir", kDataDir, "--verbose"};
    std::istringstream lines(query);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        const std::string name = line.substr(0, eq);
        if (std::find(std::begin(kPageSwitches), std::end(kPageSwitches), name) != std::end(kPageSwitches)) {
            args.push_back("--" + name);
            continue;
        }
        if (eq == std::string::npos ||
            std::find(std::begin(kPageOptions), std::end(kPageOptions), name) == std::end(kPageOptions)) {
            continue;
        }
        args.push_back("--" + name);
        args.push_back(line.substr(eq + 1));
    }
    return args;
}

std::string& scratch() {
    static std::string text;
    return text;
}

} // namespace

extern "C" {

/// Starts the game once the page has restored the data folder. `query` holds the page address's options as
/// "name=value" lines.
EMSCRIPTEN_KEEPALIVE void flagfall_start(const char* query) {
    if (gApp) {
        return;
    }
    dataChanged(); // what IndexedDB restored is already there
    // The full map comes in the late pack, which the page fetches after the first frame (or before, for a page that
    // opens on a battle); until it is written in, the campaign screen draws the light map and holds its start.
    std::error_code ec;
    if (!std::filesystem::exists(kFullMap, ec)) {
        engine::LateAssets::setProgress(0);
    }
    gApp = std::make_unique<app::Application>(pageArguments(query ? query : ""));
    if (!gApp->start()) {
        const int code = gApp->finish();
        gApp.reset();
        pageEnded(code);
        return;
    }
    // The web pack carries the flags at most 512 px wide under their own folder.
    engine::Resources::redirectFolder("flags/w1280/", "flags/w512/");
    engine::Texture::setKeepPixelsAfterUpload(false); // a phone's memory holds the device copies only
    emscripten_set_main_loop(frame, 0, false);
}

/// The page's word on the late pack: `fraction` of it is in (0..1), or, with `complete`, every file of it is written
/// into the file system.
EMSCRIPTEN_KEEPALIVE void flagfall_late_assets(double fraction, int complete) {
    if (complete) {
        engine::LateAssets::setComplete();
    } else {
        engine::LateAssets::setProgress(static_cast<float>(fraction));
    }
}

/// Ends the run at the next frame through the game's own quit path.
EMSCRIPTEN_KEEPALIVE void flagfall_quit() {
    if (gApp && gApp->engine()) {
        gApp->engine()->quit();
    }
}

/// The page was hidden: the game pauses like a window without focus, and the data folder is copied now.
EMSCRIPTEN_KEEPALIVE void flagfall_hidden(int hidden) {
    if (gApp && gApp->engine()) {
        gApp->engine()->setFocused(hidden == 0);
    }
    if (hidden) {
        dataChanged();
        syncData();
    }
}

/// A JSON snapshot for the page and its tests: frames shown, the last step() in ms, the pixel ratio, the frames of
/// sound mixed so far (0 until the page lets sound start), how much of the late pack is in, and the scene's state as
/// `--print-state` prints it (bases, transfers, active buttons, start count, result panel), in CSS pixels.
EMSCRIPTEN_KEEPALIVE const char* flagfall_state() {
    nlohmann::json state = {
        {"frames", gFrames},
        {"stepMs", gStepMs},
        {"pixelRatio", gPixelRatio},
        {"audioFrames", engine::Audio::mixedFrames()},
        {"lateAssets", {{"complete", engine::LateAssets::complete()}, {"fraction", engine::LateAssets::fraction()}}}};
    if (gApp && gApp->engine()) {
        state.update(app::sceneState(gPixelRatio));
    }
    scratch() = state.dump();
    return scratch().c_str();
}

/// Adds one battle replay, in the form the store keeps it (a JSON object), after the stored ones: a battle recorded
/// elsewhere can then be watched here. 1 when it was usable and stored.
EMSCRIPTEN_KEEPALIVE int flagfall_add_replay(const char* entry) {
    return entry && game::StoredKeys::storeBattleReplayJson(platform::prefs(), entry) ? 1 : 0;
}

/// 1 when the game has a scene of that name.
EMSCRIPTEN_KEEPALIVE int flagfall_has_scene(const char* name) {
    return name && engine::SceneManager::has(name) ? 1 : 0;
}

/// The stored integer under `key` (0 when absent), and a way to store one, through the game's preference store.
EMSCRIPTEN_KEEPALIVE int flagfall_pref_int(const char* key) {
    return platform::prefs().getInt(key ? key : "");
}
EMSCRIPTEN_KEEPALIVE int flagfall_set_pref_int(const char* key, int value) {
    return platform::prefs().setInt(key ? key : "", value) ? 1 : 0;
}
}

int main() {
    // The game sizes the canvas's drawing buffer itself (fitCanvas); SDL is to take window sizes as pixels.
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    pageMountData();
    return 0; // the runtime stays alive; the page calls flagfall_start once the data folder is back
}
