// The smallest touch targets and labels hold in points, so they are as large on a phone's dense screen as on a
// monitor.
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"
#include "engine/text_mesh.h"
#include "engine/ui.h"

#include <gtest/gtest.h>
#include <string>

using namespace engine;

namespace {

/// Sets the pixels per point for one test and puts 1 back after it.
struct PixelRatio {
    // The ratio is global to Screen, so it must go back to 1 even when a failed ASSERT leaves the
    // test early. Tests declare this before the Engine, so the engine is destroyed while its ratio
    // still holds.
    explicit PixelRatio(float ratio) { Screen::setPixelsPerPoint(ratio); }
    ~PixelRatio() { Screen::setPixelsPerPoint(1); }
};

PointerEvent at(PointerEvent::Type type, Vec2 p) {
    PointerEvent e;
    e.type = type;
    e.position = p;
    return e;
}

// Press and release are queued before the single frame, so that one frame handles the whole tap
// and Input::events() holds these two afterwards.
void tap(Engine& e, Vec2 p) {
    Input::push(at(PointerEvent::Type::Down, p));
    Input::push(at(PointerEvent::Type::Up, p));
    e.frame();
}

// Starts inside out, so the first painted pixel replaces all four edges. With nothing painted the
// sizes are negative: width() is -1 - 2^30 + 1. The edges are inclusive, hence the + 1.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

/// The box of every pixel that is not the clear colour, after one drawn frame.
Box paintedBox(Engine& e) {
    e.frame();
    Image image;
    std::string error;
    EXPECT_TRUE(e.renderer()->readPixels(image, error)) << error;
    Box box;
    // The corner pixel stands for the clear colour, so what a test draws must leave pixel (0, 0)
    // unpainted.
    const std::uint32_t clear = image.at(0, 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) != clear) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
            }
        }
    }
    return box;
}

EngineConfig drawn(int width, int height) {
    return EngineConfig{.headless = true, .render = true, .fixedDt = kTickSeconds, .width = width, .height = height};
}

} // namespace

TEST(ScreenPoints, APressBesideASmallButtonGoesToTheNearestFingertipTarget) {
    struct Case {
        const char* what;
        float ratio;
        Vec2 press;
        const char* clicked; // "a", "b", "strip" or ""
    };
    // a: 100..120 × 90..110, b: 170..190 × 90..110 (20 px each); strip: a wide button along the bottom, 0..400 ×
    // 140..200, under both. At 2 pixels per point a fingertip target is 96 px: a's reaches 62..158 × 52..148.
    const Case cases[] = {
        {"inside a", 2, {110, 100}, "a"},
        {"beside a", 2, {140, 100}, "a"},
        {"between, nearer b", 2, {150, 100}, "b"},
        {"beyond a's target", 2, {60, 100}, ""},
        {"within a's target but on the strip", 2, {110, 145}, "strip"},
        {"the same press at 1 pixel per point misses", 1, {140, 100}, ""},
        {"48 px targets at 1 pixel per point", 1, {130, 100}, "a"},
    };
    // The press at (150, 100) lies in both targets, as b's reaches 132..228, but is 20 px from b's
    // edge and 30 px from a's. At ratio 1 a's target is 48 px, 86..134, so 130 hits and 140
    // misses.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PixelRatio ratio(c.ratio);
        Engine e{EngineConfig{.headless = true, .render = false, .fixedDt = kTickSeconds, .width = 400, .height = 200}};
        std::string clicked;
        auto add = [&](const char* name, UiRect rect, int layer) {
            auto& button = Scene::current().create(name).addComponent<Button>(layer);
            button.rect = rect;
            // Names are appended, not assigned, so a second click would show up as "aa" and a
            // click on both buttons as "ab".
            button.onClick = [&clicked, name] { clicked += name; };
        };
        // The strip lies a layer below a and b, yet wins the press at (110, 145): a button that
        // contains the point goes before one that only reaches it with its enlarged target.
        add("strip", UiRect{{0, 0}, {1, 0}, {0, 140}, {0, 200}}, layer::kUi);
        add("a", UiRect{{0, 0}, {0, 0}, {100, 90}, {120, 110}}, layer::kUi + 1);
        add("b", UiRect{{0, 0}, {0, 0}, {170, 90}, {190, 110}}, layer::kUi + 1);
        e.frame();
        tap(e, c.press);
        EXPECT_EQ(clicked, c.clicked);
        ASSERT_EQ(Input::events().size(), 2u);
        EXPECT_EQ(Input::events()[0].overUi, clicked != "") << "a press a button took is not for the world";
    }
}

TEST(ScreenPoints, AModalOverlayKeepsFingertipPressesFromTheButtonsUnderIt) {
    PixelRatio ratio(2);
    Engine e{EngineConfig{.headless = true, .render = false, .fixedDt = kTickSeconds, .width = 400, .height = 200}};
    int under = 0;
    int close = 0;
    auto& below = Scene::current().create("below").addComponent<Button>();
    below.rect = UiRect{{0, 0}, {0, 0}, {100, 90}, {120, 110}};
    below.onClick = [&] { ++under; };
    GameObject& overlay = Scene::current().create("overlay");
    auto& backdrop = overlay.addComponent<TextureImage>(layer::kOverlay);
    backdrop.rect = UiRect::stretch();
    backdrop.modal = true;
    // A layer above the modal backdrop, so presses still reach it.
    auto& closeButton =
        Scene::current().create("close", &overlay.transform()).addComponent<Button>(layer::kOverlay + 1);
    closeButton.rect = UiRect{{0, 0}, {0, 0}, {300, 20}, {320, 40}};
    closeButton.onClick = [&] { ++close; };
    e.frame();

    // 10 px right of the button and well inside its 62..158 target, so without the modal backdrop
    // this would click. The press still counts as over the UI, though no button took it.
    tap(e, {130, 100}); // beside the button under the overlay
    EXPECT_EQ(under, 0);
    EXPECT_TRUE(Input::events()[0].overUi);
    tap(e, {330, 45}); // beside the overlay's own button
    EXPECT_EQ(close, 1);

    // The button spans 300..320 and its 96 px target 262..358, so the release at 345 is 25 px
    // outside the drawn button but still clicks.
    Input::push(at(PointerEvent::Type::Down, {310, 30}));
    Input::push(at(PointerEvent::Type::Up, {345, 30})); // a finger that slid off, still within the fingertip
    e.frame();
    EXPECT_EQ(close, 2);
}

