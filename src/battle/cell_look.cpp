/*
 * Turns changes in a base's owner and count into start times, then draws effects from the age of
 * those times. CellLook::update compares the base with the values kept from its previous call and
 * stamps captures, pulses and sparks; the drawing methods only read those stamps through phase.
 * The picture is split into two passes on different layers: render draws what lies under the
 * discs, and CellLookTop forwards to renderTop for what lies over them. Both passes take their
 * position and size from place, so their parts line up. UnitTrail shares none of this state and
 * remembers only where its own flight began.
 */
#include "battle/cell_look.h"

#include "battle/cell.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/line_renderer.h"
#include "engine/renderer.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "state/owner_palette.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

constexpr float kPi = 3.14159265f;
const engine::Color kOutline{0.05f, 0.06f, 0.09f, 0.85f};
const engine::Color kSpark{1.0f, 0.93f, 0.65f, 1.0f};

// Rises fast and settles gently: half way through the time, t = 0.5 already gives 0.75.
float easeOut(float t) {
    return 1 - (1 - t) * (1 - t);
}

engine::Color withAlpha(engine::Color c, float a) {
    c.a = a;
    return c;
}

// Moves each channel the given share of its way to 1 and keeps alpha: a channel of 0.2 with amount
// 0.45 becomes 0.2 + 0.8 * 0.45 = 0.56.
engine::Color towardWhite(engine::Color c, float amount) {
    return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}

/// 0..1 through an effect that began at `start` and lasts `seconds`; negative before or without it, above 1 after.
float phase(float start, float seconds) {
    // Start times hold -1 until an effect first begins. The negative result then fails the
    // callers' k >= 0 test, so they need no separate flag.
    return start < 0 ? -1.0f : (engine::Time::time() - start) / seconds;
}

} // namespace

CellLook::CellLook() : engine::Renderable(engine::layer::kWorld - 1) {
    receivesUpdates_ = true;
}

void CellLook::update() {
    Cell* base = cell.get();
    if (!base) {
        return;
    }
    const float now = engine::Time::time();
    // The first update that finds a base adopts its owner and count, so the comparisons below see
    // no change and a new base doesn't open with a capture wave or a pulse. The count's own scale
    // is taken here too, before any pop has altered it.
    if (!seen_) {
        seen_ = true;
        lastOwner_ = base->playerNumber;
        lastAmount_ = base->amount;
        if (engine::Transform* count = countText.get()) {
            countScale_ = count->localScale;
        }
    }
    // The owner is tested first: a capture that also changes the count starts the shockwave alone,
    // without a pulse or spark.
    if (base->playerNumber != lastOwner_) {
        captureStart_ = now;
    } else if (base->amount > lastAmount_) {
        pulseStart_ = now;
    } else if (base->amount < lastAmount_) {
        // Units of another owner landing wear the base down: a spark on the rim toward where they come from.
        for (const auto& action : base->incomingActions()) {
            const Cell* from = action->fromCell.get();
            // The count also falls when the base sends units out, so a spark needs an incoming
            // transfer from another owner that has already begun to hit. The first match ends the
            // search, which gives at most one spark per update.
            if (action->hittingStarted && action->fromPlayerNumber != base->playerNumber && from) {
                const engine::Vec3 d = from->transform().position() - base->transform().position();
                // The angle is meant for screen space, where y runs against the world's, hence the
                // minus. A source straight above gives d = (0, 5) and an angle of -90 degrees,
                // which points up on screen.
                sparks_[nextSpark_] = {now, std::atan2(-d.y, d.x)};
                // The slots are reused in a circle: the seventh spark overwrites the first.
                nextSpark_ = (nextSpark_ + 1) % sparks_.size();
                break;
            }
        }
    }
    // Stored only after the comparisons above, which need the values of the previous update.
    lastOwner_ = base->playerNumber;
    lastAmount_ = base->amount;

    const engine::Vec3 here = base->picturePosition();
    const engine::SpriteRenderer* disc = base->planetSprite.get();
    // The decorator is told only when the picture's position has changed. The far-off initial
    // value of labelsClearOf_ makes the first call go through, and it stays in place until both a
    // disc and a decorator exist.
    if (disc && base->entityDecorator && !(here == labelsClearOf_)) {
        labelsClearOf_ = here;
        const engine::Affine m = transform().worldMatrix();
        // Matches kMarkSize, so the labels clear the owner's mark and not just the bare disc.
        constexpr float kWithOutline = 1.14f;
        // The first size is a radius and is halved; the second is a full width on screen and is
        // not. The hypot is the length of the matrix's x axis, which gives the scale even when the
        // object is rotated.
        base->entityDecorator->keepLabelsClear(here, disc->size.x * 0.5f * std::hypot(m.a, m.b) * kWithOutline,
                                               engine::Screen::pixels(disc->minPoints) * kWithOutline,
                                               engine::kMaxMinimumGrowth);
    }

    if (engine::Transform* count = countText.get()) {
        const float k = phase(captureStart_, kCaptureSeconds * 0.6f);
        // The sine is zero at both ends, so the text neither jumps when the pop starts nor when it
        // stops. Half way, the factor is 1 + 0.55 * 1 * 0.75 = 1.41; the last term makes the
        // second half weaker than the first.
        const float pop = k >= 0 && k < 1 ? 1 + 0.55f * std::sin(kPi * k) * (1 - k * 0.5f) : 1.0f;
        // Multiplies the stored scale, not the current one, so the pop can't build up from frame
        // to frame.
        count->localScale = countScale_ * pop;
    }
}

