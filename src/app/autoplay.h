#pragma once

#include "engine/component.h"
#include "engine/ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace app {

/// A scripted player for headless runs, on a persistent object: on the campaign screen it presses the start
/// control; in every world or province battle it takes the player's side (every few seconds it sends its strongest
/// base at the weakest base it does not own, by pointer gestures as a person would), and when a battle ends it hands
/// one JSON line to `report`; it presses the result panel's Continue as soon as it shows. After `battleLimit` battles
/// (0: no limit) it ends the run.
class Autoplay : public engine::Component {
public:
    std::uint64_t battleLimit = 0;
    float firstMoveSeconds = 1.5f;
    float movePeriodSeconds = 2.5f;
    /// A battle still undecided after this long is reported with the winner "none" and replayed.
    float maxBattleSeconds = 3600;
    std::function<void(const std::string&)> report;

    void update() override;

    std::uint64_t battlesReported() const { return battles_; }

private:
    static constexpr std::uint64_t kCampaignSettleTicks = 6;
    void pressStart();
    void pressContinue();
    template <class Controller> void follow(const char* afterScene);
    template <class Controller> void startBattle(Controller& controller);
    template <class Controller> void move(Controller& controller);
    template <class Controller> void finishBattle(const char* winner);

    engine::Ref<engine::Component> controller_;
    std::uint64_t battles_ = 0;
    std::uint64_t campaignTick_ = 0; // first tick seen on the current campaign visit
    std::uint64_t nextStartPress_ = 0;
    bool reported_ = false;
    int level_ = 0;
    std::string country_; // province battles: the country fought
    std::uint64_t startTick_ = 0;
    int64_t startActionId_ = 0;
    std::uint64_t startLanded_ = 0;
    double startWall_ = 0;
    double nextMove_ = 0;
    std::int64_t peakProjectiles_ = 0;
};

} // namespace app
