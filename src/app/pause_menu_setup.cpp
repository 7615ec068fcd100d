/*
 * Builds a battle's pause menu and speed control out of engine objects. addPauseMenu makes one
 * root object that carries the menu component, with the button and the panel below it, and binds
 * the clicks to that component. addBattleSpeed looks the component up on that root, so it has to
 * run second. Both controls take their place from rect functions, and insetsOf turns such a rect
 * into the strip of screen edge it covers.
 */
#include "app/pause_menu_setup.h"

#include "controllers/battle_recorder.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "platform/prefs_store.h"
#include "screens/battle_speed.h"
#include "screens/pause_menu.h"
#include "state/play_settings.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace app {

namespace {

// The base of the panel's own stack: the backdrop sits here, the card 1 above, the buttons 2 above
// and the texts 5 above. A new part of the panel needs a layer within that order, or it ends up
// behind the card.
constexpr int kPauseLayer = engine::layer::kUi + 200; // over the battle's own hint and controls

// Adds a coloured button under `parent` and its caption as a child object stretched over it, so
// the caption follows whatever rect the button gets. Sizes within `rect` are expected in pixels
// already; only the font size is converted from points here.
engine::Button& addPanelButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                               const engine::UiRect& rect, engine::Color color, std::function<void()> onClick) {
    engine::Scene& scene = engine::Scene::current();
    engine::GameObject& object = scene.create(name, &parent.transform());
    auto& button = object.addComponent<engine::Button>(kPauseLayer + 2);
    button.rect = rect;
    button.color = color;
    button.onClick = std::move(onClick);
    auto& label = scene.create(name + "Label", &object.transform()).addComponent<engine::Text>(kPauseLayer + 5);
    label.text = caption;
    label.fontSize = engine::Screen::pixels(20);
    label.fontStyle = engine::FontStyle::Bold;
    label.color = {1, 1, 1, 1};
    label.rect = engine::UiRect::stretch();
    return button;
}

} // namespace

// Both anchors are the top left corner and y counts downwards, so the offsets are the edges
// themselves: from 10 to 50 points each way, which makes the 40.
engine::UiRect pauseButtonRect() {
    const auto pt = [](float points) { return engine::Screen::pixels(points); };
    return engine::UiRect{{0, 0}, {0, 0}, {pt(10), pt(10)}, {pt(50), pt(50)}};
}

// Starts 8 points to the right of the pause button's edge (58 against 50) and shares its rows, 10
// to 50. Moving or resizing one means adjusting the other.
engine::UiRect speedButtonRect() {
    const auto pt = [](float points) { return engine::Screen::pixels(points); };
    return engine::UiRect{{0, 0}, {0, 0}, {pt(58), pt(10)}, {pt(98), pt(50)}};
}

game::ScreenInsets insetsOf(const engine::UiRect& rect) {
    game::ScreenInsets insets;
    // Both anchors must lie on the same edge. At the top the far side is offsetMax.y, so the pause
    // button covers 50 points, its 10 point margin included. At the bottom offsets run negative,
    // so an offsetMin.y of -64 gives 64. The clamp to 0 keeps a rect lying wholly beyond the edge
    // from giving a negative inset.
    if (rect.anchorMin.y == 0 && rect.anchorMax.y == 0) {
        insets.top = std::max(rect.offsetMax.y, 0.0f);
    } else if (rect.anchorMin.y == 1 && rect.anchorMax.y == 1) {
        insets.bottom = std::max(-rect.offsetMin.y, 0.0f);
    }
    return insets;
}

