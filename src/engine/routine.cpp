/*
 * Keeps a component's coroutines alive and advances them: start takes the handle over and runs to
 * the first wait, await_suspend queues it with the current scene, and resume continues it only
 * while its owner still lists it.
 */
#include "engine/routine.h"

#include "engine/scene_access.h"
#include "engine/time.h"

#include <algorithm>

namespace engine {

RoutineOwner::~RoutineOwner() {
    destroyAll();
}

void RoutineOwner::start(Routine routine, std::shared_ptr<RoutineOwner> self) {
    auto h = routine.release();
    if (!h) {
        return;
    }
    // Must precede the first resume, since the scheduler copies this owner when the routine waits.
    h.promise().owner = self;
    live_.push_back(h);
    resume(h);
}

void RoutineOwner::destroyAll() {
    // Emptied first, so a resume triggered by a frame's destructors finds no handle listed.
    auto live = std::move(live_);
    live_.clear();
    for (auto h : live) {
        h.destroy();
    }
}

void RoutineOwner::resume(std::coroutine_handle<Routine::promise_type> h) {
    if (std::find(live_.begin(), live_.end(), h) == live_.end()) {
        return; // destroyed with its component meanwhile
    }
    h.resume();
    if (h.done()) {
        std::erase(live_, h);
        h.destroy();
    }
}

void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    internal::SceneAccess::scheduleRoutine(Scene::current(), h, wake, Time::timePrecise() + delay);
}

} // namespace engine
