/*
 * Composes and undoes placements along the parent chain. Only local position, rotation and scale
 * are stored; world values are rebuilt on each request by multiplying local matrices up to the
 * root, so moving a parent needs no update of its children. World setters go the other way,
 * through the parent's inverse or its rotation. Re-parenting keeps parent_ and children_ in step
 * and can turn the old world placement into new local values.
 */
#include "engine/transform.h"

#include "engine/check.h"
#include "engine/game_object.h"

#include <algorithm>
#include <numbers>

namespace engine {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
} // namespace

// The result applies o first and then this one, so a parent goes on the left. With a = 2, c = 0
// and tx = 10 here, o.tx = 3 becomes 2 * 3 + 10 = 16.
Affine Affine::operator*(const Affine& o) const {
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    r.sz = sz * o.sz;
    r.tz = sz * o.tz + tz;
    return r;
}

Affine Affine::inverse() const {
    float det = a * d - b * c;
    Affine r;
    if (det == 0 || sz == 0) {
        return r; // degenerate: a zero scale cannot be undone; identity is the least surprising answer
    }
    float inv = 1.0f / det;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // Needs r.a to r.d filled in first: the translation is undone by sending it, negated, through
    // the inverted linear part.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    r.sz = 1.0f / sz;
    r.tz = -tz / sz;
    return r;
}

Affine Transform::localMatrix() const {
    // The initial cache (0 degrees, cosine 1, sine 0) is already consistent, so an object that
    // stays unrotated skips the trigonometry.
    if (localRotation != trigFor_) {
        float rad = localRotation * kDegToRad;
        cos_ = std::cos(rad);
        sin_ = std::sin(rad);
        trigFor_ = localRotation;
    }
    float cs = cos_;
    float sn = sin_;
    Affine m;
    m.a = cs * localScale.x;
    m.b = sn * localScale.x;
    m.c = -sn * localScale.y;
    m.d = cs * localScale.y;
    m.tx = localPosition.x;
    m.ty = localPosition.y;
    m.tz = localPosition.z;
    m.sz = localScale.z;
    return m;
}

Affine Transform::worldMatrix() const {
    Affine m = localMatrix();
    for (const Transform* p = parent_; p; p = p->parent_) {
        m = p->localMatrix() * m;
    }
    return m;
}

Vec3 Transform::position() const {
    if (!parent_) {
        return localPosition;
    }
    return parent_->worldMatrix().apply(localPosition);
}

void Transform::setPosition(Vec3 world) {
    localPosition = parent_ ? parent_->worldMatrix().inverse().apply(world) : world;
}

float Transform::rotation() const {
    Affine m = worldMatrix();
    return std::atan2(m.b, m.a) * kRadToDeg;
}

void Transform::setRotation(float worldDegrees) {
    localRotation = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
}

Vec3 Transform::lossyScale() const {
    Affine m = worldMatrix();
    float sx = std::sqrt(m.a * m.a + m.b * m.b);
    // Dividing the determinant by the x length keeps its sign, so mirroring shows up in y: a local
    // scale of (-1, 1) reads back as (1, -1).
    float sy = sx == 0 ? 0 : (m.a * m.d - m.b * m.c) / sx;
    return {sx, sy, m.sz};
}

void Transform::detach() {
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
    }
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    for (Transform* p = parent; p; p = p->parent_) {
        if (p == this) {
            ENGINE_CHECK(p != this, "re-parenting that would make a cycle");
            return; // would make a cycle
        }
    }
    // Taken before detach, because afterwards the old parent's share of the placement is lost.
    Affine world = worldMatrix();
    detach();
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
    }
    owner_.refreshHierarchyActive();
    if (!keepWorld) {
        return;
    }
    // A parent with zero scale yields the identity as its inverse, so the world values then become
    // the local ones unchanged.
    Affine local = parent_ ? parent_->worldMatrix().inverse() * world : world;
    // Decompose into translation, rotation and scale (T * R * S); any shear is dropped.
    float sx = std::sqrt(local.a * local.a + local.b * local.b);
    float sy = sx == 0 ? 0 : (local.a * local.d - local.b * local.c) / sx;
    localPosition = {local.tx, local.ty, local.tz};
    localRotation = std::atan2(local.b, local.a) * kRadToDeg;
    localScale = {sx, sy, local.sz};
}

} // namespace engine
