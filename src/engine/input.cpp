#include "engine/input.h"

namespace engine {

void Input::push(PointerEvent event) {
    queued_.push_back(event);
}

void Input::beginFrame() {
    events_.swap(queued_);
    queued_.clear();
    for (const PointerEvent& e : events_) {
        position_ = e.position;
        if (e.button == 0 && e.type == PointerEvent::Type::Down) {
            held_ = true;
        } else if (e.button == 0 && e.type == PointerEvent::Type::Up) {
            held_ = false;
        }
    }
}

void Input::reset() {
    position_ = {};
    held_ = false;
    events_.clear();
    queued_.clear();
}

} // namespace engine
