#pragma once

#include "engine/renderable.h"
#include "engine/sprite.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture;
struct PointerEvent;

/// A rectangle anchored to the screen: anchors are fractions of the screen (0,0 top left .. 1,1 bottom right),
/// offsets are pixels added to the anchored corners. The rectangle follows window resizes.
struct UiRect {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 offsetMin{-50, -20};
    Vec2 offsetMax{50, 20};

    /// Pixel rectangle (left, top, right, bottom) on a screen of the given size.
    struct Pixels {
        float left, top, right, bottom;
        bool contains(Vec2 p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
        Vec2 center() const { return {(left + right) * 0.5f, (top + bottom) * 0.5f}; }
    };
    Pixels resolve(int screenWidth, int screenHeight) const;
    /// Fixed-size rectangle of `size` pixels centred `offset` from an anchor point.
    static UiRect at(Vec2 anchor, Vec2 offset, Vec2 size);
    static UiRect stretch(Vec2 anchorMin = {0, 0}, Vec2 anchorMax = {1, 1});
};

/// Base of screen-space elements.
class UiElement : public Renderable {
public:
    explicit UiElement(int sortingLayer = layer::kUi) : Renderable(sortingLayer) {}
    UiRect rect;
    Color color;
    /// Elements that take pointer presses (buttons) get them before the world does.
    virtual bool handlePointer(const PointerEvent& /*event*/, int /*screenW*/, int /*screenH*/) { return false; }
};

/// A sprite image element.
class SpriteImage : public UiElement {
public:
    using UiElement::UiElement;
    Sprite sprite;
    bool preserveAspect = false;
    void render(Renderer& renderer, const Camera& camera) override;
};

/// A texture image element (a flag, a picture made at run time).
class TextureImage : public UiElement {
public:
    using UiElement::UiElement;
    std::shared_ptr<Texture> texture;
    void render(Renderer& renderer, const Camera& camera) override;
};

enum class TextAlign;

/// A text element; its height in pixels is `fontSize`, shrunk to fit the rectangle's width.
class Text : public UiElement {
public:
    explicit Text(int sortingLayer = layer::kUi + 5) : UiElement(sortingLayer) {}
    std::string text;
    float fontSize = 24;
    int align = 1; ///< 0 left, 1 centre, 2 right
    void render(Renderer& renderer, const Camera& camera) override;
};

/// A pressable rectangle: press and release inside it calls onClick. Mouse and touch alike.
class Button : public UiElement {
public:
    using UiElement::UiElement;
    std::function<void()> onClick;
    Sprite sprite;
    Color pressedColor{0.8f, 0.8f, 0.8f, 1};
    bool interactable = true;
    void render(Renderer& renderer, const Camera& camera) override;
    bool handlePointer(const PointerEvent& event, int screenW, int screenH) override;
    bool pressed() const { return pressed_; }

private:
    bool pressed_ = false;
};

/// Hands a displayed frame's pointer events to UI elements, topmost first; those taken are marked overUi. Runs once
/// per displayed frame, also while the game is paused.
void dispatchUiPointer(std::vector<PointerEvent>& events, int screenWidth, int screenHeight);

} // namespace engine
