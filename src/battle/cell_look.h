#pragma once

#include "engine/math.h"
#include "engine/ref.h"
#include "engine/renderable.h"

#include <array>
#include <optional>

namespace engine {
class SpriteRenderer;
class Transform;
} // namespace engine

namespace game {

class Cell;

/// The looks of a base around its disc, drawn only and never touching the rules: a soft glow and a dark outline
/// in its owner's colour with a gentle pulse on each step up of its count, a shockwave ring and a popping count
/// when it changes hands, sparks where hostile units land, and the aiming arrow with the number of units it will
/// send. Everything runs on the game clock, so it pauses with the game. Drawn under the discs; CellLookTop draws the
/// parts that lie over them, among them the owner's mark.
class CellLook : public engine::Renderable {
public:
    static constexpr float kCaptureSeconds = 0.55f; // shockwave and count pop
    static constexpr float kPulseSeconds = 0.3f;
    static constexpr float kSparkSeconds = 0.3f;
    /// The owner's mark (see OwnerMark): drawn kMarkSize times the disc's width, its light band from 0.80 to 1.0
    /// of the disc's radius between dark rims from 0.66 to 1.14; the bot's band is cut by kMarkNotches notches.
    static constexpr float kMarkSize = 1.14f;
    static constexpr int kMarkNotches = 8;
    static constexpr float kMarkLightening = 0.45f; // the band's owner colour, this much toward white

    CellLook();
    engine::Ref<Cell> cell;
    engine::Ref<engine::Transform> countText; // grows for a moment when the base changes hands

    void update() override;
    void render(engine::Renderer& renderer, const engine::Camera& camera) override;
    /// The parts over the discs: the owner's ring, sparks, the aim's target ring and its count badge.
    void renderTop(engine::Renderer& renderer, const engine::Camera& camera);

    /// Game seconds since the base last changed hands; negative when it never did while looked at.
    float sinceCapture() const;
    /// Size factor of the pulse now, 1 at rest.
    float pulse() const;
    /// The disc's drawn diameter in pixels under `camera` (its true size, raised to the smallest readable size
    /// within limits); 0 without a base or disc. The mark is drawn round it, centred on the base's picture.
    float discPixels(const engine::Camera& camera) const;

private:
    struct Spark {
        float start = -1;
        float angle = 0;
    };
    /// Where and how large the base's disc is drawn this frame; nothing when there is no base or no disc to show.
    struct Placed {
        Cell* base = nullptr;
        float disc = 0;      // the disc's drawn diameter, in pixels
        engine::Vec2 centre; // on screen
        engine::Color owner;
    };
    std::optional<Placed> place(const engine::Camera& camera) const;
    engine::Color ownerColor() const;
    void drawArrow(engine::Renderer& renderer, const engine::Camera& camera, float disc, bool top);
    /// A bright beating ring around a base the player has chosen by a tap.
    void drawSelection(engine::Renderer& renderer, engine::Vec2 centre, float disc);

    bool seen_ = false;
    int lastOwner_ = 0;
    int lastAmount_ = 0;
    float captureStart_ = -1;
    float pulseStart_ = -1;
    std::array<Spark, 6> sparks_{};
    std::size_t nextSpark_ = 0;
    engine::Vec3 countScale_{1, 1, 1};
    engine::Vec3 labelsClearOf_{1e30f, 0, 0}; // where the labels were last told the base stands
};

/// Draws a CellLook's parts that lie over the discs.
class CellLookTop : public engine::Renderable {
public:
    CellLookTop();
    engine::Ref<CellLook> look;
    void render(engine::Renderer& renderer, const engine::Camera& camera) override;
};

/// A short trail fading behind a projectile, in the colour of its picture.
class UnitTrail : public engine::Renderable {
public:
    UnitTrail();
    engine::Ref<engine::SpriteRenderer> picture;
    void render(engine::Renderer& renderer, const engine::Camera& camera) override;

private:
    bool started_ = false;
    engine::Vec3 start_;
};

} // namespace game