float CellLook::sinceCapture() const {
    return captureStart_ < 0 ? -1.0f : engine::Time::time() - captureStart_;
}

float CellLook::pulse() const {
    const float k = phase(pulseStart_, kPulseSeconds);
    // Swells to 1.07 half way through and is back at 1 by the end.
    return k >= 0 && k < 1 ? 1 + 0.07f * std::sin(kPi * k) : 1.0f;
}

float CellLook::discPixels(const engine::Camera& camera) const {
    const Cell* base = cell.get();
    const engine::SpriteRenderer* disc = base ? base->planetSprite.get() : nullptr;
    if (!disc) {
        return 0;
    }
    const engine::Affine m = transform().worldMatrix();
    float pixels = disc->size.x * std::hypot(m.a, m.b) * camera.pixelsPerUnit();
    if (disc->minPoints > 0 && pixels > 0) {
        const float wanted = engine::Screen::pixels(disc->minPoints);
        if (pixels < wanted) {
            // Growth stops at the cap even if the wanted size isn't reached. A 20 pixel disc that
            // wants 30 gets 30 if the cap is at least 1.5, otherwise 20 times the cap.
            pixels = std::min(wanted, pixels * engine::kMaxMinimumGrowth);
        }
    }
    return pixels;
}

engine::Color CellLook::ownerColor() const {
    const Cell* base = cell.get();
    // Owner numbers outside the colour table fall back to grey, which keeps the index below in
    // range.
    if (!base || base->playerNumber < 0 ||
        static_cast<std::size_t>(base->playerNumber) >= base->planetBackgroundColors.size()) {
        return {0.6f, 0.6f, 0.6f, 1};
    }
    return base->planetBackgroundColors[static_cast<std::size_t>(base->playerNumber)];
}

std::optional<CellLook::Placed> CellLook::place(const engine::Camera& camera) const {
    Cell* base = cell.get();
    const float disc = base ? discPixels(camera) : 0;
    // A size of 0 covers a missing base, a missing disc and a disc scaled to nothing, so callers
    // that get a value may use its base pointer unchecked.
    if (disc <= 0) {
        return std::nullopt;
    }
    return Placed{base, disc, camera.worldToScreen(base->picturePosition()), ownerColor()};
}

