/*
 * Builds ready-made pieces that scene builders drop into the current scene: a community button, a
 * map marker and the battle's pause menu. Each control is a small tree of objects, with its
 * caption on a child that stretches over it. Click handlers hold an engine::Ref and look the
 * component up at click time, so a click after the component is gone does nothing.
 */
#include "app/scene_utilities.h"

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_renderer.h"
#include "presentation/add_sprite.h"
#include "presentation/open_links.h"
#include "screens/pause_menu.h"

#include <functional>
#include <string>

namespace app {

engine::GameObject& addCommunityControl(engine::GameObject& parent, const engine::UiRect& rect, int layer) {
    engine::Scene& scene = engine::Scene::current();
    engine::GameObject& object = scene.create("OpenLinks", &parent.transform());
    auto& links = object.addComponent<game::OpenLinks>();
    auto& button = object.addComponent<engine::Button>(layer);
    button.rect = rect;
    button.color = engine::Color::bytes(88, 101, 242);
    button.onClick = [handle = engine::Ref<game::OpenLinks>(&links)] {
        if (game::OpenLinks* l = handle.get()) {
            l->openDiscord();
        }
    };
    // The caption needs an object of its own so that its stretched rectangle is measured against
    // the button. Five layers up, it is drawn over the button's fill.
    auto& caption = scene.create("OpenLinksLabel", &object.transform()).addComponent<engine::Text>(layer + 5);
    caption.text = "Community";
    caption.fontSize = 26;
    caption.color = {1, 1, 1, 1};
    caption.rect = engine::UiRect::stretch(); // the control's own rectangle
    // Without a link there is nothing to open: the control is not shown.
    object.setActive(game::OpenLinks::communityLink().has_value());
    return object;
}

// Nothing is drawn here: AddSprite receives a name and a function that dresses the pin object it
// is given with a yellow ring, 20 layers above the world's base layer.
void addFranceMarker(engine::GameObject& parent) {
    auto& marker = parent.addComponent<game::AddSprite>();
    marker.sprite = {"FranceMarker", [](engine::GameObject& pin) {
                         auto& sprite = pin.addComponent<engine::SpriteRenderer>(engine::layer::kWorld + 20);
                         sprite.sprite = engine::shapes::ring();
                         sprite.size = {1, 1};
                         sprite.color = engine::Color::bytes(255, 208, 64);
                     }};
}

namespace {

constexpr int kPauseLayer = engine::layer::kUi + 200; // over the battle's own hint and controls

// Adds one captioned button to the pause card. `rect` is relative to `parent`; the button at
// kPauseLayer + 2 and its label at + 5 both lie over the card at + 1, so keep that order when
// changing layers.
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

// Creates the PauseMenu component first, because the click actions refer to it, and gives it the
// panel last, once the card and its buttons hang under it. Everything is parented below the
// returned root. Point sizes are turned into pixels once, while the menu is being built.
engine::GameObject& addPauseMenu() {
    engine::Scene& scene = engine::Scene::current();
    const auto pt = [](float points) { return engine::Screen::pixels(points); };
    engine::GameObject& root = scene.create("PauseMenu");
    auto& menu = root.addComponent<game::PauseMenu>();
    // A control's click calls one of the menu's actions, while the menu lives.
    auto action = [handle = engine::Ref<game::PauseMenu>(&menu)](void (game::PauseMenu::*act)()) {
        return [handle, act] {
            if (game::PauseMenu* m = handle.get()) {
                (m->*act)();
            }
        };
    };

    // The button: two white bars on a dark square, 40 points across (its touch target is 48).
    engine::GameObject& open = scene.create("PauseButton", &root.transform());
    auto& button = open.addComponent<engine::Button>(engine::layer::kUi + 2);
    // Both anchors sit on the corner, so the offsets alone set the size: from 10 to 50 points is a
    // 40-point square, 10 points in from each edge.
    button.rect = engine::UiRect{{0, 0}, {0, 0}, {pt(10), pt(10)}, {pt(50), pt(50)}};
    button.color = {0.05f, 0.08f, 0.14f, 0.7f};
    button.onClick = action(&game::PauseMenu::pause);
    // The bars are placed in fractions of the button: 0.3 to 0.42 and 0.58 to 0.7 leave equal
    // margins of 0.3 on both sides. On 40 points each bar is 4.8 wide and 20 tall.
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
    // The card's height has to hold the rows below, measured from its top in points: title 14 to
    // 58, Resume 74 to 126, Leave 142 to 194, which leaves 26 of the 220 free. A further row needs
    // a taller card.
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
    menu.panel = &panel;
    return root;
}

} // namespace app
