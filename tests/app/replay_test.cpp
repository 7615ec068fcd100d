/*
 * Records autoplay battles with whole runs of the program, plays them back, and compares the hash
 * that a replay prints or reports with the one in the stored record. The first fixture starts each
 * run as a child process and reads its output from a file. What the data folder holds is read
 * before and after the replays, so equal values show that watching left it alone. The second
 * fixture records one battle in a forked child, then watches it inside this process through the
 * campaign screen's button.
 */
#include "app/app.h"
#include "app/replay.h"
#include "fixtures/campaign_fixture.h"
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"
#include "platform/analytics.h"
#include "platform/save_database.h"
#include "platform/sqlite_prefs_store.h"
#include "state/stored_keys.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;

/// What a run could change in a data folder: the campaign position, the recaps, the replays and the events.
struct Stored {
    std::optional<int32_t> level;
    std::optional<int32_t> enemy;
    std::vector<game::BattleRecap> recaps;
    std::vector<std::optional<game::BattleReplay>> replays;
    std::size_t events = 0;
    // Compares all five fields, so one EXPECT_EQ covers the whole folder. Events are compared by
    // count alone: a rewritten event would pass, an added or dropped one would not.
    friend bool operator==(const Stored&, const Stored&) = default;
};

// A store that does not open is a non-fatal failure: the campaign fields stay empty and the events
// are still read, so the caller goes on with a partly filled value.
Stored storedIn(const fs::path& dataDir) {
    Stored stored;
    auto store = platform::SqlitePrefsStore::open(dataDir);
    EXPECT_TRUE(store);
    if (store) {
        stored.level = game::StoredKeys::readCurrentLevel(*store);
        stored.enemy = game::StoredKeys::readCurrentEnemyIndex(*store);
        stored.recaps = game::StoredKeys::readBattleRecaps(*store);
        stored.replays = game::StoredKeys::readBattleReplays(*store);
    }
    stored.events = platform::SqliteAnalytics::read(dataDir / platform::SaveDatabase::kFileName).size();
    return stored;
}

