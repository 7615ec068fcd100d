#pragma once

#include "engine/ref.h"
#include "engine/routine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;

/// Behaviour attached to a scene object. The engine calls, on its one thread:
/// awake() once before the component's first update (objects made during a frame start on the next one),
/// update() every frame while the object is active, onTriggerEnter() when another trigger starts to overlap,
/// onPointerClick() when the pointer is pressed and released over the object's collider.
class Component {
public:
    virtual ~Component();
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void awake() {}
    virtual void update() {}
    /// Only for components that called Scene::requestEarlyUpdate: runs before the repeating calls of a frame.
    virtual void earlyUpdate() {}
    virtual void onTriggerEnter(GameObject& /*other*/) {}
    virtual void onPointerClick() {}
    virtual void onDestroy() {}

    GameObject& gameObject() const { return *object_; }
    /// Enabled, on an object that is active in the hierarchy and not destroyed: what every frame pass asks.
    bool activeAndEnabled() const;
    Transform& transform() const;
    bool enabled = true;

    /// Calls `fn` every `period` game seconds, the first time `firstDelay` seconds from now; registered under `name`.
    /// Repeating calls die with the component.
    void invokeRepeating(const std::string& name, std::function<void()> fn, float firstDelay, float period);
    /// Member-function form: invokeRepeating("increaseAmount", &Cell::increaseAmount, 1.0f, 0.6f).
    template <class T>
    void invokeRepeating(const std::string& name, void (T::*method)(), float firstDelay, float period) {
        T* self = static_cast<T*>(this);
        invokeRepeating(
            name, [self, method] { (self->*method)(); }, firstDelay, period);
    }
    void cancelInvoke(const std::string& name);
    void cancelInvoke();
    bool isInvoking(const std::string& name) const;

    /// Starts a routine owned by this component; it runs until its first suspension now and dies with the component.
    void startRoutine(Routine routine);
    void stopAllRoutines();

protected:
    /// Components that only draw or collide clear this, so the per-frame pass skips them.
    bool receivesUpdates_ = true;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* object_ = nullptr;
    std::uint64_t order_ = 0; // creation order
    bool awoken_ = false;
    std::shared_ptr<RoutineOwner> routines_;
};

} // namespace engine
