#pragma once

#include "engine/renderable.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture;
struct PointerEvent;

/// A rectangle anchored to its parent: anchors are fractions of the parent rectangle (0,0 top left .. 1,1 bottom
/// right), offsets are pixels added to the anchored corners. The parent is the rectangle of the nearest ancestor
/// object that carries a UI element, else the screen; so a panel lays out its children and everything follows
/// window resizes.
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
    /// Pixel rectangle inside `parent`.
    Pixels resolve(const Pixels& parent) const;
    /// Pixel rectangle on a screen of the given size (the screen as parent).
    Pixels resolve(int screenWidth, int screenHeight) const;
    /// Fixed-size rectangle of `size` pixels centred `offset` from an anchor point.
    static UiRect at(Vec2 anchor, Vec2 offset, Vec2 size);
    static UiRect stretch(Vec2 anchorMin = {0, 0}, Vec2 anchorMax = {1, 1});
};

/// Base of screen-space elements. The scene keeps a list of them for the pointer dispatch.
class UiElement : public Renderable {
public:
    explicit UiElement(int sortingLayer = layer::kUi) : Renderable(sortingLayer) {}
    UiRect rect; ///< relative to the parent element's rectangle (see UiRect)
    Color color;
    /// A modal element takes every pointer event that reaches it, wherever it falls: nothing under it (buttons of
    /// lower layers, the map, colliders) sees a press, a release or a move while it is shown. Elements above it
    /// (its own buttons, on a higher layer or created later on the same one) still get theirs first.
    bool modal = false;

    /// This element's pixel rectangle on a screen of the given size, inside its parent element's rectangle.
    UiRect::Pixels screenRect(int screenWidth, int screenHeight) const;
    /// Elements that take pointer presses (buttons) get them before the world does. True when the event is taken.
    virtual bool handlePointer(const PointerEvent& event, int screenW, int screenH);
    /// How far outside this element's rectangle a press at `p` falls, for elements that take presses: 0 inside it,
    /// the distance to it when the press is outside but within the finger-sized target around it, negative when
    /// neither (and always for elements that take no presses).
    virtual float pressDistance(Vec2 /*p*/, int /*screenW*/, int /*screenH*/) const { return -1; }

protected:
    /// What a subclass does with an event inside or outside it; a modal element takes the event whatever this says.
    virtual bool takePointer(const PointerEvent& /*event*/, int /*screenW*/, int /*screenH*/) { return false; }
};

/// An element that only lays out its children (a panel without a background) and draws nothing.
class UiGroup : public UiElement {
public:
    using UiElement::UiElement;
    void render(Renderer& /*renderer*/, const Camera& /*camera*/) override {}
};

/// A sprite image element.
class SpriteImage : public UiElement {
public:
    using UiElement::UiElement;
    Sprite sprite;
    bool preserveAspect = false;
    void render(Renderer& renderer, const Camera& camera) override;
};

/// A texture image element (a flag, a picture made at run time); without a texture a plain rectangle in `color`.
class TextureImage : public UiElement {
public:
    using UiElement::UiElement;
    std::shared_ptr<Texture> texture;
    /// Shrinks the picture to its texture's aspect ratio inside the rectangle, centred.
    bool preserveAspect = false;
    void render(Renderer& renderer, const Camera& camera) override;
};

/// How a text is set: bold, small capitals (lower-case letters as smaller capitals), or both.
enum class FontStyle { Normal = 0, Bold = 1, SmallCaps = 2, BoldAndSmallCaps = 3 };

/// A text element; its height in pixels is `fontSize`, shrunk to fit the rectangle's width. It is never drawn
/// smaller than Screen::kMinLabelPoints: a smaller `fontSize` is raised to it, and a text too long for its
/// rectangle at that height spills over the rectangle's ends.
class Text : public UiElement {
public:
    explicit Text(int sortingLayer = layer::kUi + 5) : UiElement(sortingLayer) {}
    std::string text;
    float fontSize = 24;
    TextAlign align = TextAlign::Center;
    FontStyle fontStyle = FontStyle::Normal;
    void render(Renderer& renderer, const Camera& camera) override;
};

/// A pressable rectangle: press and release inside it calls onClick. Mouse and touch alike. A button drawn smaller
/// than Screen::kMinTouchTargetPoints also takes presses in the band around it up to that size (see
/// dispatchUiPointer for who wins when such bands overlap).
class Button : public UiElement {
public:
    using UiElement::UiElement;
    /// Runs on every click of any button, before the button's own callback, with where the button sits across the
    /// screen (0 left .. 1 right): the interface's click sound. May be empty.
    static inline std::function<void(float across)> onAnyClick;
    std::function<void()> onClick;
    Sprite sprite;
    Color pressedColor{0.8f, 0.8f, 0.8f, 1};
    bool interactable = true;
    void render(Renderer& renderer, const Camera& camera) override;
    bool pressed() const { return pressed_; }
    float pressDistance(Vec2 p, int screenW, int screenH) const override;

protected:
    bool takePointer(const PointerEvent& event, int screenW, int screenH) override;

private:
    bool pressed_ = false;
};

/// Hands a displayed frame's pointer events to the scene's UI elements, topmost first (higher layer, then the later
/// created); those taken are marked overUi. Runs once per displayed frame, also while the game is paused. A press or
/// release that no button above the topmost modal element holds goes to the button whose finger-sized target holds
/// it and whose rectangle is nearest, as if it fell on that button's nearest edge.
void dispatchUiPointer(std::vector<PointerEvent>& events, int screenWidth, int screenHeight);

} // namespace engine
