#include "engine/contact_grid.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace engine {

namespace {

// At most this many cells per usable circle (plus a small floor): a wide, sparse field gets coarser cells rather
// than a prefix sum over millions of empty ones. Coarser cells only cost extra candidate tests, never a miss.
constexpr double kCellsPerCircle = 2.0;
constexpr double kMinCells = 16.0;

bool usable(const TriggerCircle& c) {
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.radius) && c.radius >= 0.0f;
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
    valid_.clear();

    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    float maxRadius = 0.0f;
    for (std::uint32_t i = 0; i < circles.size(); ++i) {
        const TriggerCircle& c = circles[i];
        if (!usable(c)) {
            continue;
        }
        if (valid_.empty()) {
            minX = maxX = c.x;
            minY = maxY = c.y;
        } else {
            minX = std::min<double>(minX, c.x);
            maxX = std::max<double>(maxX, c.x);
            minY = std::min<double>(minY, c.y);
            maxY = std::max<double>(maxY, c.y);
        }
        maxRadius = std::max(maxRadius, c.radius);
        valid_.push_back(i);
    }
    const std::size_t n = valid_.size();
    // Points alone never overlap: the test is strict and their radius sum is 0.
    if (n < 2 || maxRadius <= 0.0f) {
        return;
    }

    // Two overlapping circles are less than 2 * maxRadius apart on each axis, so with cells at least that wide
    // they sit in the same or adjacent cells.
    const double spanX = maxX - minX;
    const double spanY = maxY - minY;
    const double cellLimit = std::max(kMinCells, kCellsPerCircle * static_cast<double>(n));
    double cell = std::max({2.0 * static_cast<double>(maxRadius), std::sqrt(spanX * spanY / cellLimit),
                            std::max(spanX, spanY) / cellLimit});
    double dimX = std::floor(spanX / cell) + 1.0;
    double dimY = std::floor(spanY / cell) + 1.0;
    while (dimX * dimY > cellLimit) {
        cell *= 1.25;
        dimX = std::floor(spanX / cell) + 1.0;
        dimY = std::floor(spanY / cell) + 1.0;
    }
    const auto columns = static_cast<std::uint32_t>(dimX);
    const auto rows = static_cast<std::uint32_t>(dimY);
    const std::uint32_t cells = columns * rows;
    const double invCell = 1.0 / cell;

    cellOf_.resize(n);
    cellStart_.assign(static_cast<std::size_t>(cells) + 1, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const TriggerCircle& c = circles[valid_[k]];
        const auto column = std::min(columns - 1, static_cast<std::uint32_t>((c.x - minX) * invCell));
        const auto row = std::min(rows - 1, static_cast<std::uint32_t>((c.y - minY) * invCell));
        const std::uint32_t index = row * columns + column;
        cellOf_[k] = index;
        ++cellStart_[index + 1];
    }
    for (std::uint32_t c = 0; c < cells; ++c) {
        cellStart_[c + 1] += cellStart_[c];
    }
    // Scatter with a moving cursor per cell, then shift the cursors back into start offsets.
    sorted_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        sorted_[cellStart_[cellOf_[k]]++] = circles[valid_[k]];
    }
    for (std::uint32_t c = cells; c > 0; --c) {
        cellStart_[c] = cellStart_[c - 1];
    }
    cellStart_[0] = 0;

    // Each cell meets itself, its right neighbour and the three cells below it (contiguous in cell order), so every
    // adjacent pair of cells is visited exactly once.
    for (std::uint32_t row = 0; row < rows; ++row) {
        for (std::uint32_t column = 0; column < columns; ++column) {
            const std::uint32_t c = row * columns + column;
            const std::uint32_t begin = cellStart_[c];
            const std::uint32_t end = cellStart_[c + 1];
            if (begin == end) {
                continue;
            }
            for (std::uint32_t i = begin; i < end; ++i) {
                for (std::uint32_t j = i + 1; j < end; ++j) {
                    testPair(sorted_[i], sorted_[j]);
                }
            }
            if (column + 1 < columns) {
                testCells(begin, end, cellStart_[c + 1], cellStart_[c + 2]);
            }
            if (row + 1 < rows) {
                const std::uint32_t below = c + columns;
                const std::uint32_t first = column > 0 ? below - 1 : below;
                const std::uint32_t last = column + 1 < columns ? below + 1 : below;
                testCells(begin, end, cellStart_[first], cellStart_[last + 1]);
            }
        }
    }
}

void ContactGrid::testPair(const TriggerCircle& p, const TriggerCircle& q) {
    if (p.id != q.id && overlaps(p, q)) {
        pairs_.push_back(p.id < q.id ? ContactPair{p.id, q.id} : ContactPair{q.id, p.id});
    }
}

void ContactGrid::testCells(std::uint32_t beginA, std::uint32_t endA, std::uint32_t beginB, std::uint32_t endB) {
    for (std::uint32_t i = beginA; i < endA; ++i) {
        for (std::uint32_t j = beginB; j < endB; ++j) {
            testPair(sorted_[i], sorted_[j]);
        }
    }
}

} // namespace engine
