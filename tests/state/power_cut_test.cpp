#include "fixtures/temp_dir.h"
#include "fixtures/test_vfs.h"
#include "platform/analytics.h"
#include "platform/save_database.h"
#include "platform/sqlite_prefs_store.h"
#include "state/stored_keys.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace game {
namespace {

constexpr int kCutExit = 42; // the child's power went at the chosen sync
constexpr int kDoneExit = 0; // the campaign ended before it
constexpr int kLevels = 20;

// Where the campaign stands: passes against enemies count before levels, so a later position is a larger number.
int position(int enemy, int level) {
    return enemy * kLevels + level;
}

// A short campaign as the game writes it: wins from level 16 through the wrap after level 19 to level 2 against
// the next enemy, a weapon unlocked on the way, the analytics events of each battle between. After each write that
// returned, the position it stored (and 1000 for the unlock) goes down `report`, as a player would have seen it.
// A campaign that ends before the cut loses the power right after its last write.
void playCampaign(const std::filesystem::path& dir, int report, TestVfs& vfs) {
    auto store = platform::SqlitePrefsStore::open(dir);
    if (!store) {
        _exit(3);
    }
    auto analytics = platform::SqliteAnalytics::open(store->database());
    if (!analytics) {
        _exit(4);
    }
    auto tell = [report](int value) {
        if (::write(report, &value, sizeof value) != sizeof value) {
            _exit(5);
        }
    };
    int level = 16;
    int enemy = 0;
    if (!StoredKeys::storeCurrentLevel(*store, level)) {
        _exit(6);
    }
    tell(position(enemy, level));
    for (int battle = 0; battle < 7; ++battle) {
        analytics->customEvent("Level Start", {{"Level", std::to_string(level)}});
        analytics->customEvent("Game Result", {{"Game Result", "Player Won"}});
        bool saved = false;
        if (++level == kLevels) {
            level = 0;
            ++enemy;
            saved = StoredKeys::storeCurrentLevelAndEnemyIndex(*store, level, enemy);
        } else {
            saved = StoredKeys::storeCurrentLevel(*store, level);
        }
        if (saved) {
            tell(position(enemy, level));
        }
        if (battle == 2 && StoredKeys::storeAllowedWeapons(*store, {0, 1})) {
            tell(1000);
        }
    }
    vfs.loseUnsynced(); // and the power goes right after the last win
    _exit(kDoneExit);
}

struct Reopened {
    std::string integrity;
    int position = -1;
    bool unlocked = false;
};

Reopened reopen(const std::filesystem::path& dir) {
    Reopened out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir / "save.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        if (sqlite3_step(check) == SQLITE_ROW) {
            out.integrity = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    auto store = platform::SqlitePrefsStore::open(dir);
    if (store) {
        std::vector<int32_t> weapons{0};
        out.position = position(StoredKeys::readCurrentEnemyIndex(*store).value_or(0),
                                StoredKeys::readCurrentLevel(*store).value_or(0));
        out.unlocked = StoredKeys::readAllowedWeapons(*store, weapons) && weapons.size() == 2;
    }
    return out;
}

// The power goes at each sync of the campaign in turn; the file that is left is sound and holds at least the last
// win whose save had returned.
TEST(PowerCut, AtEverySyncTheSaveIsSoundAndNeverBehindAReportedWin) {
    int cuts = 0;
    for (int at = 1; at < 400; ++at) {
        SCOPED_TRACE("power cut at sync " + std::to_string(at));
        TempDir dir;
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            TestVfs vfs;
            vfs.cutAtSync(at, [] { _exit(kCutExit); });
            playCampaign(dir.path(), pipeEnds[1], vfs);
        }
        ::close(pipeEnds[1]);
        int reported = -1;
        bool unlockReported = false;
        for (int value = 0; ::read(pipeEnds[0], &value, sizeof value) == sizeof value;) {
            if (value == 1000) {
                unlockReported = true;
            } else {
                reported = value;
            }
        }
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
        const int code = WEXITSTATUS(status);
        ASSERT_TRUE(code == kCutExit || code == kDoneExit) << "exit code " << code;

        const Reopened after = reopen(dir.path());
        if (reported >= 0 || std::filesystem::exists(dir.path() / "save.db")) {
            EXPECT_EQ(after.integrity, "ok");
        }
        EXPECT_GE(after.position, reported) << "a win the game had saved is lost";
        if (unlockReported) {
            EXPECT_TRUE(after.unlocked) << "an unlock the game had saved is lost";
        }
        if (code == kDoneExit) {
            EXPECT_EQ(after.position, position(1, 3));
            break;
        }
        ++cuts;
    }
    EXPECT_GT(cuts, 20) << "the campaign syncs at every write";
}

} // namespace
} // namespace game