void CellLook::render(engine::Renderer& renderer, const engine::Camera& camera) {
    const std::optional<Placed> placed = place(camera);
    if (!placed) {
        return;
    }
    const auto [base, disc, centre, owner] = *placed;
    const float grow = pulse();
    const bool neutral = base->playerNumber == 0;
    // Made on the first call and then shared by all CellLook objects.
    static const engine::Sprite glow = engine::shapes::glow();
    static const engine::Sprite ring = engine::shapes::ring();

    // This pass draws the shaft only; renderTop calls again with true for the target ring and the
    // count badge.
    drawArrow(renderer, camera, disc, false);
    if (!neutral) {
        const float glowSize = disc * 1.9f * grow;
        renderer.drawQuad(centre, {glowSize, glowSize}, 0, glow.texture.get(), withAlpha(owner, 0.8f));
    }
    const float k = phase(captureStart_, kCaptureSeconds);
    if (k >= 0 && k < 1) {
        // The wave widens from 1.1 to 3.5 disc widths while it fades. At k = 0.5 it is 1.1 + 2.4 *
        // 0.75 = 2.9 widths at half opacity.
        const float wave = disc * (1.1f + 2.4f * easeOut(k));
        renderer.drawQuad(centre, {wave, wave}, 0, ring.texture.get(), withAlpha(towardWhite(owner, 0.3f), 1 - k));
    }
}

void CellLook::renderTop(engine::Renderer& renderer, const engine::Camera& camera) {
    const std::optional<Placed> placed = place(camera);
    if (!placed) {
        return;
    }
    const auto [base, disc, centre, owner] = *placed;
    // The owner's mark on the disc's rim, inside a dark outline, so the base reads as a token and its owner shows
    // without colour: a solid light ring for the player, a notched one for the bot, only the outline for neutral.
    static const engine::Sprite solid = engine::shapes::rimmedRing();
    static const engine::Sprite notched = engine::shapes::notchedRimmedRing(kMarkNotches);
    static const engine::Sprite outline = engine::shapes::thinRim();
    const float ringSize = disc * kMarkSize * pulse();
    switch (ownerMark(base->playerNumber)) {
    case OwnerMark::SolidRing:
        renderer.drawQuad(centre, {ringSize, ringSize}, 0, solid.texture.get(), towardWhite(owner, kMarkLightening));
        break;
    case OwnerMark::NotchedRing:
        renderer.drawQuad(centre, {ringSize, ringSize}, 0, notched.texture.get(), towardWhite(owner, kMarkLightening));
        break;
    case OwnerMark::None:
        renderer.drawQuad(centre, {ringSize, ringSize}, 0, outline.texture.get(), engine::Color{1, 1, 1, 0.8f});
        break;
    }

    for (const Spark& spark : sparks_) {
        const float k = phase(spark.start, kSparkSeconds);
        // Skips slots that were never filled as well as sparks that have run out, so the array
        // needs no count of live entries.
        if (k < 0 || k >= 1) {
            continue;
        }
        const engine::Vec2 rim = centre + engine::Vec2{std::cos(spark.angle), std::sin(spark.angle)} * (disc * 0.5f);
        // Five rays fan out around the spark's direction, 0.45 radians apart, from -0.9 to 0.9.
        for (int i = -2; i <= 2; ++i) {
            const float a = spark.angle + static_cast<float>(i) * 0.45f;
            const engine::Vec2 dir{std::cos(a), std::sin(a)};
            // Each ray moves outward and shrinks at once: its inner end goes from 0.04 to 0.34
            // disc widths off the rim while its length falls from 0.16 to 0.
            const float from = disc * (0.04f + 0.3f * easeOut(k));
            const float to = from + disc * 0.16f * (1 - k);
            renderer.drawLine(rim + dir * from, rim + dir * to, std::max(1.5f, disc * 0.05f), withAlpha(kSpark, 1 - k));
        }
    }
    if (base->selected) {
        drawSelection(renderer, centre, disc);
    }
    drawArrow(renderer, camera, disc, true);
}

