#pragma once

#include "engine/math.h"

namespace engine {

struct Ray {
    Vec3 origin;
    Vec3 direction;
};

/// Orthographic camera looking down the z axis at the map plane. Screen pixels have their origin at the top left,
/// y down; world y is up.
class Camera {
public:
    Vec2 center;            ///< world point at the middle of the screen
    float viewHeight = 100; ///< world units visible from the bottom to the top of the screen

    void setViewport(int width, int height) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
    }
    int viewportWidth() const { return width_; }
    int viewportHeight() const { return height_; }
    float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
    float viewWidth() const { return viewHeight * aspect(); }
    /// Screen pixels per world unit.
    float pixelsPerUnit() const { return static_cast<float>(height_) / viewHeight; }

    Vec2 worldToScreen(Vec3 world) const {
        float s = pixelsPerUnit();
        return {(world.x - center.x) * s + static_cast<float>(width_) * 0.5f,
                (center.y - world.y) * s + static_cast<float>(height_) * 0.5f};
    }
    Vec3 screenToWorld(Vec2 screen) const {
        float s = pixelsPerUnit();
        return {(screen.x - static_cast<float>(width_) * 0.5f) / s + center.x,
                center.y - (screen.y - static_cast<float>(height_) * 0.5f) / s, 0};
    }
    /// A ray from in front of the map straight into it through a screen point.
    Ray screenPointToRay(Vec2 screen) const {
        Vec3 p = screenToWorld(screen);
        return {{p.x, p.y, -100.0f}, {0, 0, 1}};
    }

private:
    int width_ = 1280;
    int height_ = 720;
};

} // namespace engine
