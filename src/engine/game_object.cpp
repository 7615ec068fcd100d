#include "engine/game_object.h"

#include "engine/scene.h"

namespace engine {

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        if (!t->gameObject().active_) {
            return false;
        }
    }
    return true;
}

void GameObject::attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    Scene::current().registerComponent(raw);
}

} // namespace engine
