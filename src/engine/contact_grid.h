#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

/// A circular trigger volume in world units; `id` is the caller's stable identity for it.
struct TriggerCircle {
    std::uint64_t id;
    float x;
    float y;
    float radius;
    std::uint32_t group = 0; // circles of one nonzero group never pair (friendly projectiles)
};

/// An overlapping pair of triggers, always with a < b.
struct ContactPair {
    std::uint64_t a;
    std::uint64_t b;

    friend bool operator==(const ContactPair&, const ContactPair&) = default;
    // clang-tidy 14 reads the 0 that a defaulted <=> compares against as a null pointer.
    friend auto operator<=>(const ContactPair&, const ContactPair&) = default; // NOLINT(modernize-use-nullptr)
};

/// Broad phase for trigger circles: a sparse grid with cells as wide as the largest circle, rebuilt every frame by
/// radix sort of the occupied cells, so the cost grows with the number of circles, not its square nor the field's
/// area. Buffers are kept between calls; a steady frame allocates nothing.
class ContactGrid {
public:
    /// Finds every overlapping pair among `circles` (distance < ra + rb) and returns the pairs that overlap now but
    /// did not at the previous call, sorted by (a, b). Ids are stable identities chosen by the caller.
    /// Circles with a NaN, infinite or negative radius or a non-finite centre are skipped; a radius of 0 is a point.
    /// The returned list stays valid until the next call of update() or clear().
    const std::vector<ContactPair>& update(std::span<const TriggerCircle> circles);

    /// Forgets the previous frame's pairs (scene change): the next update reports every overlap as new.
    void clear();

    /// Every pair that overlapped at the last update, sorted by (a, b).
    const std::vector<ContactPair>& current() const { return previous_; }

    /// The overlap test the grid applies to a candidate pair: centre distance strictly below the radius sum.
    static bool overlaps(const TriggerCircle& p, const TriggerCircle& q);

private:
    /// A usable circle in cell order, widened once so the overlap test needs no conversions.
    struct Body {
        double x;
        double y;
        double radius;
        std::uint64_t id;
        std::uint32_t group;
    };
    struct Keyed {
        std::uint64_t cell;  // row * width + column
        std::uint32_t index; // into the input span
    };

    void collectPairs(std::span<const TriggerCircle> circles);
    void sortByCell(int keyBits);

    std::vector<Keyed> keyed_;             // usable circles with their cell, sorted by cell
    std::vector<Keyed> scratch_;           // the other radix-sort buffer
    std::vector<std::uint32_t> histogram_; // one radix digit's counts
    std::vector<Body> bodies_;             // usable circles ordered by cell
    std::vector<std::uint64_t> cellKey_;   // occupied cells, ascending
    std::vector<std::uint32_t> cellBegin_; // bodies of cellKey_[u] are bodies_[cellBegin_[u] .. cellBegin_[u + 1])
    std::vector<ContactPair> previous_;    // pairs of the last update, sorted and unique
    std::vector<ContactPair> pairs_;       // pairs of this update while it is being built
    std::vector<ContactPair> entered_;     // pairs in pairs_ but not in previous_
};

} // namespace engine