void CellLook::drawSelection(engine::Renderer& renderer, engine::Vec2 centre, float disc) {
    static const engine::Sprite ring = engine::shapes::rimmedRing();
    // On the unscaled clock: the choice keeps beating while the game is paused.
    const float beat = 1 + 0.07f * std::sin(static_cast<float>(engine::Time::unscaledTime()) * 2 * kPi * 1.2f);
    // Swings between about 1.44 and 1.66 disc widths, so even at its smallest it stays outside the
    // owner's mark, which peaks near 1.22 during a pulse.
    const float size = disc * 1.55f * beat;
    renderer.drawQuad(centre, {size, size}, 0, ring.texture.get(), engine::Color{1.0f, 0.85f, 0.25f, 1});
}

// Serves both passes from the same end points of the arrow line, point 0 at the base and point 1
// at the aim. With `top` set it draws the target ring and badge and returns; otherwise it draws
// the shaft and head.
void CellLook::drawArrow(engine::Renderer& renderer, const engine::Camera& camera, float disc, bool top) {
    Cell* base = cell.get();
    const engine::LineRenderer* line = base ? base->arrowLine.get() : nullptr;
    if (!line) {
        return;
    }
    const engine::Vec2 from = camera.worldToScreen(line->getPosition(0));
    const engine::Vec2 to = camera.worldToScreen(line->getPosition(1));
    const engine::Vec2 d = to - from;
    const float length = d.length();
    // Callers pass a disc size from place, which is above zero, so getting past this test also
    // means that length is not zero and can be divided by below.
    if (length < disc * 0.6f || line->getPosition(0) == line->getPosition(1)) {
        return; // collapsed, or still inside the base
    }
    const bool snapped = !base->arrowFollowMouse;
    const engine::Vec2 u = d * (1.0f / length);
    const engine::Vec2 n{-u.y, u.x};
    const engine::Color owner = ownerColor();
    // The ring around the target has a radius of 0.71 disc widths at rest, so the tip stops just
    // short of it. An arrow that follows the pointer has no gap.
    const float targetGap = snapped ? disc * 0.72f : 0.0f;
    if (top) {
        if (snapped) {
            static const engine::Sprite ring = engine::shapes::ring();
            const float beat = 1 + 0.06f * std::sin(static_cast<float>(engine::Time::unscaledTime()) * 2 * kPi * 1.5f);
            const float size = disc * 1.42f * beat;
            renderer.drawQuad(to, {size, size}, 0, ring.texture.get(), towardWhite(owner, 0.35f));
        }
        // How many units will leave, on a dark badge along the shaft.
        const std::string count = std::to_string(base->amount);
        const float textPixels = std::max(engine::Screen::pixels(engine::Screen::kMinLabelPoints), disc * 0.42f);
        // The badge sits at the middle of the arrow unless that comes too near the target. With a
        // disc of 100 and a snapped arrow of 400 it is at 200; at 300 the limit 300 - 72 - 100 =
        // 128 wins over 150.
        const engine::Vec2 at = from + u * std::min(length * 0.5f, std::max(disc * 1.1f, length - targetGap - disc));
        const engine::Vec2 box = renderer.measureText(count, textPixels, true);
        static const engine::Sprite round = engine::shapes::disc();
        // The longer side of the text sets both sides of the badge, so it stays round for any
        // number of digits.
        const float badge = std::max(box.x, box.y) + textPixels * 0.5f;
        renderer.drawQuad(at, {badge, badge}, 0, round.texture.get(), engine::Color{0.07f, 0.08f, 0.11f, 0.9f});
        renderer.drawText(count, at, textPixels, engine::Color{1, 1, 1, 1}, engine::TextAlign::Center, true);
        return;
    }
    // A solid shaft with an arrowhead, dark-edged, from the base's rim to the pointer or to the target's ring.
    const float width = std::max(5.0f, disc * 0.2f);
    const float head = width * 2.4f;
    const engine::Vec2 start = from + u * (disc * 0.5f);
    const engine::Vec2 tip = to - u * targetGap;
    // Without room for the head no shaft is drawn. For a disc of 100 the head is 48 long, so a
    // snapped arrow needs 50 + 72 + 48 = 170 pixels from centre to centre.
    if ((tip - start).length() < head) {
        return;
    }
    const engine::Vec2 neck = tip - u * head;
    // Builds the arrow from three triangles, two for the shaft and one for the head. `grow` pushes
    // the edges outward, so one outline serves both the dark border and the fill; with 0 the head
    // is `head` wide at its neck.
    auto shape = [&](float grow, engine::Color color) {
        const float w = width * 0.5f + grow;
        const float h = head * 0.5f + grow;
        const engine::Vec2 s = start - u * grow;
        const engine::Vec2 t = tip + u * (grow * 1.6f);
        const engine::Vec2 k = neck - u * (grow * 0.4f);
        const engine::Vertex v[9] = {
            {s + n * w, {}, color},
            {s - n * w, {}, color},
            {k - n * w, {}, color},
            {s + n * w, {}, color},
            {k - n * w, {}, color},
            {k + n * w, {}, color},
            {k + n * (w + h - width * 0.5f), {}, color},
            {k - n * (w + h - width * 0.5f), {}, color},
            {t, {}, color},
        };
        renderer.drawTriangles(v, nullptr);
    };
    // The larger dark shape goes first and the fill covers its middle, leaving only the border
    // visible.
    shape(std::max(1.5f, width * 0.22f), kOutline);
    shape(0, withAlpha(towardWhite(owner, 0.1f), 0.95f));
}

