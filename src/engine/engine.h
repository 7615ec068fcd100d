#pragma once

#include "engine/contact_grid.h"
#include "engine/scene.h"
#include "engine/time.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class Renderer;

struct EngineConfig {
    bool headless = true; ///< no window; an off-screen software renderer (or none, with render = false)
    bool render = true;
    double fixedDt = 0; ///< > 0: every frame advances game time by exactly this many seconds
    int width = 1280;
    int height = 720;
    std::string title = "Flagfall";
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
    static void clearRegistry();

private:
    friend class Engine;
    static inline std::map<std::string, Builder> builders_;
    static inline std::string active_;
    static inline std::string pending_;
};

/// The game loop. One frame, in this fixed order:
/// input events → creation handlers of new components → early updates (map pointer events) → repeating calls due
/// → update() in creation order → trigger contacts → routines for "next frame" and due delays → render → routines
/// for "end of frame" (the picture exists) → present → destroy sweep → pending scene load.
class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& get();
    static bool exists();

    /// Runs one frame; false once the user closed the window or quit() was called.
    bool frame();
    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    Scene& scene() { return *scene_; }
    Renderer* renderer() { return renderer_.get(); }
    const EngineConfig& config() const { return config_; }
    Color clearColor{0.07f, 0.11f, 0.18f, 1};
    /// Writes the current picture (call at end of frame). False with a log line when there is no picture.
    bool capture(const std::string& path);
    /// Takes a renderer made elsewhere (window or headless) in place of the configured one.
    void setRenderer(std::unique_ptr<Renderer> renderer);
    /// Runs every frame right after the end-of-frame routines, while the picture exists.
    std::function<void()> endOfFrameHook;

private:
    void pumpEvents();
    void dispatchContacts();
    void dispatchPointerClicks();
    void render();
    void applySceneLoad();

    EngineConfig config_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Renderer> renderer_;
    FrameClock clock_;
    ContactGrid contacts_;
    std::vector<TriggerCircle> circles_;
    ObjectId pressedCollider_;
    bool quit_ = false;
    bool started_ = false;
};

} // namespace engine
