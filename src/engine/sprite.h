#pragma once

#include "engine/math.h"

#include <memory>

namespace engine {

class Texture;

/// A picture for sprites and image elements: a texture (nullptr draws a plain rectangle) and the part of it shown.
struct Sprite {
    std::shared_ptr<Texture> texture;
    Vec2 uvMin{0, 0};
    Vec2 uvMax{1, 1};

    explicit operator bool() const { return texture != nullptr; }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

/// Procedural pictures for the game's shapes, made once and shared.
namespace shapes {
Sprite disc();       ///< white filled disc with a soft edge
Sprite ring();       ///< white ring, for hover markers
Sprite dot();        ///< small white dot with a dark rim, a place marked on a map
Sprite dart();       ///< pointed projectile, facing +x
Sprite diamond();    ///< rhombus projectile, facing +x
Sprite roundShot();  ///< small filled disc projectile
Sprite rimmedRing(); ///< a white ring inside a near-black rim: tinted, a base's ring and outline in one
/// rimmedRing with its white band cut into `notches` dashes by near-black notches (the notches stay opaque, so they
/// read dark on any background); notches at the top, bottom and sides when their count is a multiple of 4.
Sprite notchedRimmedRing(int notches);
Sprite thinRim(); ///< a thin near-black ring, nothing inside it: drawn as large as rimmedRing, it covers a disc's edge
Sprite glow();    ///< white disc fading softly from the middle to nothing at the edge
/// The projectiles again with a near-black rim and a faint light halo baked in: tinted, the body takes the tint
/// and the rim stays dark, so they read on any flag stripe and on the sea.
Sprite outlinedDart();
Sprite outlinedDiamond();
Sprite outlinedRoundShot();
} // namespace shapes

} // namespace engine
