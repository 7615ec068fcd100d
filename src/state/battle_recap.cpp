/*
 * Turns the recorded numbers of a finished battle into display text; details and summary both
 * build on clock, so their times agree.
 */
#include "state/battle_recap.h"

#include <cstdio>

namespace game {

namespace {

std::string sideName(int32_t side) {
    // Any side other than 1 or 2 gives an empty name.
    return side == 1 ? "you" : side == 2 ? "enemy" : "";
}

std::string bases(int32_t n) {
    return std::to_string(n) + (n == 1 ? " base" : " bases");
}

} // namespace

std::string BattleRecap::title() const {
    return won ? "Victory" : "Defeat";
}

std::string BattleRecap::clock() const {
    // Negative times show as 0:00. 102 seconds give 1:42; minutes aren't split into hours, so 3600
    // gives 60:00.
    const int32_t s = seconds < 0 ? 0 : seconds;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

std::string BattleRecap::details() const {
    std::string text = "Battle time " + clock() + "\n";
    text += "Bases taken: you " + std::to_string(playerCaptured) + ", enemy " + std::to_string(botCaptured) + "\n";
    text += "Units sent: you " + std::to_string(playerSent) + ", enemy " + std::to_string(botSent) + "\n";
    text += "Units landed: you " + std::to_string(playerLanded) + ", enemy " + std::to_string(botLanded) + "\n";
    text += "Largest transfer: ";
    text += largestTransfer > 0 ? std::to_string(largestTransfer) + " (" + sideName(largestBy) + ")" : "none";
    return text;
}

std::string BattleRecap::summary() const {
    // Levels count from 0, so level 2 reads "at level 3". A level takes precedence over a country;
    // with neither, the place is left out.
    std::string where = level >= 0 ? " at level " + std::to_string(level + 1) : country.empty() ? "" : " in " + country;
    return "Last battle: " + title() + where + " in " + clock() + ", " + bases(playerCaptured) + " taken";
}

} // namespace game
