/*
 * Lays out the screen's interface elements in pixels, draws them and hands them pointer events.
 * Drawing and hit testing both go through UiElement::screenRect, so an element is pressed where it
 * is drawn; the rectangle is worked out anew on each call, and a resize needs no notification. For
 * a press or release, dispatchUiPointer first asks pressDistance for a near miss beside a small
 * button, and otherwise offers the event down the sorted list through handlePointer, which calls
 * takePointer. Button keeps pressed_ between events, since a click needs a press and then a
 * release.
 */
#include "engine/ui.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace engine {

namespace {

void drawRect(Renderer& renderer, const UiRect::Pixels& p, Color color, const Texture* texture, Vec2 uv0 = {0, 0},
              Vec2 uv1 = {1, 1}) {
    if (texture == nullptr) {
        // Plain panels and bars cover large parts of the screen: filled as rectangles, not triangles.
        renderer.fillRect({p.left, p.top}, {p.right - p.left, p.bottom - p.top}, color);
        return;
    }
    // Two triangles sharing the diagonal from top left to bottom right, with those two corners
    // repeated. uv0 belongs to the top left corner and uv1 to the bottom right, as y grows
    // downwards on the screen.
    std::array<Vertex, 6> v = {
        Vertex{{p.left, p.top}, {uv0.x, uv0.y}, color},     Vertex{{p.right, p.top}, {uv1.x, uv0.y}, color},
        Vertex{{p.right, p.bottom}, {uv1.x, uv1.y}, color}, Vertex{{p.left, p.top}, {uv0.x, uv0.y}, color},
        Vertex{{p.right, p.bottom}, {uv1.x, uv1.y}, color}, Vertex{{p.left, p.bottom}, {uv0.x, uv1.y}, color}};
    renderer.drawTriangles(v, texture);
}

} // namespace

UiRect::Pixels UiRect::resolve(const Pixels& parent) const {
    const float w = parent.right - parent.left;
    const float h = parent.bottom - parent.top;
    // Where both anchors are equal, the parent's size only moves the rectangle; where they differ,
    // it also stretches it.
    return {parent.left + anchorMin.x * w + offsetMin.x, parent.top + anchorMin.y * h + offsetMin.y,
            parent.left + anchorMax.x * w + offsetMax.x, parent.top + anchorMax.y * h + offsetMax.y};
}

UiRect::Pixels UiRect::resolve(int screenWidth, int screenHeight) const {
    return resolve(Pixels{0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight)});
}

// Equal anchors leave the size to the offsets alone. Anchor (1, 0), offset (-60, 30) and size
// (100, 40) give offsets (-110, 10) and (-10, 50), so on an 800 × 600 screen the rectangle runs
// from (690, 10) to (790, 50).
UiRect UiRect::at(Vec2 anchor, Vec2 offset, Vec2 size) {
    UiRect r;
    r.anchorMin = anchor;
    r.anchorMax = anchor;
    r.offsetMin = {offset.x - size.x * 0.5f, offset.y - size.y * 0.5f};
    r.offsetMax = {offset.x + size.x * 0.5f, offset.y + size.y * 0.5f};
    return r;
}

UiRect UiRect::stretch(Vec2 anchorMin, Vec2 anchorMax) {
    UiRect r;
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.offsetMin = {0, 0};
    r.offsetMax = {0, 0};
    return r;
}

// Recurses through the nearest ancestor that has an element until none is left, then uses the
// screen. Objects in between without an element are skipped, and the transforms' positions,
// rotations and scales play no part.
UiRect::Pixels UiElement::screenRect(int screenWidth, int screenHeight) const {
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        if (const auto* parent = t->gameObject().getComponent<UiElement>()) {
            return rect.resolve(parent->screenRect(screenWidth, screenHeight));
        }
    }
    return rect.resolve(screenWidth, screenHeight);
}

bool UiElement::handlePointer(const PointerEvent& event, int screenW, int screenH) {
    // takePointer must come first: with modal tested before it, a modal element would swallow the
    // event without acting on it.
    return takePointer(event, screenW, screenH) || modal;
}