/// Whole runs, each in a fresh copy of this program (the run's store, map, clock and log are process-wide).
class ReplayRun : public ::testing::Test {
protected:
    // In this style the child starts the test binary again and runs the test from its beginning,
    // passing over earlier death tests until it reaches the one it was started for. Code before a
    // run() call is therefore repeated in that child and must give the same result there.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    /// Runs `args` in a copy of the program; its exit code is `code`, and its standard output is returned.
    std::string run(const std::string& name, const std::vector<std::string>& args, int code = 0) {
        // Standard output goes through a file because EXPECT_EXIT captures only standard error,
        // and the empty pattern below accepts whatever appears there.
        const fs::path out = temp_.path() / (name + ".out");
        EXPECT_EXIT(
            {
                if (!std::freopen(out.c_str(), "w", stdout)) {
                    // A code that the callers never expect, so a failed redirection shows as a
                    // wrong exit code and not as missing output.
                    std::exit(9);
                }
                std::exit(runProgram(args));
            },
            ::testing::ExitedWithCode(code), "")
            << name;
        // EXPECT_EXIT has waited for the child by now, and std::exit flushed its output, so the
        // file is complete. After a wrong exit code the text is still returned.
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    /// Plays autoplay battles (`extra` says how many and how) into the folder `name` and returns it.
    fs::path record(const std::string& name, const std::vector<std::string>& extra) {
        fs::path data = temp_.path() / name;
        std::vector<std::string> args{"--headless", "--no-render", "--autoplay", "--data-dir", data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        run(name, args);
        return data;
    }
    // `n` counts back from the newest battle, starting at 1. The output name holds only `n` and
    // the speed, so replays from different folders share a file; this works because run()
    // truncates it on writing and reads it before the next run starts.
    std::string replay(const fs::path& data, int n, const std::string& speed, bool render = false, int code = 0) {
        std::vector<std::string> args{"--headless", "--replay",     std::to_string(n), "--replay-speed",
                                      speed,        "--print-hash", "--data-dir",      data.string()};
        if (!render) {
            args.emplace_back("--no-render");
        }
        return run("replay" + std::to_string(n) + "x" + speed, args, code);
    }

    // The child works out its output and data paths from its own `temp_`, and the parent reads
    // them through its own, so both processes must arrive at the same folder.
    TempDir temp_{"flagfall-replay", "FLAGFALL_TEST_REPLAY_DIR"};
};

// Builds the line that `--print-hash` should print, from the stored record. The hash is padded to
// 16 hex digits: an endHash of 0xab and an endTick of 1200 give "field hash 00000000000000ab after
// 1200 ticks". The longest result is 61 characters, so it fits the buffer.
std::string hashLine(const game::BattleReplay& replay) {
    char line[96];
    std::snprintf(line, sizeof line, "field hash %016" PRIx64 " after %" PRIu64 " ticks\n", replay.endHash,
                  replay.endTick);
    return line;
}

TEST_F(ReplayRun, RecordedAutoplayBattlesEndOnTheirHashAtEverySpeed) {
    const fs::path world = record("world", {"--battles", "2", "--seed", "1"});
    const fs::path province = record("province", {"--battles", "2", "--seed", "3", "--game-mode", "province"});
    const Stored worldBefore = storedIn(world);
    const Stored provinceBefore = storedIn(province);
    ASSERT_EQ(worldBefore.replays.size(), 2u);
    ASSERT_EQ(provinceBefore.replays.size(), 2u);
    struct Case {
        const fs::path* data;
        const Stored* stored;
        int n;
        const char* speed;
    };
    const Case cases[] = {
        {&world, &worldBefore, 1, "1"},       {&world, &worldBefore, 1, "2"},
        {&world, &worldBefore, 1, "4"},       {&world, &worldBefore, 2, "4"},
        {&province, &provinceBefore, 1, "1"}, {&province, &provinceBefore, 1, "2"},
        {&province, &provinceBefore, 2, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data->filename().string() + " battle " + std::to_string(c.n) + " at x" + c.speed);
        // Records are stored oldest first. With two of them, battle 1 is index 2 - 1 = 1, the
        // newest, and battle 2 is index 0.
        const std::optional<game::BattleReplay>& recorded =
            c.stored->replays[c.stored->replays.size() - static_cast<std::size_t>(c.n)];
        ASSERT_TRUE(recorded);
        EXPECT_FALSE(recorded->events.empty()) << "the player's decisions are in the record";
        EXPECT_EQ(replay(*c.data, c.n, c.speed), hashLine(*recorded));
    }
    EXPECT_EQ(storedIn(world), worldBefore) << "replays change nothing stored";
    EXPECT_EQ(storedIn(province), provinceBefore);
}

TEST_F(ReplayRun, ADrawnReplayLeavesProgressRecapsReplaysAndEventsAsTheyWere) {
    const fs::path data = record("won", {"--battles", "1", "--seed", "1"});
    const Stored before = storedIn(data);
    ASSERT_EQ(before.replays.size(), 1u);
    // Guards the meaning of the test: after a lost battle there would be no next level for the
    // replay to store, and the final comparison would prove less.
    ASSERT_EQ(before.level, 1) << "the recorded battle was won";
    // Drawn, the battle's end shows the result panel, which stores a recap; a won battle stores the next level.
    EXPECT_EQ(replay(data, 1, "4", true), hashLine(*before.replays.back()));
    EXPECT_EQ(storedIn(data), before);
}

TEST_F(ReplayRun, MissingOrDamagedReplaysEndWithAClearErrorAndCode) {
    const fs::path empty = temp_.path() / "empty";
    // The folder is only named here, not created. The empty string means that no hash line reached
    // standard output.
    EXPECT_EQ(replay(empty, 1, "1", false, 1), "");
    const fs::path one = record("one", {"--battles", "1", "--seed", "1"});
    EXPECT_EQ(replay(one, 2, "1", false, 2), "") << "only one battle is recorded";
    {
        // The inner scope closes the store before the next run opens the same folder.
        auto store = platform::SqlitePrefsStore::open(one);
        ASSERT_TRUE(store);
        // The list still has one entry, so battle 1 is in range and the run has to reject the
        // entry itself. That ends with code 1, while a number past the end of the list gives code
        // 2.
        store->setString(game::kBattleReplaysKey, R"([{"province":false}])");
    }
    EXPECT_EQ(replay(one, 1, "1", false, 1), "") << "a damaged record is not run";
}

/// The campaign screen's control, in this process: the replay runs between two visits of the campaign screen. The
/// battle is recorded once, before any engine exists here, by a forked copy of the program.
class WatchFromCampaign : public game::testing::CampaignFixture {
protected:
    // The suite's setup runs before the first fixture object is constructed, which is what keeps
    // the fork ahead of any engine. The child leaves through _exit, so it neither runs the
    // parent's exit handlers nor flushes its copy of the parent's buffers.
    static void SetUpTestSuite() {
        folder_ = new TempDir("flagfall-watch");
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(runProgram({"--headless", "--no-render", "--autoplay", "--battles", "1", "--seed", "1",
                                "--data-dir", (folder_->path() / "run").string()}));
        }
        // -1 does not read as a normal exit, so `recordedOk_` stays false if waitpid fails; a
        // failed fork is caught by `child > 0`.
        int status = -1;
        ::waitpid(child, &status, 0);
        recordedOk_ = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static inline TempDir* folder_ = nullptr;
    static inline bool recordedOk_ = false;
};

TEST_F(WatchFromCampaign, TheLastBattlePlaysAgainAndTheCampaignComesBackAsItWas) {
    ASSERT_TRUE(recordedOk_);
    const fs::path data = folder_->path() / "run";
    const Stored recorded = storedIn(data);
    ASSERT_EQ(recorded.replays.size(), 1u);
    ASSERT_TRUE(recorded.replays.back());
    platform::PrefsStore& store = platform::prefs();
    // The record is copied into this process's own store, where the campaign screen looks for it;
    // the recording's folder is only read.
    game::StoredKeys::storeBattleReplay(store, *recorded.replays.back());
    // 7 is far from the level 1 that the same one-battle run leaves in its own folder, so a
    // position leaking out of the replay would be seen below.
    game::StoredKeys::storeCurrentLevel(store, 7);
    engine_.loadGate = [](const std::string& scene) { return gateSceneLoad(scene); };

    enter();
    engine::GameObject* watch = engine_.scene().find("WatchLastBattle");
    ASSERT_NE(watch, nullptr) << "a stored battle can be watched";
    watch->getComponent<engine::Button>()->onClick();
    // The campaign screen is active both before and after the battle, so its name alone cannot end
    // the loop. `fought` latches once the battle scene has been seen, and the frame limit turns a
    // replay that never returns into a failure, not a hang.
    bool fought = false;
    for (int frame = 0; frame < 20'000 && !(fought && engine::SceneManager::activeScene() == "ChooseCountry");
         ++frame) {
        engine_.frame();
        fought = fought || engine::SceneManager::activeScene() == "MainScene";
    }
    EXPECT_TRUE(fought);
    ASSERT_EQ(engine::SceneManager::activeScene(), "ChooseCountry");
    EXPECT_FALSE(replayRunning());
    const ReplayVerdict& verdict = lastReplayVerdict();
    EXPECT_TRUE(verdict.same) << verdict.line;
    // Checked against the record read from the folder, so the test does not rest on the verdict's
    // own `same` flag.
    EXPECT_EQ(verdict.hash, recorded.replays.back()->endHash);
    frames(2);
    // The position is checked twice, in the running game here and in the store on the next line,
    // since either could change without the other.
    EXPECT_EQ(game::GameInstance::getInstance().currentLevel, 7) << "the campaign position is the stored one";
    EXPECT_EQ(game::StoredKeys::readCurrentLevel(platform::prefs()), 7);
    EXPECT_EQ(game::StoredKeys::readBattleReplays(platform::prefs()).size(), 1u) << "watching records nothing";
}

} // namespace
} // namespace app
