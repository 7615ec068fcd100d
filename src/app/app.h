#pragma once

#include "app/options.h"
#include "state/battle_replay.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

/// The whole program as an object a host can drive frame by frame: a desktop loop calls step() until it returns
/// false, a browser calls it from its frame callback. No state of the loop lives on the caller's stack.
class Application {
public:
    explicit Application(std::vector<std::string> args);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Parses the command line and sets up the data folder, log, store, window or headless renderer and the first
    /// scene. False when the program should end at once (help, version, a bad option, no display); finish() then
    /// gives the exit code.
    bool start();
    /// Runs one displayed frame; false once the run is over (window closed, --frames or --ticks reached, quit).
    bool step();
    /// Ends the run (final screenshot, hash, log) and returns the process exit code.
    int finish();

    const Options& options() const { return options_; }
    engine::Engine* engine() { return engine_.get(); }

private:
    /// The stored replay --replay names, or nullopt with the error printed and the exit code set.
    std::optional<game::BattleReplay> storedReplay(const std::filesystem::path& dataDir);
    std::vector<std::string> args_;
    Options options_;
    std::unique_ptr<engine::Engine> engine_;
    std::uint64_t frames_ = 0;
    bool captured_ = false;
    bool started_ = false;
    bool finished_ = false;
    int code_ = 0;
};

/// Runs the program to its end: start(), step() until done, finish().
int run(int argc, char** argv);

} // namespace app
