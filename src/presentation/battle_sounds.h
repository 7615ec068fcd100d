#pragma once

#include "engine/component.h"
#include "engine/ref.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace game {

class Cell;

/// The battle's sounds besides the queued takeovers: a whoosh as each transfer leaves (one per transfer, not per
/// unit), landing ticks on hostile bases as a texture (at most one tick every kTickGapSeconds, however many units
/// land), and the fanfare or the sting once the outcome is decided. Each tick it reads the battles' transfer lists
/// and the bases' arrival counts; it changes nothing of the battle. Effects are panned by where they happen on
/// screen.
class BattleSounds : public engine::Component {
public:
    /// Ticks closer together than this merge into one.
    static constexpr float kTickGapSeconds = 0.07f;

    /// The battle's outcome as its controller judges it: 0 undecided, 1 the player won, 2 the bot won. Set by
    /// scene setup; without it no fanfare or sting plays.
    std::function<int()> outcome;

    /// Starts from the transfers already launched, so only new ones are heard.
    void awake() override;
    void update() override;

private:
    struct Watched {
        engine::Ref<Cell> cell;
        std::uint32_t arrivals = 0; // hostileArrivals already heard
    };
    template <class Battle> void hearLaunches(std::int64_t& heard);
    void watch(Cell& cell);
    void hearLandings();
    void hearOutcome();
    float panOf(const Cell& cell) const;

    std::vector<Watched> watched_; // every base a transfer has aimed at
    std::int64_t heardWorld_ = 0;  // the first transfer id not yet heard, per registry
    std::int64_t heardProvince_ = 0;
    int pendingLandings_ = 0;
    float pendingPan_ = 0; // sum of the pending landings' pans
    double nextTickAt_ = 0;
    std::uint32_t variantDraw_ = 0x9e3779b9u; // the ticks' own draws, apart from the rules' random stream
    int lastVariant_ = -1;
    bool decided_ = false;
};

} // namespace game
