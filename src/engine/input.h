#pragma once

#include "engine/math.h"

#include <vector>

namespace engine {

/// One pointer event of this frame; mouse buttons and touches both arrive as pointer events (button 0 = primary).
struct PointerEvent {
    enum class Type { Down, Up, Move };
    Type type = Type::Move;
    Vec2 position; ///< screen pixels, origin top left
    int button = 0;
    bool overUi = false; ///< a UI element took it; the world should not react
};

/// Pointer state as of the current frame. The engine feeds SDL's mouse (and touch, which SDL turns into mouse)
/// events in; tests feed events with push().
class Input {
public:
    static Vec2 pointerPosition() { return position_; }
    static bool pointerHeld() { return held_; }
    /// Events that arrived since the previous frame, in order.
    static std::vector<PointerEvent>& events() { return events_; }
    static void push(PointerEvent event);
    static void clearFrame() { events_.clear(); }
    static void reset();

private:
    static inline Vec2 position_;
    static inline bool held_ = false;
    static inline std::vector<PointerEvent> events_;
    static inline std::vector<PointerEvent> queued_;
    friend class Engine;
    static void beginFrame();
};

} // namespace engine
