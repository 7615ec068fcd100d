#pragma once

#include "engine/component.h"
#include "engine/ref.h"

#include <cstdint>
#include <functional>

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace game {

/// Starts a battle fairly, for either kind of battle: once the field is built and its bases run (`ready`) and the
/// camera has settled (`settled`; its flight runs on the game clock, so it is not held), or when begin() is called,
/// the battle clock is held and a short count, "3", "2", "1", runs on the unscaled clock; with "Go!" the clock
/// starts. While the clock is held nothing of the battle moves: no production, no bot turn, no transfer, and the
/// count stands still while the game is paused. A field that stops being ready after its start (the province
/// battle's next country, a restart) gets a count of its own. Scene setup fills the fields before the first tick.
class FairStart : public engine::Component {
public:
    std::function<bool()> ready;            // the field is built and its bases run; empty: at the first tick
    std::function<bool()> settled;          // the camera shows the field as it is played; empty: at once
    engine::Ref<engine::Text> label;        // shows the count and "Go!"; may be empty
    engine::Ref<engine::Text> shadow;       // a dark copy under the label, so it reads on any flag; may be empty
    engine::Ref<engine::Component> cover;   // enabled during the count: keeps the pointer off the field; may be empty
    float stepSeconds = 0.5f;               // each of "3", "2", "1", real seconds
    float goSeconds = 0.7f;                 // how long "Go!" stays after the clock starts
    float labelPoints = 120;                // the count's size
    std::function<void()> onStart;          // called once, as the clock starts
    std::function<void(int count)> onCount; // called once as each of 3, 2, 1 and "Go!" (0) comes up: its sound

    void awake() override;
    void update() override;
    void onDestroy() override;
    /// Holds the clock and starts the count now (a controller that knows the moment its field is ready).
    void begin();
    /// Forgets the count done, for a new field; a hold in place is released.
    void rearm();

    /// True from the hold until the clock starts.
    bool counting() const { return hold_ != 0; }
    /// True once the clock runs.
    bool started() const { return started_; }
    /// The count shown now: 3, 2, 1, 0 for "Go!", -1 for nothing.
    int shownCount() const { return shown_; }

private:
    void onFrame();
    void show(int count, float stepShare);

    std::uint64_t hold_ = 0;    // the engine's key for the clock hold
    std::uint64_t service_ = 0; // the per-frame service that runs the count
    double counted_ = 0;        // real seconds counted since the camera settled
    double goShown_ = 0;        // real seconds "Go!" has shown
    bool started_ = false;
    int shown_ = -1;
};

} // namespace game