CellLookTop::CellLookTop() : engine::Renderable(engine::layer::kWorld + 2) {}

void CellLookTop::render(engine::Renderer& renderer, const engine::Camera& camera) {
    if (CellLook* owner = look.get()) {
        owner->renderTop(renderer, camera);
    }
}

UnitTrail::UnitTrail() : engine::Renderable(engine::layer::kWorld + 4) {}

void UnitTrail::render(engine::Renderer& renderer, const engine::Camera& camera) {
    const engine::SpriteRenderer* sprite = picture.get();
    if (!sprite) {
        return;
    }
    const engine::Vec3 here = transform().position();
    // The trail is measured from the position at the first render, so that first frame has no
    // length to draw.
    if (!started_) {
        started_ = true;
        start_ = here;
        return;
    }
    const engine::Vec3 flown = here - start_;
    const float distance = flown.length();
    const engine::Affine m = transform().worldMatrix();
    const float scale = std::hypot(m.a, m.b);
    // Grows with the distance flown until it reaches 2.6 picture widths, then keeps that length.
    const float length = std::min(distance, sprite->size.x * scale * 2.6f);
    // Also stops a projectile that hasn't moved, whose distance of 0 would be divided by below.
    if (length * camera.pixelsPerUnit() < 2) {
        return;
    }
    const engine::Vec3 back = flown * (1.0f / distance);
    const engine::Vec2 head = camera.worldToScreen(here - back * (sprite->size.x * scale * 0.3f));
    const engine::Vec2 tail = camera.worldToScreen(here - back * length);
    const engine::Vec2 d = head - tail;
    const float pixels = d.length();
    if (pixels < 1) {
        return;
    }
    const engine::Vec2 n{-d.y / pixels, d.x / pixels};
    const float half = std::max(1.0f, sprite->size.y * scale * camera.pixelsPerUnit() * 0.3f);
    const engine::Color near = withAlpha(towardWhite(sprite->color, 0.25f), 0.55f);
    const engine::Color far = withAlpha(sprite->color, 0);
    // The colours blend across the triangle, so the trail fades from 0.55 opacity at its wide end
    // to nothing at its point.
    const engine::Vertex v[3] = {{head + n * half, {}, near}, {head - n * half, {}, near}, {tail, {}, far}};
    renderer.drawTriangles(v, nullptr);
}

} // namespace game
