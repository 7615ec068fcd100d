/*
 * Carries input from displayed frames to simulation ticks. Pushed events collect in per-frame
 * lists, endFrame moves them to a queue stamped with the next tick, and beginTick delivers what is
 * due and updates the pointer state. All state is static, so reset clears it for everyone.
 */
#include "engine/input.h"

#include <algorithm>

namespace engine {

void Input::push(PointerEvent event) {
    framePointers_.push_back(event);
}

void Input::push(KeyEvent event) {
    frameKeys_.push_back(event);
}

void Input::pushAt(const StampedInput& stamped) {
    queued_.push_back(stamped);
}

std::vector<PointerEvent>& Input::beginFrame() {
    return framePointers_;
}

void Input::endFrame(std::uint64_t nextTick) {
    for (const PointerEvent& e : framePointers_) {
        // Pointer events are copied here, after beginFrame lent them out by reference, so changes
        // made to them in between are carried along.
        queued_.push_back({nextTick, false, e, {}});
    }
    for (const KeyEvent& k : frameKeys_) {
        queued_.push_back({nextTick, true, {}, k});
    }
    framePointers_.clear();
    // The keys stay readable for a frame after being queued; the swap also reuses the old list's
    // storage.
    shownKeys_.swap(frameKeys_);
    frameKeys_.clear();
}

void Input::beginTick(std::uint64_t tick) {
    events_.clear();
    keys_.clear();
    if (queued_.empty()) {
        return;
    }
    // Stable: events due at the same tick keep their arrival order.
    auto due =
        std::stable_partition(queued_.begin(), queued_.end(), [tick](const StampedInput& s) { return s.tick <= tick; });
    for (auto it = queued_.begin(); it != due; ++it) {
        StampedInput delivered = *it;
        // A late event is restamped: one queued for tick 5 but delivered at tick 8 is recorded as
        // 8, so a replay repeats what happened.
        delivered.tick = tick;
        if (recording_) {
            recorded_.push_back(delivered);
        }
        if (delivered.isKey) {
            keys_.push_back(delivered.key);
            continue;
        }
        const PointerEvent& e = delivered.pointer;
        events_.push_back(e);
        position_ = e.position;
        if (e.button == 0 && e.type == PointerEvent::Type::Down) {
            held_ = true;
        } else if (e.button == 0 && e.type == PointerEvent::Type::Up) {
            held_ = false;
        }
    }
    queued_.erase(queued_.begin(), due);
}

void Input::setRecording(bool on) {
    recording_ = on;
    if (on) {
        recorded_.clear();
    }
}

void Input::reset() {
    position_ = {};
    held_ = false;
    events_.clear();
    keys_.clear();
    framePointers_.clear();
    frameKeys_.clear();
    shownKeys_.clear();
    queued_.clear();
    recorded_.clear();
    recording_ = false;
}

} // namespace engine
