#include "engine/contact_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

namespace engine {

namespace {

// Cells slightly wider than the largest diameter, so rounding in the cell index never splits an overlapping pair
// across two cells that are not neighbours.
constexpr double kCellMargin = 1.0 + 1.0 / 65536.0;
// Rows and columns stay below this, so a cell key (row * width + column) fits 64 bits. A spread too wide for it gets
// coarser cells: extra candidate tests, never a miss.
constexpr double kMaxCellsPerAxis = 1073741824.0; // 2^30
constexpr int kMaxDigitBits = 11;

bool usable(const TriggerCircle& c) {
    // v - v is 0 for a finite v and NaN otherwise: one compare instead of a branch per field.
    const float zero = (c.x - c.x) + (c.y - c.y) + (c.radius - c.radius);
    return zero == 0.0f && c.radius >= 0.0f;
}

} // namespace

bool ContactGrid::overlaps(const TriggerCircle& p, const TriggerCircle& q) {
    // Double precision keeps far-apart or huge coordinates from overflowing the squares.
    const double dx = static_cast<double>(p.x) - q.x;
    const double dy = static_cast<double>(p.y) - q.y;
    const double reach = static_cast<double>(p.radius) + q.radius;
    return dx * dx + dy * dy < reach * reach;
}

void ContactGrid::clear() {
    previous_.clear();
    pairs_.clear();
    entered_.clear();
}

const std::vector<ContactPair>& ContactGrid::update(std::span<const TriggerCircle> circles) {
    collectPairs(circles);
    std::sort(pairs_.begin(), pairs_.end());
    // The same id given twice would otherwise report its pairs twice.
    pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());

    entered_.clear();
    std::set_difference(pairs_.begin(), pairs_.end(), previous_.begin(), previous_.end(), std::back_inserter(entered_));
    previous_.swap(pairs_);
    return entered_;
}

