#pragma once

#include "state/battle_replay.h"

#include <cstdint>
#include <string>

namespace app {

/// How a replay is watched: its speed (ticks per tick of time: 1, 2 or 4; the ticks themselves never change) and
/// what follows it.
struct ReplayWatch {
    int speed = 1;
    /// true: a short verdict, then the campaign screen (a window); false: the run ends on the battle's last tick.
    bool backToCampaign = false;
};

/// How a replay ended, against the battle it re-ran.
struct ReplayVerdict {
    bool ended = false; // the replay reached its battle's last tick
    bool same = false;  // ... on the battle's field hash and tick
    std::uint64_t hash = 0;
    std::uint64_t tick = 0;
    /// "replay of World battle, level 1, 0:27: field hash 2d6a... at tick 4093, as the battle ended" or how it differs.
    std::string line;
};

/// Starts re-running `replay`: its battle scene loads next, its first tick numbered and its random stream chosen as
/// the battle's were, and the recorded decisions are taken again at their ticks while the pointer is ignored. The
/// replay plays on a throwaway copy of the stored preferences with analytics in memory, and the game instance, the
/// opponent, the seed and the speed are put back when it ends, so the campaign position, progress, unlocks, recaps
/// and the replays themselves stay as they were. Needs a running engine; false with `error` while one runs.
bool startReplay(const game::BattleReplay& replay, const ReplayWatch& watch, std::string& error);
/// True from startReplay until the replay's end has been dealt with.
bool replayRunning();
/// The verdict of the last replay that reached its end, or of none (ended false).
const ReplayVerdict& lastReplayVerdict();

/// What the app does with every scene load asked for during a run (the engine's load gate): the scene to load, or
/// "" to withdraw the load. A live battle scene being left closes and stores the battle's replay. During a replay
/// its battle scene is held until the replay ends (a run that ends there withdraws every load); when watched from
/// the campaign any load the player asks for ends the watching, back on the campaign screen.
std::string gateSceneLoad(const std::string& scene);
/// Closes and stores the replay of a battle still being fought when the run ends.
void keepOpenBattle();
/// The run ends: a replay still running is judged (if it reached its end) and what it set aside is put back.
void finishReplay();

/// The campaign screen's "Watch last battle": the latest stored replay, at ×1, back on the campaign afterwards.
void watchLastBattle();

} // namespace app
