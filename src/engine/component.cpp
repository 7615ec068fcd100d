/*
 * Gives components repeating calls, which are registered with the current scene, and routines,
 * which the component holds through its own owner object.
 */
#include "engine/component.h"

#include "engine/game_object.h"
#include "engine/scene_access.h"
#include "engine/time.h"

namespace engine {

Component::~Component() {
    if (routines_) {
        // Ended explicitly because the owner is shared and could outlive this component.
        routines_->destroyAll();
    }
}

Transform& Component::transform() const {
    return object_->transform();
}

void Component::invokeRepeating(const std::string& name, std::function<void()> fn, float firstDelay, float period) {
    // The delay becomes an absolute due time: 1.5 s requested at time 10 is due at 11.5.
    internal::SceneAccess::addRepeatingCall(
        Scene::current(),
        {this, name, std::move(fn), Time::timePrecise() + static_cast<double>(firstDelay), period, 0});
}

void Component::cancelInvoke(const std::string& name) {
    internal::SceneAccess::cancelRepeatingCalls(Scene::current(), this, &name);
}

void Component::cancelInvoke() {
    // A null name stands for all of this component's calls.
    internal::SceneAccess::cancelRepeatingCalls(Scene::current(), this, nullptr);
}

bool Component::isInvoking(const std::string& name) const {
    return internal::SceneAccess::hasRepeatingCall(Scene::current(), this, name);
}

void Component::startRoutine(Routine routine) {
    // Created on first use, so components without routines carry only an empty pointer.
    if (!routines_) {
        routines_ = std::make_shared<RoutineOwner>();
    }
    routines_->start(std::move(routine), routines_);
}

void Component::stopAllRoutines() {
    if (routines_) {
        routines_->destroyAll();
    }
}

} // namespace engine
