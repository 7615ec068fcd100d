/*
 * Keeps an object's effective active state cached by recursing down the transform tree, and hands
 * new components to their object and the scene.
 */
#include "engine/game_object.h"

#include "engine/scene.h"

namespace engine {

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    if (active_ != active) {
        active_ = active;
        refreshHierarchyActive();
    }
}

void GameObject::refreshHierarchyActive() {
    const Transform* parent = transform_.parent();
    // Reads the parent's cached flag, so a parent must be refreshed before its children.
    hierarchyActive_ = active_ && (!parent || parent->gameObject().hierarchyActive_);
    for (Transform* child : transform_.children()) {
        child->gameObject().refreshHierarchyActive();
    }
}

void GameObject::attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    Scene::current().registerComponent(raw);
}

} // namespace engine
