#pragma once

#include "engine/component.h"
#include "engine/ref.h"

#include <cstdint>

namespace engine {
class Button;
class GameObject;
class Text;
} // namespace engine

namespace game {

class PauseMenu;

/// A battle's speed control: ×1 or ×2, two ticks per displayed frame at ×2, so the rules run exactly as at ×1, only
/// sooner. Its button or the Tab key switches and stores the speed. The battle runs at the chosen speed while the
/// control is active and `shownWith` too (the pause control, which the result panel puts away); otherwise, and after
/// the battle, the game runs at the speed it had before. While `pauseMenu` pauses, the pause owns the clock and the
/// speed waits.
class BattleSpeed : public engine::Component {
public:
    engine::Ref<engine::Button> button;        // scene setup; shown while the control works; may be empty
    engine::Ref<engine::Text> label;           // scene setup: shows "×1" or "×2"; may be empty
    engine::Ref<PauseMenu> pauseMenu;          // scene setup; may be empty
    engine::Ref<engine::GameObject> shownWith; // scene setup; may be empty
    int32_t speed = 1;                         // scene setup: the stored speed, 1 or 2

    void awake() override;
    void onDestroy() override;

    /// ×1 ↔ ×2, stored and applied at once; nothing while the battle is paused.
    void toggle();

private:
    void everyFrame();
    void applyScale();
    bool paused() const;
    bool working() const;
    void draw();

    double normalScale_ = 1;
    std::uint64_t service_ = 0;
    bool applied_ = false; // the scale was set for appliedOn_ and appliedSpeed_
    bool appliedOn_ = false;
    int32_t appliedSpeed_ = 0;
};

} // namespace game
