#include "engine/ui.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/texture.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

void drawRect(Renderer& renderer, const UiRect::Pixels& p, Color color, const Texture* texture, Vec2 uv0 = {0, 0},
              Vec2 uv1 = {1, 1}) {
    std::array<Vertex, 6> v = {
        Vertex{{p.left, p.top}, {uv0.x, uv0.y}, color},     Vertex{{p.right, p.top}, {uv1.x, uv0.y}, color},
        Vertex{{p.right, p.bottom}, {uv1.x, uv1.y}, color}, Vertex{{p.left, p.top}, {uv0.x, uv0.y}, color},
        Vertex{{p.right, p.bottom}, {uv1.x, uv1.y}, color}, Vertex{{p.left, p.bottom}, {uv0.x, uv1.y}, color}};
    renderer.drawTriangles(v, texture);
}

} // namespace

UiRect::Pixels UiRect::resolve(int screenWidth, int screenHeight) const {
    float w = static_cast<float>(screenWidth);
    float h = static_cast<float>(screenHeight);
    return {anchorMin.x * w + offsetMin.x, anchorMin.y * h + offsetMin.y, anchorMax.x * w + offsetMax.x,
            anchorMax.y * h + offsetMax.y};
}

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

void SpriteImage::render(Renderer& renderer, const Camera& camera) {
    auto p = rect.resolve(camera.viewportWidth(), camera.viewportHeight());
    if (preserveAspect && sprite.texture && sprite.texture->height() > 0) {
        float aspect = static_cast<float>(sprite.texture->width()) / static_cast<float>(sprite.texture->height());
        float w = p.right - p.left;
        float h = p.bottom - p.top;
        Vec2 c = p.center();
        if (w / h > aspect) {
            w = h * aspect;
        } else {
            h = w / aspect;
        }
        p = {c.x - w * 0.5f, c.y - h * 0.5f, c.x + w * 0.5f, c.y + h * 0.5f};
    }
    drawRect(renderer, p, color, sprite.texture.get(), sprite.uvMin, sprite.uvMax);
}

void TextureImage::render(Renderer& renderer, const Camera& camera) {
    drawRect(renderer, rect.resolve(camera.viewportWidth(), camera.viewportHeight()), color, texture.get());
}

void Text::render(Renderer& renderer, const Camera& camera) {
    if (text.empty()) {
        return;
    }
    auto p = rect.resolve(camera.viewportWidth(), camera.viewportHeight());
    float size = fontSize;
    Vec2 measured = renderer.measureText(text, size);
    float width = p.right - p.left;
    if (measured.x > width && measured.x > 0) {
        size *= width / measured.x;
    }
    Vec2 c = p.center();
    TextAlign a = align == 0 ? TextAlign::Left : align == 2 ? TextAlign::Right : TextAlign::Center;
    Vec2 at = align == 0 ? Vec2{p.left, c.y} : align == 2 ? Vec2{p.right, c.y} : c;
    renderer.drawText(text, at, size, color, a);
}

void Button::render(Renderer& renderer, const Camera& camera) {
    Color c = pressed_ ? color * pressedColor : color;
    if (!interactable) {
        c = c * Color{0.6f, 0.6f, 0.6f, 1};
    }
    drawRect(renderer, rect.resolve(camera.viewportWidth(), camera.viewportHeight()), c, sprite.texture.get(),
             sprite.uvMin, sprite.uvMax);
}

bool Button::handlePointer(const PointerEvent& event, int screenW, int screenH) {
    bool inside = rect.resolve(screenW, screenH).contains(event.position);
    switch (event.type) {
    case PointerEvent::Type::Down:
        pressed_ = inside && interactable;
        return inside;
    case PointerEvent::Type::Up: {
        bool click = pressed_ && inside && interactable;
        pressed_ = false;
        if (click && onClick) {
            auto callback = onClick; // the callback may destroy this button
            callback();
        }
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
    auto& layers = Scene::current().renderables();
    std::vector<UiElement*> elements;
    for (auto it = layers.rbegin(); it != layers.rend() && it->first >= layer::kUi; ++it) {
        for (auto e = it->second.rbegin(); e != it->second.rend(); ++e) {
            auto* ui = dynamic_cast<UiElement*>(*e);
            if (ui && ui->activeAndEnabled()) {
                elements.push_back(ui);
            }
        }
    }
    for (PointerEvent& event : events) {
        for (UiElement* ui : elements) {
            if (ui->handlePointer(event, screenWidth, screenHeight)) {
                event.overUi = true;
                break;
            }
        }
    }
}

} // namespace engine
