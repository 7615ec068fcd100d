#pragma once

#include "platform/prefs_store.h"

#include <cstdint>

namespace game {

/// How the player aims: a press, drag and release always works; with taps, a tap on one of the player's bases
/// chooses it and a tap on another base sends its units there.
enum class InputStyle : int32_t {
    DragAndTap = 0,
    DragOnly = 1,
};

/// The player's battle settings: the speed battles run at and the input style. They live in the preference store
/// across runs; the battles read them when they are built.
struct PlaySettings {
    static constexpr int32_t kNormalSpeed = 1;
    static constexpr int32_t kFastSpeed = 2;

    int32_t battleSpeed = kNormalSpeed; // ticks per displayed frame: 1 or 2
    InputStyle inputStyle = InputStyle::DragAndTap;

    /// The stored settings; an absent or unusable key keeps its default (the reader logs the unusable ones).
    static PlaySettings read(const platform::PrefsStore& store);
    /// The other speed: ×1 ↔ ×2.
    static int32_t otherSpeed(int32_t speed) { return speed == kFastSpeed ? kNormalSpeed : kFastSpeed; }
    bool tapsSelect() const { return inputStyle == InputStyle::DragAndTap; }
};

} // namespace game
