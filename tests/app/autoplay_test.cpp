#include "app/app.h"
#include "fixtures/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;

int runProgram(std::vector<std::string> args) {
    Application application(std::move(args));
    if (application.start()) {
        while (application.step()) {
        }
    }
    return application.finish();
}

/// Whole headless autoplay runs, each in a fresh copy of this program (the run's store, map and log are
/// process-wide), with the JSON lines it prints written to a file of the test's own folder.
class AutoplayRun : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    /// Runs `args` after the autoplay options in a copy of the program and returns its lines, the wall-clock
    /// figure dropped (the only one that may differ between equal runs).
    std::vector<std::string> run(const std::string& name, std::vector<std::string> args) {
        const fs::path out = temp_.path() / (name + ".jsonl");
        const fs::path data = temp_.path() / name;
        std::vector<std::string> all{"--headless", "--no-render", "--autoplay", "--data-dir", data.string()};
        all.insert(all.end(), args.begin(), args.end());
        EXPECT_EXIT(
            {
                if (!std::freopen(out.c_str(), "w", stdout)) {
                    std::exit(9);
                }
                std::exit(runProgram(all));
            },
            ::testing::ExitedWithCode(0), "");
        std::vector<std::string> lines;
        std::ifstream in(out);
        // The wall-clock figures are the only ones equal runs may differ in.
        const std::regex wall(R"re(,"(wallSeconds|decisionMs)":[0-9.]+)re");
        for (std::string line; std::getline(in, line);) {
            lines.push_back(std::regex_replace(line, wall, ""));
        }
        return lines;
    }

    TempDir temp_{"flagfall-autoplay", "FLAGFALL_TEST_AUTOPLAY_DIR"};
};

TEST_F(AutoplayRun, TheScriptedPlayersBattlesAreTheSameAtEveryFrameRate) {
    // Three battles cross an interstitial advert, which ends on a displayed frame rather than on a tick.
    const std::vector<std::string> battles{"--battles", "3", "--seed", "3"};
    std::vector<std::string> reference;
    for (const char* dt : {"0.02", "0.0333333", "0.0166667"}) {
        SCOPED_TRACE(std::string("--fixed-dt ") + dt);
        std::vector<std::string> args = battles;
        args.insert(args.end(), {"--fixed-dt", dt});
        const std::vector<std::string> lines = run(std::string("dt") + dt, args);
        ASSERT_EQ(lines.size(), 3u);
        if (reference.empty()) {
            reference = lines;
        }
        EXPECT_EQ(lines, reference);
    }
}

TEST_F(AutoplayRun, PoliciesOnBothSidesPlayTheSameBattlesFromTheSameSeed) {
    // What a tournament relies on for a table that the same run prints again: only the seed decides.
    const std::vector<std::string> pairing{"--battles",       "2",       "--seed",       "5",      "--level", "3",
                                           "--player-policy", "marshal", "--bot-policy", "general"};
    const std::vector<std::string> first = run("first", pairing);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(run("again", pairing), first);
    std::vector<std::string> otherSeed = pairing;
    otherSeed[3] = "6";
    EXPECT_NE(run("other", otherSeed), first) << "the seed reaches the policies' draws";
}

} // namespace
} // namespace app
