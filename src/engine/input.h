#pragma once

#include "engine/math.h"

#include <cstdint>
#include <vector>

namespace engine {

/// One pointer event; mouse buttons and touches both arrive as pointer events (button 0 = primary).
struct PointerEvent {
    enum class Type { Down, Up, Move };
    Type type = Type::Move;
    Vec2 position; ///< screen pixels, origin top left
    int button = 0;
    bool overUi = false; ///< a UI element took it; the world should not react

    friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

/// One key press that reaches the scene (F11 is handled by the engine itself: it toggles fullscreen).
struct KeyEvent {
    enum class Key { Escape, P, Tab };
    Key key = Key::Escape;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

/// An input event as delivered: the tick it reached the scene in, and what it was.
struct StampedInput {
    std::uint64_t tick = 0;
    bool isKey = false;
    PointerEvent pointer;
    KeyEvent key;

    friend bool operator==(const StampedInput&, const StampedInput&) = default;
};

/// Input in two rhythms. Events that arrive during a displayed frame first reach the UI (which runs while the game
/// is paused), then wait in a queue and reach the scene at the start of the next simulation tick, each stamped with
/// that tick's number; so a recorded list of (tick, event) replays a battle exactly. The engine feeds SDL's mouse,
/// touch and key events in; tests feed events with push() or pushAt().
class Input {
public:
    /// Pointer state as the scene sees it in the current tick.
    static Vec2 pointerPosition() { return position_; }
    static bool pointerHeld() { return held_; }
    /// Pointer events of the current tick, in order.
    static std::vector<PointerEvent>& events() { return events_; }
    /// Key events of the current tick, in order.
    static const std::vector<KeyEvent>& keyEvents() { return keys_; }
    /// Key events of the current displayed frame, for what must see keys while the game is paused (frame
    /// services): set once the frame's UI has had its pointer events, kept until the next displayed frame's.
    static const std::vector<KeyEvent>& frameKeyEvents() { return shownKeys_; }

    /// Queues a pointer event for the UI of the next displayed frame and the scene's next tick.
    static void push(PointerEvent event);
    static void push(KeyEvent event);
    /// Queues an event straight for the scene at tick `stamped.tick` (or the next tick, if that one has passed).
    static void pushAt(const StampedInput& stamped);

    /// While on, every event delivered to the scene is appended to recorded().
    static void setRecording(bool on);
    static const std::vector<StampedInput>& recorded() { return recorded_; }
    static void reset();

private:
    friend class Engine;
    /// The displayed frame's pointer events, for the UI; afterwards they wait for the next tick.
    static std::vector<PointerEvent>& beginFrame();
    static void endFrame(std::uint64_t nextTick);
    /// Delivers everything due at `tick`.
    static void beginTick(std::uint64_t tick);

    static inline Vec2 position_;
    static inline bool held_ = false;
    static inline std::vector<PointerEvent> events_;
    static inline std::vector<KeyEvent> keys_;
    static inline std::vector<PointerEvent> framePointers_; // this displayed frame's, before the UI saw them
    static inline std::vector<KeyEvent> frameKeys_;
    static inline std::vector<KeyEvent> shownKeys_;  // the last displayed frame's, once handed on
    static inline std::vector<StampedInput> queued_; // waiting for their tick, in arrival order
    static inline std::vector<StampedInput> recorded_;
    static inline bool recording_ = false;
};

} // namespace engine
