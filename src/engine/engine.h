#pragma once

#include "engine/contact_grid.h"
#include "engine/scene.h"
#include "engine/time.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Renderer;

struct EngineConfig {
    bool headless = true; ///< no window; an off-screen software renderer (or none, with render = false)
    bool render = true;
    double fixedDt = 0;         ///< > 0: every displayed frame stands for exactly this many real seconds
    std::uint64_t maxTicks = 0; ///< > 0: no tick runs after this many, and frame() then returns false
    int width = 1280;
    int height = 720;
    std::string title = "Flagfall";
    /// > 0 (with pictures): a scene change fades the old picture out and the new one in over this many real seconds
    /// in all, half each way, and the load itself happens under the full cover. 0: a hard cut.
    double sceneFadeSeconds = 0;
};

/// Scenes by name: a builder makes the scene's objects. A load takes effect after the current frame; objects
/// marked persistent survive it.
class SceneManager {
public:
    using Builder = std::function<void()>;
    static void registerScene(const std::string& name, Builder builder);
    static bool has(const std::string& name);
    static void loadScene(const std::string& name);
    static const std::string& activeScene();
    static const std::string& pendingScene();
    /// Withdraws the load asked for and returns its name ("" when none was pending), so a caller can ask for it
    /// again later.
    static std::string takePending();
    static void clearRegistry();

private:
    friend class Engine;
    static inline std::map<std::string, Builder> builders_;
    static inline std::string active_;
    static inline std::string pending_;
};

/// Where the next scene load starts instead of where the run has got to: the number of its first tick and its
/// random stream (a replay of a battle re-runs it on the ticks and draws it had).
struct LoadStart {
    std::optional<std::uint64_t> tick;
    std::optional<std::uint32_t> seed;   ///< the run's seed from then on
    std::optional<std::uint64_t> stream; ///< the stream of that seed the scene draws from
};

/// The game loop. One displayed frame (frame()):
///   input from the system → UI pointer dispatch (also while paused) → the ticks that are due → render →
///   routines for "end of frame" (the picture exists) → end-of-frame hook → present.
/// Ticks are due from an accumulator of real seconds × time scale, kTickSeconds each, at most kMaxTicksPerFrame per
/// displayed frame; a longer backlog (a stall) is dropped, so the game slows down instead of taking a long step.
/// One tick, in this fixed order:
///   input events stamped for this tick → pointer clicks on colliders → creation handlers of new components →
///   early updates (map pointer events) → repeating calls due, in due order → update() in creation order → trigger
///   contacts → routines for "next frame" and due delays → destroy sweep → pending scene load.
/// With sceneFadeSeconds set, a pending load waits after that tick under a fade-out, during which no tick runs and
/// no pointer or key event reaches the old scene; once a displayed frame has shown the full cover, it is applied at the
/// start of the next, and the ticks go on from the same tick number in the new scene while it fades in.
class Engine {
public:
    /// A displayed frame runs at most this many ticks (at ×1, 60 Hz rules keep up down to 6 displayed frames a second).
    static constexpr int kMaxTicksPerFrame = 10;

    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The running engine; calling it with none is a bug (test builds stop with a message).
    static Engine& get();
    static bool exists();

    /// Runs one displayed frame; false once the user closed the window, quit() was called or maxTicks is reached.
    bool frame();
    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    /// Adds real seconds to the next displayed frame, as a stall (a debugger, a busy machine) would.
    void addStall(double seconds) { stall_ += seconds; }
    /// Window focus as the system reports it; without focus (or minimised, or in the background) the game pauses.
    void setFocused(bool focused);
    bool focused() const { return focused_; }
    /// The scale ticks advance at now: Time::timeScale(), or 0 without focus, while the clock is held or while a
    /// scene change fades out.
    double effectiveTimeScale() const;

