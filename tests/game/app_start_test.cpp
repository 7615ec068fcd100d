#include "app/app.h"
#include "mapkit/world_map.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;

// Runs the whole program in this process, as main() would, and returns its exit code.
int runProgram(std::vector<std::string> args) {
    // A failed start skips the loop but still goes through finish(), which supplies the exit code
    // either way. The loop lasts until step() returns false, so the callers pass --frames to bound
    // it.
    Application application(std::move(args));
    if (application.start()) {
        while (application.step()) {
        }
    }
    return application.finish();
}

class AppStart : public ::testing::Test {
protected:
    // Each case runs in a fresh copy of this program, so that process-wide state (the map, the store, the log)
    // starts anew.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    fs::path dataDir = fs::temp_directory_path() / ("flagfall-start-" + std::to_string(::getpid()));
    void TearDown() override { fs::remove_all(dataDir); }
};

TEST_F(AppStart, MissingMapIsOneLineOnStderrAndAFailedHeadlessRun) {
    // The excluded line breaks in the pattern hold the whole message, with the file name in it, to
    // one line.
    EXPECT_EXIT(
        {
            mapkit::WorldMap::setSharedDataPath((dataDir / "no-such-map.ffmap").string());
            std::exit(
                runProgram({"--headless", "--scene", "WorldMap", "--frames", "3", "--data-dir", dataDir.string()}));
        },
        ::testing::ExitedWithCode(1), "flagfall: The world map could not be read \\([^\n]*no-such-map[^\n]*\n");
}

} // namespace
} // namespace app
