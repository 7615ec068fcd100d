#pragma once

#include "engine/math.h"
#include "engine/scene.h"
#include "engine/sprite.h"

#include <vector>

namespace game {

/// Owner colours by player number (neutral, player, bot) in the game's chosen palette; a base takes them when it
/// is made, so a new palette shows from the next battle on.
std::vector<engine::Color> ownerColors();
/// Projectile pictures by weapon: dart, diamond, round shot.
std::vector<engine::Sprite> weaponPictures();

/// The projectile template "Bullet": a Bullet, a sprite renderer for the weapon picture and a circle trigger.
engine::ObjectTemplate makeBulletTemplate();
/// The base template "Cell": a disc 0.6 world units across at scale 1 tinted by owner, the count text in child 0,
/// the aiming arrow, an inactive hover ring in child 1, a collider for pointer clicks, and a Cell wired to all of
/// them and to the projectile template.
engine::ObjectTemplate makeCellTemplate();

} // namespace game
