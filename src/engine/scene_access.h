#pragma once

#include "engine/scene.h"

namespace engine::internal {

/// The engine's side of a Scene: its tick phases and what components and routines register with it. Only the
/// engine's own sources include this, and tests of the engine or the map kit that drive a scene without an Engine.
struct SceneAccess {
    using RepeatingCall = Scene::RepeatingCall;

    /// A tick runs these in this order; the scene refuses a sweep or an unload while `inTick` is set.
    static void beginTick(Scene& s) { s.inTick_ = true; }
    static void startPending(Scene& s) { s.startPending(); }
    static void runEarlyUpdates(Scene& s) { s.runEarlyUpdates(); }
    static void runDueRepeatingCalls(Scene& s) { s.runDueRepeatingCalls(); }
    static void runUpdates(Scene& s) { s.runUpdates(); }
    static void resumeRoutines(Scene& s, Wake phase) { s.resumeRoutines(phase); }
    static void endTick(Scene& s) { s.inTick_ = false; }

    static void addRepeatingCall(Scene& s, RepeatingCall call) { s.addRepeatingCall(std::move(call)); }
    static void cancelRepeatingCalls(Scene& s, Component* owner, const std::string* name) {
        s.cancelRepeatingCalls(owner, name);
    }
    static bool hasRepeatingCall(const Scene& s, const Component* owner, const std::string& name) {
        return s.hasRepeatingCall(owner, name);
    }
    static void scheduleRoutine(Scene& s, std::coroutine_handle<Routine::promise_type> h, Wake wake, double at) {
        s.scheduleRoutine(h, wake, at);
    }
};

} // namespace engine::internal
