#pragma once

#include "engine/math.h"

#include <vector>

namespace engine {

class GameObject;

/// 2D affine placement in the map plane plus a z offset: world = parent * T * R(z) * S.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1; // column 0 = (a, b), column 1 = (c, d)
    float tx = 0, ty = 0, tz = 0;
    float sz = 1;

    Vec3 apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, sz * p.z + tz}; }
    Vec3 applyVector(Vec3 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y, sz * v.z}; }
    Affine operator*(const Affine& o) const;
    Affine inverse() const;
};

/// Position, rotation about z (degrees) and scale of an object relative to its parent, and the hierarchy.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vec3 localPosition;
    float localRotation = 0; // degrees about z, counter-clockwise
    Vec3 localScale{1, 1, 1};

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    Transform* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    std::size_t childCount() const { return children_.size(); }

    /// Moves this object under `parent` (nullptr: the root). With `keepWorld` the world placement stays as it was;
    /// under a non-uniformly scaled and rotated parent the shear that cannot be expressed is dropped.
    void setParent(Transform* parent, bool keepWorld = true);

    Affine localMatrix() const;
    Affine worldMatrix() const;

    Vec3 position() const;        ///< world position
    void setPosition(Vec3 world); ///< keeps the parent, changes localPosition
    float rotation() const;       ///< world rotation about z, degrees
    void setRotation(float worldDegrees);
    Vec3 lossyScale() const; ///< world scale, shear dropped

    Vec3 transformPoint(Vec3 local) const { return worldMatrix().apply(local); }
    Vec3 inverseTransformPoint(Vec3 world) const { return worldMatrix().inverse().apply(world); }

private:
    friend class Scene;
    void detach();

    GameObject& owner_;
    // sin/cos of the last rotation seen: most objects turn rarely, and every placement needs them.
    mutable float trigFor_ = 0;
    mutable float cos_ = 1;
    mutable float sin_ = 0;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

} // namespace engine
