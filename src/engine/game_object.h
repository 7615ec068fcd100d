#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/transform.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A scene object: name, tag, active flag, a transform and components. Owned by the Scene; hold Ref<GameObject>.
class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    ObjectId id() const { return id_; }

    bool activeSelf() const { return active_; }
    /// Active itself and every parent active; kept up to date by setActive and re-parenting.
    bool activeInHierarchy() const { return hierarchyActive_; }
    void setActive(bool active);

    /// Marked by destroy(); still present (and updated) until the end of the frame.
    bool isDestroyed() const { return destroyed_; }
    /// Kept when another scene loads (with its children).
    bool persistent = false;

    template <class T, class... Args> T& addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }

    /// First component of type T on this object, or nullptr.
    template <class T> T* getComponent() const {
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T> void getComponents(std::vector<T*>& out) const {
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
    }

    /// First T on this object or its descendants, depth first in sibling order; inactive objects only on request.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        collect<T>(found, includeInactive, true, true);
        return found.empty() ? nullptr : found.front();
    }
    /// Every T on this object and its descendants, depth first in sibling order.
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        collect<T>(found, includeInactive, true, false);
        return found;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    GameObject() : transform_(*this) {}
    void attach(std::unique_ptr<Component> component);

    template <class T> bool collect(std::vector<T*>& out, bool includeInactive, bool self, bool firstOnly) const {
        if (!includeInactive && !(self ? activeInHierarchy() : active_)) {
            return false;
        }
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
                if (firstOnly) {
                    return true;
                }
            }
        }
        for (Transform* child : transform_.children()) {
            if (child->gameObject().collect<T>(out, includeInactive, false, firstOnly) && firstOnly) {
                return true;
            }
        }
        return false;
    }

    friend class Transform;
    void refreshHierarchyActive();

    // What every per-frame pass reads comes first, so it shares a cache line with the placement.
    ObjectId id_;
    bool active_ = true;
    bool hierarchyActive_ = true; // cache of active_ && the parent's activeInHierarchy()
    bool destroyed_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;

public:
    std::string name;
    std::string tag;
};

inline bool Component::activeAndEnabled() const {
    return enabled && !object_->isDestroyed() && object_->activeInHierarchy();
}

template <class T> Ref<T>::Ref(T* target) : target_(target) {
    if (target) {
        if constexpr (std::is_same_v<T, GameObject>) {
            id_ = target->id();
        } else {
            id_ = target->gameObject().id();
        }
    }
}

} // namespace engine
