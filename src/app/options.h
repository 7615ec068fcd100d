#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// What the command line asked for.
struct Options {
    bool headless = false;
    bool render = true;
    std::optional<double> fixedDt; ///< real seconds per displayed frame; headless runs default to 0.02
    std::optional<std::uint32_t> seed;
    std::filesystem::path dataDir; ///< empty: the platform default
    std::string scene = "ChooseCountry";
    bool sceneGiven = false;
    std::optional<std::uint64_t> frames;   ///< displayed frames
    std::optional<std::uint64_t> ticks;    ///< simulation ticks
    int speed = 1;                         ///< time scale: 0 paused, 1 normal, 2 double
    bool printHash = false;                ///< print the final battle-field hash on stdout
    bool printState = false;               ///< print the final scene's state as one JSON object on stdout
    bool captureLevels = false;            ///< one picture per campaign level, then exit
    bool autoplay = false;                 ///< a scripted player plays the world battles; one JSON line per battle
    std::optional<std::uint64_t> battles;  ///< with --autoplay: stop after this many battles
    std::optional<int> level;              ///< with --autoplay: the campaign level to start at (default 0)
    std::optional<int> ownCountry;         ///< with --autoplay: the player's country on the campaign screen, 0..10
    std::string playerPolicy = "scripted"; ///< with --autoplay: who plays the player's side
    std::string botPolicy;                 ///< with --autoplay: the opponent, over the settings; empty: the settings'
    bool events = false;                   ///< print the recorded analytics events and exit
    bool scratchData = false;              ///< the data folder is thrown away after the run: writes are not synced
    std::optional<int> replay;             ///< re-run the stored battle N, 1 the last one
    int replaySpeed = 1;                   ///< with --replay: 1, 2 or 4 ticks per tick of time
    std::string gameMode = "country";      ///< the campaign screen's battle kind: "country" or "province"
    std::string palette;                   ///< owner colours for this run: "standard", "colour-blind"; empty: stored
    int windowWidth = 1280;                ///< window or headless picture size in pixels
    int windowHeight = 720;
    bool windowGiven = false; ///< --window was given (a replay otherwise takes its battle's screen size)
    float pixelRatio = 1;     ///< drawing pixels per point: sets how large the smallest labels and touch targets are
    std::string screenshot;
    bool verbose = false;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error; ///< one line naming the bad option or value; empty when the line was good
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage();
/// $XDG_DATA_HOME/flagfall when it is absolute, else HOME's (or the user's home folder's) .local/share/flagfall,
/// else ./flagfall-data in the current folder; an absolute path, or empty when there is none of these (the run then
/// keeps its progress in memory). Never throws.
std::filesystem::path defaultDataDir();

} // namespace app
