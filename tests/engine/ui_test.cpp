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
        int clicks;
    };
    const Step steps[] = {
        {"inside", at(PointerEvent::Type::Down, 200, 100), at(PointerEvent::Type::Up, 210, 110), 1},
        {"released outside", at(PointerEvent::Type::Down, 200, 100), at(PointerEvent::Type::Up, 390, 190), 1},
        {"pressed outside", at(PointerEvent::Type::Down, 10, 10), at(PointerEvent::Type::Up, 200, 100), 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Input::push(s.down);
        Input::push(s.up);
        e.frame();
        EXPECT_EQ(clicks, s.clicks);
    }
    Input::push(at(PointerEvent::Type::Down, 200, 100));
    Input::push(at(PointerEvent::Type::Down, 20, 20));
    e.frame();
    ASSERT_EQ(Input::events().size(), 2u);
    EXPECT_TRUE(Input::events()[0].overUi) << "a press on the button is not for the world";
    EXPECT_FALSE(Input::events()[1].overUi);
}
