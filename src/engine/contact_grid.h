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
};

/// An overlapping pair of triggers, always with a < b.
struct ContactPair {
    std::uint64_t a;
    std::uint64_t b;

    friend bool operator==(const ContactPair&, const ContactPair&) = default;
    friend auto operator<=>(const ContactPair&, const ContactPair&) = default;
};

/// Broad phase for trigger circles: a uniform grid rebuilt every frame by counting sort, so the cost grows with the
/// number of circles, not its square. Buffers are kept between calls; a steady frame allocates nothing.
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
    void collectPairs(std::span<const TriggerCircle> circles);
    void testPair(const TriggerCircle& p, const TriggerCircle& q);
    void testCells(std::uint32_t beginA, std::uint32_t endA, std::uint32_t beginB, std::uint32_t endB);

    std::vector<std::uint32_t> valid_;     // indices of usable circles in the input
    std::vector<std::uint32_t> cellOf_;    // cell of valid_[k]
    std::vector<std::uint32_t> cellStart_; // prefix sums: circles of cell c are sorted_[cellStart_[c] .. c+1)
    std::vector<TriggerCircle> sorted_;    // usable circles ordered by cell
    std::vector<ContactPair> previous_;    // pairs of the last update, sorted and unique
    std::vector<ContactPair> pairs_;       // pairs of this update while it is being built
    std::vector<ContactPair> entered_;     // pairs in pairs_ but not in previous_
};

} // namespace engine
