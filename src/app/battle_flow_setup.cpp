/*
 * Builds the start count and the result panel as sets of UI components on one host object, then
 * wires each set into the FairStart or ResultScreen added beside it. The builders set only looks,
 * layers and links; they start no count and show no outcome. Neither asks showsBattleFlow itself,
 * so that choice rests with the caller. Sizes are written in points and turned into pixels when
 * the components are made.
 */
#include "app/battle_flow_setup.h"

#include "controllers/fair_start.h"
#include "controllers/result_screen.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "presentation/confetti_burst.h"
#include "presentation/soundscape.h"

namespace app {

namespace {

// Under the pause control (kUi + 2), so a player can still pause during the count.
constexpr int kCountLayer = engine::layer::kUi + 1;
// Over the battle's hint and controls, under the pause panel.
constexpr int kResultLayer = engine::layer::kUi + 150;
// In points. The parts are placed by hand inside this height: from the card's centre the title
// spans -159 to -101, the five lines -87 to 59 and the button 97 to 153, which leaves 20 below it.
// A sixth line would run into the button.
constexpr float kCardWidth = 360;
constexpr float kCardHeight = 346;

/// A rectangle of `width` × `height` points whose centre lies (x, y) points from the screen's centre.
engine::UiRect centred(float x, float y, float width, float height) {
    const auto pt = [](float points) { return engine::Screen::pixels(points); };
    return engine::UiRect::at({0.5f, 0.5f}, {pt(x), pt(y)}, {pt(width), pt(height)});
}

} // namespace

// The order of the test matters: get() is reached only once exists() has said there is an engine
// to ask.
bool showsBattleFlow() {
    return engine::Engine::exists() && engine::Engine::get().renderer() != nullptr;
}

game::FairStart& addFairStart(engine::GameObject& host) {
    auto& start = host.addComponent<game::FairStart>();
    auto& shield = host.addComponent<engine::TextureImage>(kCountLayer);
    shield.rect = engine::UiRect::stretch();
    shield.color = {0, 0, 0, 0.25f};
    // Being modal and stretched over the whole screen, the shield takes the pointer wherever it
    // lands below the pause control.
    shield.modal = true;
    auto& label = host.addComponent<engine::Text>(kCountLayer + 5);
    label.rect = engine::UiRect::stretch();
    label.fontStyle = engine::FontStyle::Bold;
    label.color = {1, 1, 1, 1};
    // A dark copy a few points down and right, under the figure, so it reads on a white flag stripe too.
    auto& shadow = host.addComponent<engine::Text>(kCountLayer + 4);
    const float offset = engine::Screen::pixels(4);
    // Equal offsets on both corners move the rectangle without resizing it, so the shadow's text
    // is laid out just as the label's.
    shadow.rect = engine::UiRect{{0, 0}, {1, 1}, {offset, offset}, {offset, offset}};
    shadow.fontStyle = engine::FontStyle::Bold;
    shadow.color = {0.02f, 0.03f, 0.06f, 0.6f};
    label.color = engine::Color::bytes(255, 214, 90);
    start.onCount = [](int count) { game::Soundscape::play(game::SoundCue::Count, 0, 1, count == 0 ? 1 : 0); };
    start.cover = &shield;
    start.label = &label;
    start.shadow = &shadow;
    return start;
}

game::ResultScreen& addResultScreen(engine::GameObject& host, engine::GameObject* pauseMenu) {
    const auto pt = [](float points) { return engine::Screen::pixels(points); };
    auto& result = host.addComponent<game::ResultScreen>();

    auto& backdrop = host.addComponent<engine::TextureImage>(kResultLayer);
    backdrop.rect = engine::UiRect::stretch();
    backdrop.color = {0.02f, 0.03f, 0.06f, 0.5f};
    backdrop.modal = true; // the field goes on under the panel, out of reach
    auto& card = host.addComponent<engine::TextureImage>(kResultLayer + 1);
    card.rect = centred(0, 0, kCardWidth, kCardHeight);
    card.color = engine::Color::bytes(28, 40, 62);
    // Offsets grow downwards from the screen's centre, so the card's upper edge is at -173.
    const float top = -kCardHeight / 2;

    auto& title = host.addComponent<engine::Text>(kResultLayer + 5);
    title.rect = centred(0, top + 43, kCardWidth, 58);
    title.fontSize = pt(46);
    title.fontStyle = engine::FontStyle::Bold;
    result.title = &title;
    // Every component made for the panel must end up in this list, the later ones by the additions
    // below; the ResultScreen has no other link to the backdrop and the card.
    result.parts = {&backdrop, &card, &title};
    for (int i = 0; i < 5; ++i) {
        auto& line = host.addComponent<engine::Text>(kResultLayer + 5);
        // Line centres fall at -74, -44, -14, 16 and 46; with a height of 26 that leaves 4 points
        // between neighbours.
        line.rect = centred(0, top + 99 + 30.0f * static_cast<float>(i), kCardWidth - 48, 26);
        line.fontSize = pt(19);
        line.color = {0.86f, 0.9f, 0.98f, 1};
        line.align = engine::TextAlign::Left;
        result.lines.emplace_back(&line);
        result.parts.emplace_back(&line);
    }

    auto& button = host.addComponent<engine::Button>(kResultLayer + 2);
    button.rect = centred(0, kCardHeight / 2 - 48, kCardWidth - 80, 56);
    button.color = engine::Color::bytes(46, 160, 84);
    // The control holds a Ref and looks it up at each press, so a press finds either a live
    // ResultScreen or nothing to do.
    button.onClick = [handle = engine::Ref<game::ResultScreen>(&result)] {
        if (game::ResultScreen* r = handle.get()) {
            r->continuePressed();
        }
    };
    auto& caption = host.addComponent<engine::Text>(kResultLayer + 5);
    // Copied from the button, so the button's rectangle has to be set first.
    caption.rect = button.rect;
    caption.fontSize = pt(22);
    caption.fontStyle = engine::FontStyle::Bold;
    caption.color = {1, 1, 1, 1};
    result.continueButton = &button;
    result.continueLabel = &caption;

    // The highest layer of the panel, above the texts at +5.
    auto& confetti = host.addComponent<game::ConfettiBurst>(kResultLayer + 8);
    confetti.rect = engine::UiRect::stretch();
    result.confetti = &confetti;
    result.parts.insert(result.parts.end(), {&button, &caption, &confetti});

    if (pauseMenu) {
        result.hideWhenShown.emplace_back(pauseMenu);
    }
    return result;
}

} // namespace app
