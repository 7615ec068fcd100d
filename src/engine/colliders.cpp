/*
 * Finds where pointer rays meet rectangular colliders and picks the nearest hit in the current
 * scene.
 */
#include "engine/colliders.h"

#include "engine/game_object.h"
#include "engine/scene.h"

#include <cmath>

namespace engine {

std::optional<Vec3> Collider::intersect(const Ray& ray) const {
    const Transform& t = transform();
    Vec3 origin = t.position();
    // A ray parallel to the plane would divide by zero below.
    if (ray.direction.z == 0) {
        return std::nullopt;
    }
    float along = (origin.z - ray.origin.z) / ray.direction.z;
    if (along < 0) {
        return std::nullopt;
    }
    Vec3 hit = ray.origin + ray.direction * along;
    // Comparing in local space makes the object's scale apply to `size` and `offset`.
    Vec3 local = t.inverseTransformPoint(hit);
    if (std::abs(local.x - offset.x) > size.x * 0.5f || std::abs(local.y - offset.y) > size.y * 0.5f) {
        return std::nullopt;
    }
    return hit;
}

float CircleTrigger::worldRadius() const {
    return radius * std::abs(transform().lossyScale().x);
}

std::optional<RaycastHit> raycast(const Ray& ray) {
    std::optional<RaycastHit> best;
    float bestAlong = 0;
    for (Collider* c : Scene::current().colliders()) {
        if (!c->activeAndEnabled()) {
            continue;
        }
        if (auto hit = c->intersect(ray)) {
            // Distance along z, positive in the ray's direction: from z -100 to a hit at 0 it is
            // 100. On a tie the earlier collider stays.
            float along = (hit->z - ray.origin.z) * (ray.direction.z > 0 ? 1.0f : -1.0f);
            if (!best || along < bestAlong) {
                best = RaycastHit{*hit, &c->gameObject()};
                bestAlong = along;
            }
        }
    }
    return best;
}

} // namespace engine