void ContactGrid::collectPairs(std::span<const TriggerCircle> circles) {
    pairs_.clear();

    std::size_t n = 0;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f, maxRadius = 0.0f;
    for (const TriggerCircle& c : circles) {
        if (!usable(c)) {
            continue;
        }
        if (n++ == 0) {
            minX = maxX = c.x;
            minY = maxY = c.y;
        } else {
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
        }
        maxRadius = std::max(maxRadius, c.radius);
    }
    // Points alone never overlap: the test is strict and their radius sum is 0.
    if (n < 2 || maxRadius <= 0.0f) {
        return;
    }

    // Two overlapping circles are less than 2 * maxRadius apart on each axis, so with cells at least that wide
    // they sit in the same or adjacent cells.
    const double spanX = static_cast<double>(maxX) - minX;
    const double spanY = static_cast<double>(maxY) - minY;
    const double cell = std::max(
        {2.0 * static_cast<double>(maxRadius) * kCellMargin, spanX / kMaxCellsPerAxis, spanY / kMaxCellsPerAxis});
    const double invCell = 1.0 / cell;
    const auto columns = static_cast<std::uint64_t>(spanX * invCell) + 1;
    const auto rows = static_cast<std::uint64_t>(spanY * invCell) + 1;
    // A spare column that no circle occupies: the last cell of a row and the first of the next are never neighbours.
    const std::uint64_t width = columns + 1;

    keyed_.resize(n);
    std::size_t k = 0;
    for (std::uint32_t i = 0; i < circles.size(); ++i) {
        const TriggerCircle& c = circles[i];
        if (!usable(c)) {
            continue;
        }
        const auto column =
            std::min(columns - 1, static_cast<std::uint64_t>((static_cast<double>(c.x) - minX) * invCell));
        const auto row = std::min(rows - 1, static_cast<std::uint64_t>((static_cast<double>(c.y) - minY) * invCell));
        keyed_[k++] = {row * width + column, i};
    }
    // The widest key has at most 64 bits, so its width always fits an int.
    sortByCell(static_cast<int>(std::bit_width((rows - 1) * width + columns - 1)));

    bodies_.resize(n);
    cellKey_.clear();
    cellBegin_.clear();
    for (k = 0; k < n; ++k) {
        const TriggerCircle& c = circles[keyed_[k].index];
        bodies_[k] = {c.x, c.y, c.radius, c.id, c.group};
        if (k == 0 || keyed_[k].cell != keyed_[k - 1].cell) {
            cellKey_.push_back(keyed_[k].cell);
            cellBegin_.push_back(static_cast<std::uint32_t>(k));
        }
    }
    cellBegin_.push_back(static_cast<std::uint32_t>(n));

    // Each cell meets itself, its right neighbour (next in key order, so contiguous) and the three cells of the next
    // row (contiguous too), so every adjacent pair of cells is visited exactly once. The next row's cells are found by
    // a cursor that only moves forward, as the keys it looks for only grow.
    const std::size_t cellCount = cellKey_.size();
    std::size_t next = 0;
    for (std::size_t u = 0; u < cellCount; ++u) {
        const std::uint64_t key = cellKey_[u];
        const std::uint32_t end = cellBegin_[u + 1];
        const std::uint32_t sameEnd = u + 1 < cellCount && cellKey_[u + 1] == key + 1 ? cellBegin_[u + 2] : end;
        const std::uint64_t nextFirst = key + width - 1;
        while (next < cellCount && cellKey_[next] < nextFirst) {
            ++next;
        }
        std::size_t nextLast = next;
        while (nextLast < cellCount && cellKey_[nextLast] <= nextFirst + 2) {
            ++nextLast;
        }
        const std::uint32_t nextBegin = cellBegin_[next];
        const std::uint32_t nextEnd = cellBegin_[nextLast];

        for (std::uint32_t i = cellBegin_[u]; i < end; ++i) {
            const Body& p = bodies_[i];
            // The same arithmetic as overlaps(), on values widened once.
            const auto test = [&](const Body& q) {
                const double dx = p.x - q.x;
                const double dy = p.y - q.y;
                const double reach = p.radius + q.radius;
                if (dx * dx + dy * dy < reach * reach && p.id != q.id && (p.group == 0 || p.group != q.group)) {
                    pairs_.push_back(p.id < q.id ? ContactPair{p.id, q.id} : ContactPair{q.id, p.id});
                }
            };
            for (std::uint32_t j = i + 1; j < sameEnd; ++j) {
                test(bodies_[j]);
            }
            for (std::uint32_t j = nextBegin; j < nextEnd; ++j) {
                test(bodies_[j]);
            }
        }
    }
}

void ContactGrid::sortByCell(int keyBits) {
    // Least significant digit first; each pass is stable, so a cell keeps its circles in input order.
    const int passes = (keyBits + kMaxDigitBits - 1) / kMaxDigitBits;
    if (passes == 0) {
        return;
    }
    const int digitBits = (keyBits + passes - 1) / passes;
    const std::size_t buckets = std::size_t{1} << digitBits;
    const std::uint64_t mask = buckets - 1;
    histogram_.resize(buckets);
    scratch_.resize(keyed_.size());
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * digitBits;
        // A digit is below `buckets`, so it fits a size_t where that is 32 bits wide (the browser build).
        const auto digit = [shift, mask](std::uint64_t cell) {
            return static_cast<std::size_t>((cell >> shift) & mask);
        };
        std::fill(histogram_.begin(), histogram_.end(), 0u);
        for (const Keyed& e : keyed_) {
            ++histogram_[digit(e.cell)];
        }
        // A digit that every key shares leaves the order as it is.
        if (histogram_[digit(keyed_.front().cell)] == keyed_.size()) {
            continue;
        }
        std::uint32_t sum = 0;
        for (std::uint32_t& h : histogram_) {
            const std::uint32_t count = h;
            h = sum;
            sum += count;
        }
        for (const Keyed& e : keyed_) {
            scratch_[histogram_[digit(e.cell)]++] = e;
        }
        keyed_.swap(scratch_);
    }
}

} // namespace engine
