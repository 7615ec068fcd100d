#include "battle/battle_templates.h"

#include "battle/bullet.h"
#include "battle/cell.h"
#include "battle/cell_look.h"
#include "engine/colliders.h"
#include "engine/game_object.h"
#include "engine/line_renderer.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"
#include "engine/text_mesh.h"
#include "state/game_instance.h"
#include "state/owner_palette.h"

namespace game {

namespace {

constexpr float kDiscDiameter = 0.6f;
constexpr float kHoverDiameter = 0.78f;
constexpr float kCountTextHeight = 0.26f;
constexpr engine::Vec2 kBulletSize{0.2f, 0.12f};
constexpr float kBulletTriggerRadius = 0.06f;
// However far out the camera is, a base's count stays readable and its disc holds it (the contacts keep the true
// size): the disc is drawn at least as wide as its count needs to be the smallest readable label.
constexpr float kDiscMinPoints = engine::Screen::kMinLabelPoints * kDiscDiameter / kCountTextHeight;
const engine::Color kNeutralTextColor{0.12f, 0.12f, 0.14f, 1};
const engine::Color kArrowColor{1, 1, 1, 0.75f};
const engine::Color kHoverColor{1, 1, 1, 0.9f};

} // namespace

std::vector<engine::Color> ownerColors() {
    const auto colours = ownerColours(GameInstance::getInstance().gameSettings.ownerPalette);
    return {colours.begin(), colours.end()};
}

std::vector<engine::Sprite> weaponPictures() {
    return {engine::shapes::outlinedDart(), engine::shapes::outlinedDiamond(), engine::shapes::outlinedRoundShot()};
}

engine::ObjectTemplate makeBulletTemplate() {
    return {"Bullet", [](engine::GameObject& shot) {
                shot.addComponent<game::Bullet>();
                auto& sprite = shot.addComponent<engine::SpriteRenderer>(engine::layer::kWorld + 5);
                sprite.size = kBulletSize;
                auto& trigger = shot.addComponent<engine::CircleTrigger>();
                trigger.radius = kBulletTriggerRadius;
                shot.addComponent<game::UnitTrail>().picture = &sprite;
            }};
}

engine::ObjectTemplate makeCellTemplate() {
    return {"Cell", [bullet = makeBulletTemplate()](engine::GameObject& base) {
                engine::Scene& scene = engine::Scene::current();
                auto& arrow = base.addComponent<engine::LineRenderer>(engine::layer::kWorld - 5);
                arrow.color = kArrowColor;
                arrow.enabled = false; // the base's look draws the arrow
                // The picture (disc, count, hover ring) hangs on a child of its own, which a crowded field may draw
                // a little beside the base; the base's own position stays where its units fly and land.
                engine::GameObject& picture = scene.create("Picture", &base.transform());
                auto& disc = picture.addComponent<engine::SpriteRenderer>();
                disc.sprite = engine::shapes::disc();
                disc.size = {kDiscDiameter, kDiscDiameter};
                disc.minPoints = kDiscMinPoints;
                auto& clickArea = base.addComponent<engine::Collider>();
                clickArea.size = {kDiscDiameter, kDiscDiameter};

                engine::GameObject& count = scene.create("Count", &picture.transform());
                auto& text = count.addComponent<engine::TextMesh>();
                text.size = kCountTextHeight;
                text.minPoints = engine::Screen::kMinLabelPoints;
                text.color = kNeutralTextColor;

                engine::GameObject& hover = scene.create("Hover", &picture.transform());
                auto& ring = hover.addComponent<engine::SpriteRenderer>(engine::layer::kWorld + 1);
                ring.sprite = engine::shapes::ring();
                ring.size = {kHoverDiameter, kHoverDiameter};
                ring.minPoints = kDiscMinPoints * kHoverDiameter / kDiscDiameter;
                ring.color = kHoverColor;
                hover.setActive(false);

                auto& cell = base.addComponent<game::Cell>();
                cell.planetSprite = &disc;
                cell.planetBackgroundColors = ownerColors();
                cell.bulletImages = weaponPictures();
                cell.arrowLine = &arrow;
                cell.bulletTemplate = bullet;
                cell.hoverObj = &hover;
                disc.color = cell.planetBackgroundColors[0];
                auto& look = base.addComponent<game::CellLook>();
                look.cell = &cell;
                look.countText = &count.transform();
                base.addComponent<game::CellLookTop>().look = &look;
            }};
}

} // namespace game
