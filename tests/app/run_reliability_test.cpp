/*
 * Starts the program in forked children with awkward data folders and checks the exit code, the
 * output and what is left on disk. One test compares the folder's contents before and after
 * listing events, one passes paths that are not folders, and one plays autoplay battles with
 * adverts that wait for a press. Each test works under its own temporary root, which is removed
 * afterwards.
 */
#include "app/app.h"
#include "fixtures/run_program.h"
#include "platform/analytics.h"
#include "platform/save_database.h"
#include "platform/sqlite_prefs_store.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry under `dir` with its bytes (folders as "<dir>"), to tell whether anything changed.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    if (!fs::exists(dir, ec)) {
        // A missing folder gives the same empty map as an existing empty one, so a caller that
        // cares about the difference has to test for existence itself.
        return entries;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
        entries[fs::relative(entry.path(), dir).string()] = entry.is_directory() ? "<dir>" : readBytes(entry.path());
    }
    return entries;
}

class RunReliability : public ::testing::Test {
protected:
    // Each run is forked from this test, which loads no map and opens no store of its own first, so the child
    // begins as a fresh program would.
    void SetUp() override {
        // This style forks without starting the binary again, so the child inherits the state of
        // this process as it is at that moment.
        GTEST_FLAG_SET(death_test_style, "fast");
        // mkdtemp writes the final name over the six X characters, so it needs a modifiable string
        // and not a constant.
        std::string pattern = (fs::temp_directory_path() / "flagfall-run-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(RunReliability, ListingTheEventsChangesNothingInTheDataFolder) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> make;
    };
    const Case cases[] = {
        {"no folder", [](const fs::path&) {}},
        {"an empty folder", [](const fs::path& dir) { fs::create_directories(dir); }},
        {"a damaged save",
         [](const fs::path& dir) {
             fs::create_directories(dir);
             // The temporary stream is closed at the end of the statement, so the bytes are on
             // disk before the snapshot. The listing has to end with code 0 and leave them as they
             // are.
             std::ofstream(dir / "save.db") << "SQLite format 3 but nothing after it that SQLite can use";
         }},
        {"a save with events, closed cleanly",
         [](const fs::path& dir) {
             fs::create_directories(dir);
             // Both the store and the events use this one database. All three objects are
             // destroyed when the lambda returns, so the snapshot is taken of a closed save.
             std::shared_ptr<platform::SaveDatabase> save;
             auto store = platform::SqlitePrefsStore::openOrInMemory(dir, &save);
             auto events = platform::SqliteAnalytics::open(save);
             events->customEvent("Level Start", {{"Level Start", "level 3"}});
             store->setInt("currentLevel", 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = root_ / c.name;
        c.make(dir);
        const auto before = snapshot(dir);
        EXPECT_EXIT(std::exit(runProgram({"--events", "--data-dir", dir.string()})), ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(snapshot(dir), before);
        // Only the first case expects no folder afterwards. "no folder" has an empty snapshot and
        // that name, so the right side is false; "an empty folder" also has an empty snapshot, but
        // its name makes it true.
        EXPECT_EQ(fs::exists(dir), !before.empty() || std::string(c.name) != "no folder");
    }
}

TEST_F(RunReliability, ADataFolderThatIsNoFolderEndsTheRunWithCode2AndOneLine) {
    const fs::path file = root_ / "file";
    std::ofstream(file) << "x";
    const fs::path fifo = root_ / "fifo";
    // Opening a fifo for reading or writing normally blocks until the other end is opened, so a
    // run that opened this path before checking its type could hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& dir : {file, fs::path("/dev/null"), fifo}) {
        SCOPED_TRACE(dir.string());
        EXPECT_EXIT(
            std::exit(runProgram({"--headless", "--scene", "Demo", "--frames", "2", "--data-dir", dir.string()})),
            ::testing::ExitedWithCode(2), "^flagfall: --data-dir \"[^\n]*\" is not a folder\n$");
    }
    // The rejected paths must be left as they were. The fifo is checked by type because reading it
    // would block the test.
    EXPECT_EQ(readBytes(file), "x");
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

TEST_F(RunReliability, HeadlessAutoplaySkipsAdvertsThatWaitForAPress) {
    // Adverts that do not complete by themselves stay on screen until Skip or Close is pressed.
    std::ofstream(root_ / "config.json") << R"({"adsAutoComplete":false})";
    // The battle lines are written to standard output, which EXPECT_EXIT does not capture, so the
    // child redirects it to this file.
    const fs::path lines = root_ / "battles.jsonl";
    EXPECT_EXIT(
        {
            if (!std::freopen(lines.c_str(), "w", stdout)) {
                std::exit(9);
            }
            std::exit(runProgram({"--headless", "--no-render", "--autoplay", "--seed", "1", "--battles", "3", "--ticks",
                                  "40000", "--data-dir", root_.string()}));
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(lines);
    int battles = 0;
    for (std::string line; std::getline(in, line);) {
        // Adds 1 for each line that opens a battle record; other output is ignored. A run stuck
        // behind an advert would leave fewer than three.
        battles += line.starts_with("{\"battle\":");
    }
    EXPECT_EQ(battles, 3) << "the battles go on past the campaign screen's advert";
}

} // namespace
} // namespace app
