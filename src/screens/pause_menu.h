#pragma once

#include "engine/component.h"
#include "engine/ref.h"

#include <cstdint>
#include <functional>

namespace engine {
class GameObject;
}

namespace game {

/// Pauses a battle. Its button, Esc or P opens `panel` (a modal overlay the scene builds, hidden until then) and
/// stops the game clock; "Resume", Esc or P again closes it and the clock goes on at the speed it had; "Leave
/// battle" goes back to the campaign screen. A battle left unfinished counts for nothing; one whose outcome is
/// already decided, its last units still in flight, counts as its end would. Keys are read once per displayed
/// frame, so they work while the clock stands still. Losing the window's focus (a phone's page hidden) opens the
/// panel too. A menu on an inactive object does nothing.
class PauseMenu : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel; // scene setup
    /// Scene setup: counts the battle's outcome when it is already decided and says whether it was.
    std::function<bool()> countDecidedOutcome;

    void awake() override;
    void onDestroy() override;

    void pause();
    void resume();
    void leave();
    bool paused() const { return paused_; }

private:
    void readKeys();

    bool paused_ = false;
    bool focusedBefore_ = true;
    double scaleBefore_ = 1;
    std::uint64_t service_ = 0;
};

} // namespace game
