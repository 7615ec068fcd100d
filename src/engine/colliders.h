#pragma once

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math.h"

#include <cstdint>
#include <optional>

namespace engine {

class GameObject;

struct RaycastHit {
    Vec3 point;
    GameObject* object = nullptr;
};

/// A surface that pointer rays can hit: an axis-aligned rectangle in the object's plane, centred on it and sized
/// in its local units.
class Collider : public Component {
public:
    Collider() { receivesUpdates_ = false; }
    Vec2 size{1, 1};
    Vec2 offset;
    /// The point where `ray` meets this collider's plane, if it lies inside the rectangle.
    std::optional<Vec3> intersect(const Ray& ray) const;
};

/// A circle that reports the start of every overlap with another trigger to both objects (onTriggerEnter).
class CircleTrigger : public Component {
public:
    CircleTrigger() { receivesUpdates_ = false; }
    float radius = 0.5f;     ///< in local units; scaled by the object's world x scale
    std::uint32_t group = 0; ///< triggers of one nonzero group never report contacts with each other
    float worldRadius() const;
};

/// The nearest collider hit by `ray`, over every active collider of the current scene.
std::optional<RaycastHit> raycast(const Ray& ray);

} // namespace engine
