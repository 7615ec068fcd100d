/*
 * Checks how screen elements get their rectangles and how pointer events are shared out between
 * them and the world. The rectangle tests turn anchors, offsets and sizes into pixels, alone and
 * through a chain of parents. The event tests run a headless engine: they build elements in the
 * current scene, push events into the input queue and run a frame, which delivers them. Results
 * are read from counters raised by the click handlers and from the overUi flag left on that
 * frame's events.
 */
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

PointerEvent at(PointerEvent::Type type, float x, float y) {
    PointerEvent e;
    e.type = type;
    e.position = {x, y};
    return e;
}

} // namespace

TEST(Ui, AnchoredRectFollowsTheScreenSize) {
    // The offset moves the centre of the rectangle away from the anchor: right is 800 - 60 + 100 /
    // 2 = 790, and top is 40 - 40 / 2 = 20.
    UiRect r = UiRect::at({1, 0}, {-60, 40}, {100, 40});
    auto small = r.resolve(800, 600);
    auto wide = r.resolve(1920, 1080);
    EXPECT_FLOAT_EQ(small.right, 800 - 10);
    EXPECT_FLOAT_EQ(wide.right, 1920 - 10);
    EXPECT_FLOAT_EQ(wide.top, 20);
    auto full = UiRect::stretch().resolve(640, 360);
    EXPECT_FLOAT_EQ(full.right, 640);
    EXPECT_FLOAT_EQ(full.bottom, 360);
}

TEST(Ui, ButtonClicksOnPressAndReleaseInsideAndTakesThePointer) {
    Engine e{EngineConfig{.headless = true, .render = false, .fixedDt = kTickSeconds, .width = 400, .height = 200}};
    int clicks = 0;
    auto& button = Scene::current().create("button").addComponent<Button>();
    button.rect = UiRect::at({0.5f, 0.5f}, {0, 0}, {100, 50}); // 150..250 × 75..125
    button.onClick = [&] { ++clicks; };
    e.frame();

    struct Step {
        const char* what;
        PointerEvent down;
        PointerEvent up;
        // Running total after the step, not the step's own clicks: it stays at 1 because the last
        // two steps must add none.
        int clicks;
    };
    const Step steps[] = {
        {"inside", at(PointerEvent::Type::Down, 200, 100), at(PointerEvent::Type::Up, 210, 110), 1},
        {"released outside", at(PointerEvent::Type::Down, 200, 100), at(PointerEvent::Type::Up, 390, 190), 1},
        {"pressed outside", at(PointerEvent::Type::Down, 10, 10), at(PointerEvent::Type::Up, 200, 100), 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Both events wait for the same frame, so a press and release within one frame must still
        // count as a click.
        Input::push(s.down);
        Input::push(s.up);
        e.frame();
        EXPECT_EQ(clicks, s.clicks);
    }
    Input::push(at(PointerEvent::Type::Down, 200, 100));
    Input::push(at(PointerEvent::Type::Down, 20, 20));
    e.frame();
    // Only the two presses of this frame are left; the events of earlier frames are gone.
    ASSERT_EQ(Input::events().size(), 2u);
    EXPECT_TRUE(Input::events()[0].overUi) << "a press on the button is not for the world";
    EXPECT_FALSE(Input::events()[1].overUi);
}

TEST(Ui, ChildRectanglesLayOutInsideTheirParentElement) {
    Engine e{EngineConfig{.headless = true, .render = false, .fixedDt = kTickSeconds, .width = 1000, .height = 500}};
    GameObject& panel = Scene::current().create("panel");
    panel.addComponent<UiGroup>().rect = UiRect{{0.5f, 0}, {1, 1}, {10, 10}, {-10, -10}}; // 510..990 × 10..490
    GameObject& row = Scene::current().create("row", &panel.transform());
    GameObject& plain = Scene::current().create("plain", &row.transform()); // carries no element: skipped
    auto& cell = Scene::current().create("cell", &plain.transform()).addComponent<TextureImage>();
    // The panel spans 480 × 480 from (510, 10), so right is 510 + 0.5 × 480 = 750, top is 10 + 240
    // = 250 and bottom is 490 - 20 = 470.
    cell.rect = UiRect{{0, 0.5f}, {0.5f, 1}, {0, 0}, {0, -20}};
    const auto p = cell.screenRect(1000, 500);
    EXPECT_FLOAT_EQ(p.left, 510);
    EXPECT_FLOAT_EQ(p.right, 750);
    EXPECT_FLOAT_EQ(p.top, 250);
    EXPECT_FLOAT_EQ(p.bottom, 470);
}

TEST(Ui, AModalElementTakesEveryEventThatReachesItAndItsOwnControlsStillWork) {
    Engine e{EngineConfig{.headless = true, .render = false, .fixedDt = kTickSeconds, .width = 400, .height = 200}};
    int under = 0;
    int over = 0;
    auto& below = Scene::current().create("below").addComponent<Button>();
    below.rect = UiRect::stretch();
    below.onClick = [&] { ++under; };
    GameObject& overlay = Scene::current().create("overlay");
    auto& backdrop = overlay.addComponent<TextureImage>(layer::kOverlay);
    backdrop.rect = UiRect::stretch();
    backdrop.modal = true;
    // Sits one layer above the backdrop, and as a child of the overlay it goes out of play
    // together with it.
    auto& close = Scene::current().create("close", &overlay.transform()).addComponent<Button>(layer::kOverlay + 1);
    close.rect = UiRect::at({1, 0}, {-30, 30}, {40, 40}); // 350..390 × 10..50
    close.onClick = [&] { ++over; };
    e.frame();

    // The whole sequence lies over the button below, so a press that got through would show up as
    // a click.
    for (auto type : {PointerEvent::Type::Down, PointerEvent::Type::Move, PointerEvent::Type::Up}) {
        Input::push(at(type, 100, 100));
    }
    e.frame();
    EXPECT_EQ(under, 0);
    ASSERT_EQ(Input::events().size(), 3u);
    for (const PointerEvent& event : Input::events()) {
        EXPECT_TRUE(event.overUi) << "no press, release or move gets past the overlay";
    }
    Input::push(at(PointerEvent::Type::Down, 370, 30));
    Input::push(at(PointerEvent::Type::Up, 370, 30));
    e.frame();
    EXPECT_EQ(over, 1);

    overlay.setActive(false);
    Input::push(at(PointerEvent::Type::Down, 100, 100));
    Input::push(at(PointerEvent::Type::Up, 100, 100));
    e.frame();
    EXPECT_EQ(under, 1) << "without the overlay the control under it works again";
}