    /// Holds the game clock until released: no tick runs (as when paused), while displayed frames, the UI, frame
    /// services and the unscaled clock go on. Asked for inside a tick, it takes effect once that tick is over.
    /// Holds add up; the clock runs again once every one is released. Returns the key for releaseClock.
    std::uint64_t holdClock();
    /// Ends the hold `key` (an unknown or already released key changes nothing).
    void releaseClock(std::uint64_t key);
    bool clockHeld() const { return !clockHolds_.empty(); }

    /// How much of the picture the scene-change cover hides now, 0 (none) to 1 (all).
    float sceneCover() const;
    /// True while a pending scene load waits under its fade-out.
    bool fadingOut() const { return fade_.phase == Fade::Phase::Out || fade_.phase == Fade::Phase::Covered; }

    Scene& scene() { return *scene_; }
    Renderer* renderer() { return renderer_.get(); }
    const EngineConfig& config() const { return config_; }
    Color clearColor{0.07f, 0.11f, 0.18f, 1};
    /// Writes the current picture (call at end of frame). False with a log line when there is no picture.
    bool capture(const std::string& path);
    /// Takes a renderer made elsewhere (window or headless) in place of the configured one.
    void setRenderer(std::unique_ptr<Renderer> renderer);
    /// Runs every displayed frame right after the end-of-frame routines, while the picture exists.
    std::function<void()> endOfFrameHook;
    /// Asked once for every scene load after the first, before it is acted on (after the tick that asked for it,
    /// or between ticks while the clock is held), while the old scene is still whole: returns the scene to load
    /// (the one asked for, or another in its place), or "" to withdraw the load.
    std::function<std::string(const std::string& scene)> loadGate;
    /// The next scene load starts at `start`: the clock jumps to its tick (what persistent objects have scheduled
    /// keeps its distance from now) and its random stream is the one named. Applies to one load.
    void startNextLoad(const LoadStart& start) { nextLoad_ = start; }
    /// The random stream the current scene draws from (its load's number, unless a load start named another).
    std::uint64_t sceneStream() const { return sceneStream_; }

    /// A process-wide service run once per displayed frame on the main thread, outside any tick: after the UI's
    /// pointer dispatch, before the frame's ticks (also while paused). Services that deliver callbacks between ticks
    /// (the ad network) register here. Returns a key for removeFrameService.
    static std::uint64_t addFrameService(std::function<void()> service);
    static void removeFrameService(std::uint64_t key);

private:
    void runTick();
    void pumpEvents();
    void toggleFullscreen();
    void dispatchContacts();
    void dispatchPointerClicks();
    void render();
    void applySceneLoad();
    void afterTickLoad();
    void beginFadeOut();
    void advanceFade(double realSeconds);
    bool ticksHeld() const { return clockHeld() || fadingOut(); }

    EngineConfig config_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Renderer> renderer_;
    FrameClock clock_;
    ContactGrid contacts_;
    std::vector<TriggerCircle> circles_;
    ObjectId pressedCollider_;
    double accumulator_ = 0; // real seconds × scale not yet turned into ticks
    double stall_ = 0;
    std::uint64_t sceneLoads_ = 0;
    std::uint64_t sceneStream_ = 0;
    std::optional<LoadStart> nextLoad_;
    bool focused_ = true;
    bool touching_ = false;         // a finger is the pointer
    std::int64_t activeFinger_ = 0; // which one
    bool backlogLogged_ = false;
    bool quit_ = false;
    bool started_ = false;
    std::vector<std::uint64_t> clockHolds_;
    std::uint64_t nextClockHold_ = 1;
    struct Fade {
        enum class Phase { None, Out, Covered, In }; // Covered: one frame at full cover, the load at the next
        Phase phase = Phase::None;
        double seconds = 0; // spent in the phase
    } fade_;
    static inline std::map<std::uint64_t, std::function<void()>> frameServices_;
    static inline std::uint64_t nextFrameService_ = 1;
};

} // namespace engine
