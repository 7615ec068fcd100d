/*
 * Collects triangles as inclusive pixel spans per row, then merges them into a sorted list. A set
 * runs begin, the add calls, then finish. Rows are indexed from top_, and touched_ lists those
 * holding spans, so finish skips empty ones. It also empties them, which begin does not, so finish
 * must run before the next begin.
 */
#include "engine/span_fill.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

void SpanFill::begin(int left, int top, int right, int bottom) {
    left_ = left;
    top_ = top;
    right_ = std::max(left, right);
    bottom_ = std::max(top, bottom);
    if (rows_.size() < static_cast<std::size_t>(bottom_ - top_)) {
        rows_.resize(static_cast<std::size_t>(bottom_ - top_));
    }
    touched_.clear();
}

void SpanFill::add(Vec2 a, Vec2 b, Vec2 c) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y) ||
        !std::isfinite(c.x) || !std::isfinite(c.y)) {
        return;
    }
    // Sorted top to bottom: the edge a-c spans every row, a-b and b-c the rows above and below b.
    if (b.y < a.y) {
        std::swap(a, b);
    }
    if (c.y < a.y) {
        std::swap(a, c);
    }
    if (c.y < b.y) {
        std::swap(b, c);
    }
    // A level edge has no height to divide by, so one end's x is returned.
    const auto xAt = [](Vec2 p, Vec2 q, float y) {
        return q.y == p.y ? (y < p.y ? p.x : q.x) : p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
    };
    // A row counts when its centre lies within a.y..c.y: 1.2 to 3.7 gives ceil(0.7) = 1 to
    // floor(3.2) = 3.
    const int firstRow = std::max(top_, static_cast<int>(std::ceil(a.y - 0.5f)));
    const int lastRow = std::min(bottom_ - 1, static_cast<int>(std::floor(c.y - 0.5f)));
    for (int row = firstRow; row <= lastRow; ++row) {
        const float y = static_cast<float>(row) + 0.5f;
        const float across = xAt(a, c, y);
        const float side = y < b.y ? xAt(a, b, y) : xAt(b, c, y);
        const float lo = std::min(across, side);
        const float hi = std::max(across, side);
        const int x0 = std::max(left_, static_cast<int>(std::ceil(lo - 0.5f)));
        const int x1 = std::min(right_ - 1, static_cast<int>(std::floor(hi - 0.5f)));
        if (x0 > x1) {
            continue;
        }
        auto& spans = rows_[static_cast<std::size_t>(row - top_)];
        // Listing a row only at its first span keeps touched_ free of duplicates; finish would
        // call front() on an already emptied row.
        if (spans.empty()) {
            touched_.push_back(row);
        }
        spans.emplace_back(x0, x1);
    }
}

void SpanFill::finish(std::vector<PixelSpan>& out) {
    out.clear();
    std::sort(touched_.begin(), touched_.end());
    for (int row : touched_) {
        auto& spans = rows_[static_cast<std::size_t>(row - top_)];
        std::sort(spans.begin(), spans.end());
        PixelSpan current{row, spans.front().first, spans.front().second};
        for (std::size_t i = 1; i < spans.size(); ++i) {
            // The + 1 joins neighbours: 2..4 and 5..7 become 2..7, but 6..7 would stay apart.
            if (spans[i].first <= current.x1 + 1) {
                current.x1 = std::max(current.x1, spans[i].second);
            } else {
                out.push_back(current);
                current = {row, spans[i].first, spans[i].second};
            }
        }
        out.push_back(current);
        spans.clear();
    }
    touched_.clear();
}

} // namespace engine
