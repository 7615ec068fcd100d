/*
 * Boils the battle down to one number: bases and shots are gathered as rows of three integers,
 * sorted, and fed row by row to the hash, so that equal fields end in equal values.
 */
#include "battle/field_hash.h"

#include "battle/bullet.h"
#include "battle/cell.h"
#include "engine/game_object.h"
#include "engine/scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

namespace game {

namespace {

/// FNV-1a over 64-bit words.
class Fnv {
public:
    // Feeds the lowest byte first by shifting, so the byte order of the machine does not matter.
    void add(std::int64_t word) {
        auto bits = static_cast<std::uint64_t>(word);
        for (int i = 0; i < 8; ++i) {
            value_ ^= (bits >> (8 * i)) & 0xffu;
            value_ *= 0x100000001b3ULL;
        }
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

std::int64_t rounded(float v) {
    // 1.23456 becomes 12346; halves round away from zero.
    return static_cast<std::int64_t>(std::llround(static_cast<double>(v) * 1e4));
}

} // namespace

std::uint64_t fieldHash() {
    // Without a scene the result is 0, while an empty field still hashes its two counts.
    if (!engine::Scene::exists()) {
        return 0;
    }
    const engine::Scene& scene = engine::Scene::current();
    std::vector<std::array<std::int64_t, 3>> bases;
    for (const Cell* cell : scene.componentsOfType<Cell>()) {
        bases.push_back({cell->id, cell->playerNumber, cell->amount});
    }
    std::vector<std::array<std::int64_t, 3>> shots;
    for (const Bullet* bullet : scene.componentsOfType<Bullet>()) {
        engine::Vec3 at = bullet->transform().position();
        shots.push_back({bullet->getPlayerNumber(), rounded(at.x), rounded(at.y)});
    }
    std::sort(bases.begin(), bases.end());
    std::sort(shots.begin(), shots.end());
    Fnv fnv;
    // The counts keep the two lists apart: without them, one base and one shot with the same three
    // words would give the same value.
    fnv.add(static_cast<std::int64_t>(bases.size()));
    for (const auto& b : bases) {
        for (std::int64_t w : b) {
            fnv.add(w);
        }
    }
    fnv.add(static_cast<std::int64_t>(shots.size()));
    for (const auto& s : shots) {
        for (std::int64_t w : s) {
            fnv.add(w);
        }
    }
    return fnv.value();
}

} // namespace game