TEST(ScreenPoints, LabelsAreNeverDrawnBelowTheSmallestReadableSize) {
    // Painted height of "80" in a 200 px wide rectangle, by font size and pixels per point.
    auto height = [](float ratio, float fontSize, float rectWidth = 200) {
        PixelRatio points(ratio);
        Engine e{drawn(240, 80)};
        auto& text = Scene::current().create("label").addComponent<Text>();
        text.text = "80";
        text.fontSize = fontSize;
        text.color = {1, 1, 1, 1};
        text.rect = UiRect::at({0.5f, 0.5f}, {0, 0}, {rectWidth, 60});
        return paintedBox(e);
    };
    // 12 points at 2 pixels per point is 24 px, so this height is the reference for the raised
    // sizes. The lower bound matters: two unpainted boxes have equal heights and would pass the
    // equality checks below.
    const int at24 = height(1, 24).height();
    ASSERT_GT(at24, 12);
    EXPECT_EQ(height(2, 10).height(), at24) << "10 px on a screen of 2 pixels per point is raised to 12 points";
    EXPECT_LT(height(1, 10).height(), at24) << "12 points is 12 px on a monitor";
    EXPECT_EQ(height(2, 40).height(), height(1, 40).height()) << "larger texts are as they were";

    const Box squeezed = height(2, 24, 6); // "80" needs about 30 px at 24 px
    EXPECT_EQ(squeezed.height(), at24) << "a text too long for its rectangle is not shrunk below 12 points";
    EXPECT_GT(squeezed.width(), 6) << "it spills over its rectangle instead";
    // Going from 24 px to the 12 px floor halves the painted height; the 2 px allow for rounding
    // to whole pixels.
    EXPECT_LT(height(1, 24, 6).height(), at24 / 2 + 2) << "at 1 pixel per point it may shrink to 12 px";
}

TEST(ScreenPoints, WorldPicturesAndTextsKeepTheirMinimumSizeInPoints) {
    struct Case {
        const char* what;
        float ratio;
        float minPoints;
        int expected; // painted width of a disc that is 10 px across at this zoom
    };
    // The expected width is the minimum times the ratio, 14 × 2 = 28, unless the natural 10 px is
    // larger (4 × 2 = 8) or three times it is smaller (40 × 2 = 80, held to 30).
    const Case cases[] = {
        {"no minimum", 2, 0, 10},
        {"20 points at 1 pixel per point", 1, 20, 20},
        {"14 points at 2 pixels per point", 2, 14, 28},
        {"a minimum below its size changes nothing", 2, 4, 10},
        {"far out it grows threefold at most", 2, 40, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PixelRatio ratio(c.ratio);
        Engine e{drawn(100, 100)};
        Scene::current().camera().viewHeight = 10; // 10 px per world unit
        auto& disc = Scene::current().create("disc").addComponent<SpriteRenderer>();
        disc.color = {1, 1, 1, 1};
        disc.minPoints = c.minPoints;
        const Box box = paintedBox(e);
        EXPECT_NEAR(box.width(), c.expected, 1);
        EXPECT_NEAR(box.height(), c.expected, 1);
        // Pixel indices run 0..99, so the middle is 49.5: a 10 px disc covers 45..54, and (45 +
        // 54) / 2 = 49.5.
        EXPECT_NEAR(static_cast<float>(box.left + box.right) * 0.5f, 49.5f, 1) << "it grows around its centre";
    }

    // Painted height of "80" that is `natural` px high at this zoom.
    auto textHeight = [](float ratio, float minPoints, float natural) {
        PixelRatio points(ratio);
        Engine e{drawn(100, 100)};
        Scene::current().camera().viewHeight = 100; // 1 px per world unit
        auto& text = Scene::current().create("count").addComponent<TextMesh>();
        text.text = "80";
        text.size = natural;
        text.color = {1, 1, 1, 1};
        text.minPoints = minPoints;
        return paintedBox(e).height();
    };
    // An unpainted Box has a negative height, so this fails as soon as one row is painted.
    EXPECT_LE(textHeight(2, 0, 3), 0) << "too small to read, so not drawn";
    EXPECT_GT(textHeight(1, 12, 10), textHeight(1, 0, 10)) << "10 px is raised to 12 points";
    // 24 px is within three times the natural 10 px, so the growth limit plays no part here.
    EXPECT_GT(textHeight(2, 12, 10), textHeight(1, 12, 10) + 4) << "12 points is twice the pixels at 2 per point";
    // The minimums are 24 and 12 px, both above the limit of 3 × 3 = 9 px.
    EXPECT_EQ(textHeight(2, 12, 3), textHeight(1, 12, 3)) << "from far out both grow threefold only, to 9 px";
    // Two undrawn texts would also have equal heights, so the check above needs this one.
    EXPECT_GT(textHeight(2, 12, 3), 4) << "and are drawn";
}
