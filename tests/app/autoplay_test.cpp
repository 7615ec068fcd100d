#include "app/app.h"
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;

/// `line` without its wall-clock figures, the only ones equal runs may differ in.
std::string withoutWallClock(const std::string& line) {
    std::string out;
    std::size_t from = 0;
    for (const char* key : {",\"wallSeconds\":", ",\"decisionMs\":"}) {
        const std::size_t at = line.find(key, from);
        if (at == std::string::npos) {
            continue;
        }
        out.append(line, from, at - from);
        from = std::min(line.size(), line.find_first_not_of("0123456789.", at + std::string_view(key).size()));
    }
    out.append(line, from, std::string::npos);
    return out;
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
        for (std::string line; std::getline(in, line);) {
            lines.push_back(withoutWallClock(line));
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
    auto pairing = [](const char* seed) {
        return std::vector<std::string>{"--battles",       "2",       "--seed",       seed,     "--level", "3",
                                        "--player-policy", "marshal", "--bot-policy", "general"};
    };
    const std::vector<std::string> first = run("first", pairing("5"));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(run("again", pairing("5")), first);
    EXPECT_NE(run("other", pairing("6")), first) << "the seed reaches the policies' draws";
}

} // namespace
} // namespace app
