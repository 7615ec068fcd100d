/*
 * Fills a scene with one sample each of the engine's drawable things, some placed in world
 * coordinates and some by screen rectangles. Registration hands the builder to the scene manager;
 * the builder then works on whatever scene is current when it runs, so it must be called with a
 * scene in place.
 */
#include "app/demo_scene.h"

#include "engine/engine.h"
#include "engine/line_renderer.h"
#include "engine/log.h"
#include "engine/pixel_index.h"
#include "engine/sprite_renderer.h"
#include "engine/text_mesh.h"
#include "engine/texture.h"
#include "engine/ui.h"

namespace app {

namespace {

// Squares are 8 pixels wide, and the parity of column plus row picks the colour: pixel (0, 0) sums
// to 0 and is dark, (8, 0) sums to 1 and is light, (8, 8) sums to 2 and is dark again.
std::shared_ptr<engine::Texture> checker() {
    constexpr int kSize = 64;
    std::vector<std::uint32_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            pixels[engine::pixelIndex(x, y, kSize)] = dark ? engine::Texture::pack(engine::Color::bytes(40, 60, 160))
                                                           : engine::Texture::pack(engine::Color::bytes(240, 200, 40));
        }
    }
    return engine::Texture::fromPixels(kSize, kSize, std::move(pixels));
}

void buildDemo() {
    using namespace engine;
    Scene& s = Scene::current();
    s.camera().center = {0, 0};
    s.camera().viewHeight = 10;

    GameObject& disc = s.create("disc");
    disc.transform().localPosition = {-4, 1, 0};
    disc.transform().localScale = {2, 2, 1};
    auto& sprite = disc.addComponent<SpriteRenderer>();
    sprite.sprite = shapes::disc();
    sprite.color = Color{0.2f, 0.45f, 0.95f, 1};

    GameObject& label = s.create("label", &disc.transform());
    auto& text = label.addComponent<TextMesh>();
    text.text = "25";
    text.size = 0.25f;

    GameObject& line = s.create("line");
    auto& l = line.addComponent<LineRenderer>();
    // Starts at the disc's own position, so moving the disc means changing this point too.
    l.setPosition(0, {-4, 1, 0});
    l.setPosition(1, {3, -2, 0});
    l.startWidth = 0.5f;
    l.endWidth = 0.1f;
    l.color = Color{0.95f, 0.3f, 0.25f, 0.9f};

    GameObject& quad = s.create("quad");
    auto& image = quad.addComponent<TextureImage>();
    image.texture = checker();
    image.rect = UiRect::at({1, 0}, {-110, 110}, {160, 160});

    GameObject& button = s.create("button");
    auto& b = button.addComponent<Button>();
    b.rect = UiRect::at({0.5f, 1}, {0, -60}, {220, 64});
    b.color = Color{0.15f, 0.6f, 0.3f, 1};
    b.onClick = [] { log::info("demo button pressed"); };
    auto& caption = button.addComponent<Text>();
    // Takes over the button's rectangle, which therefore has to be set before this line.
    caption.rect = b.rect;
    caption.text = "Start";
    caption.fontSize = 30;
}

} // namespace

void registerDemoScene() {
    engine::SceneManager::registerScene("Demo", buildDemo);
}

} // namespace app
