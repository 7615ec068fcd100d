#include "app/campaign_controls.h"

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_renderer.h"
#include "presentation/add_sprite.h"
#include "presentation/open_links.h"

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
    auto& caption = scene.create("OpenLinksLabel", &object.transform()).addComponent<engine::Text>(layer + 5);
    caption.text = "Community";
    caption.fontSize = 26;
    caption.color = {1, 1, 1, 1};
    caption.rect = engine::UiRect::stretch(); // the control's own rectangle
    // Without a link there is nothing to open: the control is not shown.
    object.setActive(game::OpenLinks::communityLink().has_value());
    return object;
}

void addFranceMarker(engine::GameObject& parent) {
    auto& marker = parent.addComponent<game::AddSprite>();
    marker.sprite = {"FranceMarker", [](engine::GameObject& pin) {
                         // A small dot like a capital's on an atlas: a ring would read as the next battle's target.
                         auto& sprite = pin.addComponent<engine::SpriteRenderer>(engine::layer::kWorld + 20);
                         sprite.sprite = engine::shapes::dot();
                         sprite.size = {1, 1};
                         sprite.color = engine::Color{1, 1, 1, 0.9f};
                     }};
}

} // namespace app