namespace {

UiRect::Pixels fitAspect(UiRect::Pixels p, const Texture* texture) {
    // Without a usable height on either side the divisions below have no meaning, so the rectangle
    // stays as given.
    if (!texture || texture->height() <= 0 || p.bottom <= p.top) {
        return p;
    }
    float aspect = static_cast<float>(texture->width()) / static_cast<float>(texture->height());
    float w = p.right - p.left;
    float h = p.bottom - p.top;
    Vec2 c = p.center();
    // Only the side that is too long shrinks: a square texture in a 200 × 100 rectangle becomes
    // 100 × 100 about the same centre.
    if (w / h > aspect) {
        w = h * aspect;
    } else {
        h = w / aspect;
    }
    return {c.x - w * 0.5f, c.y - h * 0.5f, c.x + w * 0.5f, c.y + h * 0.5f};
}

/// Runs of a text in small capitals: lower-case ASCII letters become capitals drawn smaller.
struct Run {
    std::string text;
    bool small;
};
constexpr float kSmallCapsScale = 0.78f;

// Splits the text wherever the drawn size changes: "Red Army" gives "R", "ED" small, " A" and
// "RMY" small. Bytes outside a..z pass unchanged into full-size runs, so a multi-byte UTF-8
// character is never split.
std::vector<Run> runsOf(const std::string& text, bool smallCaps) {
    if (!smallCaps) {
        return {{text, false}};
    }
    std::vector<Run> runs;
    for (char ch : text) {
        const bool lower = ch >= 'a' && ch <= 'z';
        const char shown = lower ? static_cast<char>(ch - 'a' + 'A') : ch;
        if (runs.empty() || runs.back().small != lower) {
            runs.push_back({std::string(1, shown), lower});
        } else {
            runs.back().text.push_back(shown);
        }
    }
    return runs;
}

} // namespace

void SpriteImage::render(Renderer& renderer, const Camera& camera) {
    auto p = screenRect(camera.viewportWidth(), camera.viewportHeight());
    if (preserveAspect) {
        p = fitAspect(p, sprite.texture.get());
    }
    drawRect(renderer, p, color, sprite.texture.get(), sprite.uvMin, sprite.uvMax);
}

void TextureImage::render(Renderer& renderer, const Camera& camera) {
    auto p = screenRect(camera.viewportWidth(), camera.viewportHeight());
    if (preserveAspect) {
        p = fitAspect(p, texture.get());
    }
    // The reduced texture is asked for with the size after fitting, which is the size really
    // drawn.
    drawRect(renderer, p, color, texture ? &texture->reducedFor(p.right - p.left, p.bottom - p.top) : nullptr);
}

void Text::render(Renderer& renderer, const Camera& camera) {
    if (text.empty()) {
        return;
    }
    const auto p = screenRect(camera.viewportWidth(), camera.viewportHeight());
    const bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndSmallCaps;
    const bool smallCaps = fontStyle == FontStyle::SmallCaps || fontStyle == FontStyle::BoldAndSmallCaps;
    const std::vector<Run> runs = runsOf(text, smallCaps);
    // Measures each run at the size it will be drawn, so that fitting and alignment agree with the
    // drawing loop below.
    auto widthAt = [&](float size) {
        float w = 0;
        for (const Run& r : runs) {
            w += renderer.measureText(r.text, r.small ? size * kSmallCapsScale : size, bold).x;
        }
        return w;
    };
    // A text shrinks to fit its rectangle, but not below what a person can read on this screen.
    const float readable = Screen::pixels(Screen::kMinLabelPoints);
    float size = std::max(fontSize, readable);
    const float measured = widthAt(size);
    const float width = p.right - p.left;
    if (measured > width && measured > 0) {
        // Scales in proportion: 150 pixels of text at size 24 in a width of 100 gives 16, unless
        // the readable minimum is larger.
        size = std::max(size * width / measured, readable);
    }
    const Vec2 c = p.center();
    if (runs.size() == 1 && !runs[0].small) {
        Vec2 at = align == TextAlign::Left ? Vec2{p.left, c.y} : align == TextAlign::Right ? Vec2{p.right, c.y} : c;
        renderer.drawText(runs[0].text, at, size, color, align, bold);
        return;
    }
    // Measured again because the size may have shrunk. Several runs cannot be aligned by the
    // renderer one by one, so the line's left end is found here and each run is drawn left-aligned
    // from x.
    const float total = widthAt(size);
    float x = align == TextAlign::Left ? p.left : align == TextAlign::Right ? p.right - total : c.x - total * 0.5f;
    for (const Run& r : runs) {
        const float runSize = r.small ? size * kSmallCapsScale : size;
        // Small capitals share the capitals' baseline: shift them down by half the height they lose.
        const float y = c.y + (r.small ? (size - runSize) * 0.35f : 0);
        renderer.drawText(r.text, {x, y}, runSize, color, TextAlign::Left, bold);
        x += renderer.measureText(r.text, runSize, bold).x;
    }
}

void Button::render(Renderer& renderer, const Camera& camera) {
    Color c = pressed_ ? color * pressedColor : color;
    if (!interactable) {
        c = c * Color{0.6f, 0.6f, 0.6f, 1};
    }
    drawRect(renderer, screenRect(camera.viewportWidth(), camera.viewportHeight()), c, sprite.texture.get(),
             sprite.uvMin, sprite.uvMax);
}