engine::GameObject& addPauseMenu(std::function<bool()> countDecidedOutcome) {
    engine::Scene& scene = engine::Scene::current();
    const auto pt = [](float points) { return engine::Screen::pixels(points); };
    engine::GameObject& root = scene.create("PauseMenu");
    auto& menu = root.addComponent<game::PauseMenu>();
    menu.countDecidedOutcome = std::move(countDecidedOutcome);
    // A control's click calls one of the menu's actions, while the menu lives.
    auto action = [handle = engine::Ref<game::PauseMenu>(&menu)](void (game::PauseMenu::*act)()) {
        // Each handler keeps its own copy of the handle and of the member function, and looks the
        // menu up at click time, so it outlives this function's locals.
        return [handle, act] {
            if (game::PauseMenu* m = handle.get()) {
                (m->*act)();
            }
        };
    };

    // The button: two white bars on a dark square, 40 points across (its touch target is 48).
    engine::GameObject& open = scene.create("PauseButton", &root.transform());
    auto& button = open.addComponent<engine::Button>(engine::layer::kUi + 2);
    button.rect = pauseButtonRect();
    button.color = {0.05f, 0.08f, 0.14f, 0.7f};
    button.onClick = action(&game::PauseMenu::pause);
    // The anchors are fractions of the button: the bars span 0.30 to 0.42 and 0.58 to 0.70,
    // leaving 0.30 free on either side. With zero offsets they scale with the button.
    for (float x : {0.3f, 0.58f}) {
        auto& bar =
            scene.create("PauseBar", &open.transform()).addComponent<engine::SpriteImage>(engine::layer::kUi + 3);
        bar.rect = engine::UiRect{{x, 0.25f}, {x + 0.12f, 0.75f}, {0, 0}, {0, 0}};
        bar.color = {1, 1, 1, 1};
    }

    engine::GameObject& panel = scene.create("PausePanel", &root.transform());
    auto& backdrop = panel.addComponent<engine::TextureImage>(kPauseLayer);
    backdrop.rect = engine::UiRect::stretch();
    backdrop.color = {0, 0, 0, 0.6f};
    backdrop.modal = true; // the map rests while the battle is paused
    engine::GameObject& card = scene.create("PauseCard", &panel.transform());
    auto& cardImage = card.addComponent<engine::TextureImage>(kPauseLayer + 1);
    // The rows inside are placed by hand, in points from the card's top: title 14 to 58, Resume 74
    // to 126, Leave 142 to 194, with 16 between them and 26 left below. Another row needs a taller
    // card.
    cardImage.rect = engine::UiRect::at({0.5f, 0.5f}, {0, 0}, {pt(280), pt(220)});
    cardImage.color = engine::Color::bytes(28, 40, 62);
    auto& title = scene.create("PauseTitle", &card.transform()).addComponent<engine::Text>(kPauseLayer + 5);
    title.text = "Paused";
    title.fontSize = pt(28);
    title.fontStyle = engine::FontStyle::Bold;
    title.color = {1, 1, 1, 1};
    title.rect = engine::UiRect{{0, 0}, {1, 0}, {0, pt(14)}, {0, pt(58)}};
    addPanelButton(card, "ResumeBattle", "Resume", engine::UiRect{{0, 0}, {1, 0}, {pt(24), pt(74)}, {-pt(24), pt(126)}},
                   engine::Color::bytes(46, 160, 84), action(&game::PauseMenu::resume));
    addPanelButton(card, "LeaveBattle", "Leave battle",
                   engine::UiRect{{0, 0}, {1, 0}, {pt(24), pt(142)}, {-pt(24), pt(194)}},
                   engine::Color::bytes(150, 62, 56), action(&game::PauseMenu::leave));
    // The click handlers need the menu before the panel exists, so the panel is handed over once
    // it is built.
    menu.panel = &panel;
    return root;
}

void addBattleSpeed(engine::GameObject& host, engine::GameObject& pauseMenu) {
    auto& speed = host.addComponent<game::BattleSpeed>();
    // A replay runs at the speed it was asked for; its control starts there, not at the stored battle speed.
    speed.speed = game::BattleRecorder::replaying ? game::PlaySettings::kNormalSpeed
                                                  : game::PlaySettings::read(platform::prefs()).battleSpeed;
    // The component sits on the root that addPauseMenu returns, so that object has to be passed,
    // not one of its children.
    speed.pauseMenu = pauseMenu.getComponent<game::PauseMenu>();
    speed.shownWith = &pauseMenu;
    auto& button = host.addComponent<engine::Button>(engine::layer::kUi + 2);
    button.rect = speedButtonRect();
    button.color = {0.05f, 0.08f, 0.14f, 0.7f};
    button.onClick = [handle = engine::Ref<game::BattleSpeed>(&speed)] {
        if (game::BattleSpeed* control = handle.get()) {
            control->toggle();
        }
    };
    auto& label = host.addComponent<engine::Text>(engine::layer::kUi + 3);
    // Button and label are components of the same object here, so the label copies the rect; in
    // the panel it is a child and stretches instead.
    label.rect = button.rect;
    label.fontSize = engine::Screen::pixels(19);
    label.fontStyle = engine::FontStyle::Bold;
    label.color = {1, 1, 1, 1};
    speed.button = &button;
    speed.label = &label;
}

} // namespace app
