#include "presentation/picture_spread.h"

#include "battle/cell.h"
#include "engine/camera.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace game {

namespace {

constexpr int kRounds = 64;
constexpr float kSameSpot = 1e-3f; // pixels
// Discs drawn at one spot part along these directions (by the later disc's position in the list), so that a
// crowd at one spot opens into a fan instead of a line.
constexpr std::array<engine::Vec2, 8> kPartings{{{1, 0},
                                                 {0, 1},
                                                 {-1, 0},
                                                 {0, -1},
                                                 {0.7071068f, 0.7071068f},
                                                 {-0.7071068f, 0.7071068f},
                                                 {-0.7071068f, -0.7071068f},
                                                 {0.7071068f, -0.7071068f}}};
// Each push turns a little off the line between the two discs, one way or the other by the pair, so that a crowd
// on one line (or at one spot) can leave it instead of only stretching along it.
constexpr float kTurnCos = 0.9800666f; // cos 0.2
constexpr float kTurnSin = 0.1986693f; // sin 0.2
// The spread keeps the pictures a point apart.
constexpr float kGapPoints = 1;
// A picture leaves its base by at most this many of its radii: a small crowd opens into a ring around its
// places, a crowd too dense for that stays near them.
constexpr float kMaxShiftRadii = 4;

/// The way from disc `i` to disc `j` when they are drawn at one spot: the way between their own centres, or a
/// fixed one when those are one spot too.
engine::Vec2 partingDirection(std::span<const DrawnDisc> discs, std::size_t i, std::size_t j) {
    const engine::Vec2 apart = discs[j].centre - discs[i].centre;
    const float length = apart.length();
    return length > kSameSpot ? apart * (1 / length) : kPartings[std::max(i, j) % kPartings.size()];
}

} // namespace

std::vector<engine::Vec2> spreadDiscs(std::span<const DrawnDisc> discs, const SpreadLimits& limits) {
    const float gap = limits.gap;
    const std::size_t n = discs.size();
    std::vector<engine::Vec2> at(n);
    float widest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        at[i] = discs[i].centre;
        widest = std::max(widest, discs[i].radius);
    }
    std::vector<std::size_t> order(n);
    std::vector<float> xs(n);
    for (int round = 0; round < kRounds; ++round) {
        // A sweep along x finds the candidate pairs; the order is taken once per round.
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(),
                  [&at](std::size_t a, std::size_t b) { return at[a].x != at[b].x ? at[a].x < at[b].x : a < b; });
        for (std::size_t k = 0; k < n; ++k) {
            xs[k] = at[order[k]].x;
        }
        bool overlapped = false;
        for (std::size_t a = 0; a < n; ++a) {
            const std::size_t i = order[a];
            const float reach = discs[i].radius + widest + gap;
            for (std::size_t b = a + 1; b < n && xs[b] - xs[a] < reach; ++b) {
                const std::size_t j = order[b];
                const engine::Vec2 d = at[j] - at[i];
                const float need = discs[i].radius + discs[j].radius + gap;
                const float distance = d.length();
                if (distance >= need) {
                    continue;
                }
                overlapped = true;
                const engine::Vec2 along = distance > kSameSpot ? d * (1 / distance) : partingDirection(discs, i, j);
                const float turn = (i + j) % 2 == 0 ? kTurnSin : -kTurnSin;
                const engine::Vec2 direction{along.x * kTurnCos - along.y * turn, along.x * turn + along.y * kTurnCos};
                const float push = (need - distance) * 0.5f / kTurnCos;
                at[i] = at[i] - direction * push;
                at[j] = at[j] + direction * push;
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            const DrawnDisc& disc = discs[i];
            const engine::Vec2 shift = at[i] - disc.centre;
            const float length = shift.length();
            const float most = limits.maxShiftRadii * disc.radius;
            if (length > most) {
                at[i] = disc.centre + shift * (most / length);
            }
            const bool onScreen = disc.centre.x >= 0 && disc.centre.x <= limits.screen.x && disc.centre.y >= 0 &&
                                  disc.centre.y <= limits.screen.y;
            if (onScreen && limits.screen.x > 2 * disc.radius && limits.screen.y > 2 * disc.radius) {
                at[i].x = std::clamp(at[i].x, disc.radius, limits.screen.x - disc.radius);
                at[i].y = std::clamp(at[i].y, disc.radius, limits.screen.y - disc.radius);
            }
        }
        if (!overlapped) {
            break;
        }
    }
    return at;
}

void BasePictureSpread::update(const std::vector<engine::Ref<engine::GameObject>>& bases,
                               const engine::Camera& camera) {
    // Asked every tick: most ticks change nothing the layout depends on.
    const bool sameView = key_.centre == camera.center && key_.viewHeight == camera.viewHeight &&
                          key_.width == camera.viewportWidth() && key_.height == camera.viewportHeight() &&
                          key_.pixelsPerPoint == engine::Screen::pixelsPerPoint();
    if (sameView && std::equal(bases.begin(), bases.end(), key_.bases.begin(), key_.bases.end(),
                               [](const auto& handle, engine::ObjectId id) { return handle.id() == id; })) {
        return;
    }
    key_ = {camera.center,
            camera.viewHeight,
            camera.viewportWidth(),
            camera.viewportHeight(),
            engine::Screen::pixelsPerPoint(),
            {}};
    for (const auto& handle : bases) {
        key_.bases.push_back(handle.id());
    }

    struct Picture {
        Cell* cell;
        engine::Transform* transform;
    };
    std::vector<Picture> pictures;
    std::vector<DrawnDisc> discs;
    const float pixelsPerUnit = camera.pixelsPerUnit();
    for (const auto& handle : bases) {
        Cell* cell = cellOf(handle);
        engine::SpriteRenderer* disc = cell ? cell->planetSprite.get() : nullptr;
        // Only a disc on a picture of its own can be drawn beside its base.
        if (!disc || &disc->gameObject() == &cell->gameObject()) {
            continue;
        }
        const float pixels = disc->size.x * std::abs(disc->transform().lossyScale().x) * pixelsPerUnit;
        pictures.push_back({cell, &disc->transform()});
        discs.push_back({camera.worldToScreen(cell->transform().position()),
                         0.5f * pixels * engine::minimumGrowth(pixels, disc->minPoints)});
    }
    const SpreadLimits limits{
        engine::Screen::pixels(kGapPoints),
        kMaxShiftRadii,
        {static_cast<float>(camera.viewportWidth()), static_cast<float>(camera.viewportHeight())}};
    const std::vector<engine::Vec2> drawn = spreadDiscs(discs, limits);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const engine::Vec2 shift = drawn[i] - discs[i].centre;
        if (shift == engine::Vec2{}) {
            pictures[i].transform->localPosition = {}; // exactly on the base
            continue;
        }
        // Screen y runs down, world y up.
        const engine::Vec3 worldShift{shift.x / pixelsPerUnit, -shift.y / pixelsPerUnit, 0};
        pictures[i].transform->setPosition(pictures[i].cell->transform().position() + worldShift);
    }
}

} // namespace game