float Button::pressDistance(Vec2 p, int screenW, int screenH) const {
    const UiRect::Pixels r = screenRect(screenW, screenH);
    if (r.contains(p)) {
        return 0;
    }
    // The target grows evenly around the drawn rectangle to the size of a fingertip.
    const float target = Screen::pixels(Screen::kMinTouchTargetPoints);
    // Half of the missing size goes on each side: a 30 pixel wide button with a 44 pixel target
    // grows by 7 left and right, so a press 5 pixels beside it returns 5 and one 8 pixels away
    // returns -1. A side already large enough does not grow.
    const float growX = std::max(0.0f, (target - (r.right - r.left)) * 0.5f);
    const float growY = std::max(0.0f, (target - (r.bottom - r.top)) * 0.5f);
    const UiRect::Pixels grown{r.left - growX, r.top - growY, r.right + growX, r.bottom + growY};
    if (!grown.contains(p)) {
        return -1;
    }
    const float dx = std::max({r.left - p.x, 0.0f, p.x - r.right});
    const float dy = std::max({r.top - p.y, 0.0f, p.y - r.bottom});
    return std::hypot(dx, dy);
}

bool Button::takePointer(const PointerEvent& event, int screenW, int screenH) {
    bool inside = screenRect(screenW, screenH).contains(event.position);
    switch (event.type) {
    case PointerEvent::Type::Down:
        pressed_ = inside && interactable;
        // A disabled button still takes a press inside it, so the press does not fall through to
        // what lies beneath.
        return inside;
    case PointerEvent::Type::Up: {
        bool click = pressed_ && inside && interactable;
        pressed_ = false;
        if (click && onAnyClick && screenW > 0) {
            // Called through a copy, so a handler that replaces onAnyClick does not destroy the
            // function being run.
            auto feedback = onAnyClick;
            feedback(screenRect(screenW, screenH).center().x / static_cast<float>(screenW));
        }
        if (click && onClick) {
            auto callback = onClick; // the callback may destroy this button
            callback();
        }
        // Reads a local only, since the button may be gone after its callback.
        return inside;
    }
    case PointerEvent::Type::Move:
        return false;
    }
    return false;
}

void dispatchUiPointer(std::vector<PointerEvent>& events, int screenWidth, int screenHeight) {
    if (events.empty()) {
        return;
    }
    const std::vector<UiElement*>& all = Scene::current().uiElements();
    // A list of its own, so elements that a click creates do not disturb the loops; they get no
    // events from this batch.
    std::vector<UiElement*> elements;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->activeAndEnabled()) {
            elements.push_back(*it);
        }
    }
    // The list is in creation order; reversed and stably sorted by layer it is topmost first.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const UiElement* a, const UiElement* b) { return a->sortingLayer() > b->sortingLayer(); });
    for (PointerEvent& event : events) {
        if (event.type != PointerEvent::Type::Move) {
            // A press just beside a small button: the nearest button whose fingertip target holds it takes it, as if
            // it fell on that button's nearest edge, unless an element above the topmost modal one holds it outright.
            UiElement* nearest = nullptr;
            float nearestDistance = 0;
            for (UiElement* ui : elements) {
                if (!ui->activeAndEnabled()) {
                    continue;
                }
                const float d = ui->pressDistance(event.position, screenWidth, screenHeight);
                // An outright hit cancels any near miss found higher up, and the ordinary pass
                // below delivers it. Elements that keep the default pressDistance return -1 and do
                // not count here.
                if (d == 0) {
                    nearest = nullptr;
                    break;
                }
                // The strict comparison leaves a tie with the upper element.
                if (d > 0 && (!nearest || d < nearestDistance)) {
                    nearest = ui;
                    nearestDistance = d;
                }
                // Tested after the modal element's own distance, so a modal button can still win,
                // but nothing beneath it can.
                if (ui->modal) {
                    break;
                }
            }
            if (nearest) {
                const UiRect::Pixels r = nearest->screenRect(screenWidth, screenHeight);
                // The move to the edge is made on a copy, so the event keeps its true position.
                // UiRect::Pixels::contains includes the edges, so the button sees a press inside
                // it: with x from 100 to 130, a press at 135 arrives at 130.
                PointerEvent onEdge = event;
                onEdge.position = {std::clamp(event.position.x, r.left, r.right),
                                   std::clamp(event.position.y, r.top, r.bottom)};
                nearest->handlePointer(onEdge, screenWidth, screenHeight);
                event.overUi = true;
                continue;
            }
        }
        for (UiElement* ui : elements) {
            // An element destroyed by an earlier event's click stays listed until the sweep; it takes nothing more.
            if (!ui->activeAndEnabled()) {
                continue;
            }
            if (ui->handlePointer(event, screenWidth, screenHeight)) {
                event.overUi = true;
                break;
            }
        }
    }
}

} // namespace engine
