#include "app/app.h"
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"
#include "mapkit/world_map.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;

class AppStart : public ::testing::Test {
protected:
    // Each case runs in a fresh copy of this program, so that process-wide state (the map, the store, the log)
    // starts anew. The copy works in the folder this process made, so what it leaves there is checked here.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    TempDir temp_{"flagfall-start", "FLAGFALL_TEST_START_DIR"};
    const fs::path dataDir = temp_.path();
};

TEST_F(AppStart, MissingMapIsOneLineOnStderrAndAFailedHeadlessRun) {
    EXPECT_EXIT(
        {
            mapkit::WorldMap::setSharedDataPath((dataDir / "no-such-map.ffmap").string());
            std::exit(
                runProgram({"--headless", "--scene", "WorldMap", "--frames", "3", "--data-dir", dataDir.string()}));
        },
        ::testing::ExitedWithCode(1), "flagfall: The world map could not be read \\([^\n]*no-such-map[^\n]*\n");
}

TEST_F(AppStart, NoCurrentFolderRunsWithoutSavingOrLog) {
    EXPECT_EXIT(
        {
            const fs::path gone = dataDir / "gone";
            fs::create_directories(gone);
            if (::chdir(gone.c_str()) != 0) {
                std::exit(9);
            }
            fs::remove(gone);
            std::exit(runProgram({"--headless", "--scene", "Demo", "--frames", "2", "--data-dir", "relative"}));
        },
        ::testing::ExitedWithCode(0), "Progress cannot be saved");
}

TEST_F(AppStart, FifoInPlaceOfTheLogDoesNotBlockTheStart) {
    ::mkfifo((dataDir / "flagfall.log").c_str(), 0600); // made here, and found made by the copy
    ASSERT_EQ(fs::status(dataDir / "flagfall.log").type(), fs::file_type::fifo);
    EXPECT_EXIT(
        std::exit(runProgram({"--headless", "--scene", "Demo", "--frames", "2", "--data-dir", dataDir.string()})),
        ::testing::ExitedWithCode(0), "cannot write the log");
    EXPECT_EQ(fs::status(dataDir / "flagfall.log").type(), fs::file_type::fifo) << "left as it is";
}

} // namespace
} // namespace app
