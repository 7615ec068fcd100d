#pragma once

#include <cstdint>
#include <string>

namespace game {

/// What one finished battle came to, as the result panel shows it and the store keeps it: who won, where, how long
/// the battle clock ran until the outcome, and what each side did. Sides: the player and the bot.
struct BattleRecap {
    bool won = false;
    int32_t level = -1;         // the campaign level fought, or -1 for a province battle
    std::string country;        // a province battle's country; empty for the world battle
    int32_t seconds = 0;        // game seconds from the start of the battle clock to the outcome
    int32_t playerCaptured = 0; // bases each side took over
    int32_t botCaptured = 0;
    int32_t playerSent = 0; // units that left a base of each side
    int32_t botSent = 0;
    int32_t playerLanded = 0; // of those, units that reached their target
    int32_t botLanded = 0;
    int32_t largestTransfer = 0; // the most units one transfer sent
    int32_t largestBy = 0;       // whose it was: 1 the player, 2 the bot, 0 none

    friend bool operator==(const BattleRecap&, const BattleRecap&) = default;

    /// "Victory" or "Defeat".
    std::string title() const;
    /// Battle time as "m:ss".
    std::string clock() const;
    /// The recap's lines for the result panel, one per line.
    std::string details() const;
    /// One short line for the campaign screen: "Last battle: Victory at level 3 in 1:42, 5 bases taken".
    std::string summary() const;
};

} // namespace game
