/*
 * Stores battle replays in an in-memory preference store, reads them back and damages them field
 * by field. Reading gives one optional per stored entry: a damaged entry becomes an empty optional
 * in its own place, with a log line naming its position, and its neighbours stay usable. Text that
 * is no list at all gives an empty result instead. Storing a further replay rewrites the list
 * without the damaged entries.
 */
#include "fixtures/log_capture.h"
#include "platform/memory_prefs_store.h"
#include "state/battle_replay.h"
#include "state/stored_keys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace game {
namespace {

// Builds a distinct, valid replay for each number. The large values are deliberate tests of range:
// the seed exceeds a signed 32-bit integer, and the hash exceeds a signed 64-bit one and would
// lose its low digits if it passed through a double.
BattleReplay replayNumber(int32_t n) {
    BattleReplay replay;
    replay.province = n % 2 == 1;
    replay.level = n % 20;
    replay.ownCountry = "Germany";
    replay.enemyCountry = "Côte d'Ivoire";
    replay.provinceCountry = replay.province ? "Ghana" : "";
    replay.enemyDifficultyLevel = 2;
    replay.enemyInitialAmount = 70;
    replay.opponent = n % 4;
    replay.risingOpponents = n % 3 == 0;
    replay.viewWidth = 1280;
    replay.viewHeight = 720;
    replay.seed = 4'000'000'000u + static_cast<std::uint32_t>(n);
    replay.stream = static_cast<std::uint64_t>(n);
    replay.startTick = 100 + static_cast<std::uint64_t>(n);
    replay.clockTick = replay.startTick + 90;
    replay.endTick = replay.startTick + 3600;
    replay.endHash = std::uint64_t{0xf000000000000000} + static_cast<std::uint64_t>(n);
    // Events lie between the start and end ticks in rising order. Two may share a tick, as here,
    // and the comparison after reading also checks that their order is kept.
    replay.events = {{replay.startTick + 10, ReplayEvent::Kind::Lift, 0, 3},
                     {replay.startTick + 10, ReplayEvent::Kind::Launch, 1, 3},
                     {replay.startTick + 50, ReplayEvent::Kind::LateDraws, 0, 7},
                     {replay.startTick + 50, ReplayEvent::Kind::LateLaunch, 1, 2}};
    return replay;
}

TEST(BattleReplayStore, TheLastTwentyReplaysAreKeptOldestFirstAndReadBackWhole) {
    platform::MemoryPrefsStore store;
    EXPECT_TRUE(StoredKeys::readBattleReplays(store).empty());
    for (int32_t n = 0; n < 23; ++n) {
        ASSERT_TRUE(StoredKeys::storeBattleReplay(store, replayNumber(n)));
    }
    const std::vector<std::optional<BattleReplay>> read = StoredKeys::readBattleReplays(store);
    ASSERT_EQ(read.size(), kMaxBattleReplays);
    const std::string text = store.getString(kBattleReplaysKey);
    std::size_t elements = 0;
    for (std::size_t at = text.find("\"province\""); at != std::string::npos; at = text.find("\"province\"", at + 1)) {
        ++elements;
    }
    EXPECT_EQ(elements, kMaxBattleReplays) << "the oldest go from the store itself";
    // Of numbers 0 to 22 the first three drop out, so index i holds number i + 3. The assertion
    // comes before the dereference because an empty optional must not be read.
    for (std::size_t i = 0; i < read.size(); ++i) {
        ASSERT_TRUE(read[i]) << "replay " << i;
        EXPECT_EQ(*read[i], replayNumber(static_cast<int32_t>(i + 3))) << "replay " << i;
    }
    // Number 22 is even, hence a world battle; its level 22 % 20 = 2 is shown as 3, and the 3600
    // ticks from start to end as 1:00.
    EXPECT_EQ(read.back()->summary(), "World battle, level 3, 1:00");
}

TEST(BattleReplayStore, ADamagedEntryReadsAsUnusableInItsPlaceAndTheOthersStay) {
    platform::MemoryPrefsStore store;
    ASSERT_TRUE(StoredKeys::storeBattleReplay(store, replayNumber(1)));
    // Strips the outer brackets from a list of exactly one entry, leaving the entry as the store
    // itself writes it.
    const std::string good =
        store.getString(kBattleReplaysKey).substr(1, store.getString(kBattleReplaysKey).size() - 2);
    // Replaces one field's value in the text. The value starts after the name, its two quotes and
    // the colon, hence size + 3. The scan stops at a comma or closing brace outside square
    // brackets, so the nested events list is replaced whole. Braces and commas inside strings are
    // not recognised, so a field whose present value contains one cannot be altered this way.
    auto withField = [&](const std::string& field, const std::string& value) {
        std::string text = good;
        const std::size_t at = text.find("\"" + field + "\":");
        EXPECT_NE(at, std::string::npos) << field;
        const std::size_t from = at + field.size() + 3;
        std::size_t to = from;
        for (int depth = 0; to < text.size() && (depth > 0 || (text[to] != ',' && text[to] != '}')); ++to) {
            depth += text[to] == '[' ? 1 : text[to] == ']' ? -1 : 0;
        }
        return text.substr(0, from) + value + text.substr(to);
    };
    struct Case {
        const char* what;
        std::string entry;
    };
    // Replay 1 starts at tick 101, starts its clock at 191 and ends at 3701. Each altered tick is
    // chosen against these: 50 and 3 come too early and 99999 too late, while 200 and 300 are
    // inside the battle, so those cases fail only for their order, base or kind.
    const Case cases[] = {
        {"not an object", "17"},
        {"a level past the campaign", withField("level", "20")},
        {"a seed past 32 bits", withField("seed", "4294967296")},
        {"a hash that is no hash", withField("hash", "\"12\"")},
        {"a tick that is text", withField("startTick", "\"100\"")},
        {"an end before the start", withField("endTick", "50")},
        {"a clock started before the battle", withField("clockTick", "50")},
        {"a country name far too long", withField("own", "\"" + std::string(300, 'x') + "\"")},
        {"a decision before the battle", withField("events", "[[3,1,2]]")},
        {"a decision after the battle", withField("events", "[[99999,1,2]]")},
        {"decisions out of order", withField("events", "[[300,1,2],[200,1,2]]")},
        {"a launch from base 0", withField("events", "[[200,0,2]]")},
        {"a decision of an unknown kind", withField("events", "[[200,1,2,9]]")},
        {"a decision that is no list", withField("events", "[{\"t\":200}]")},
        {"no decisions at all", withField("events", "7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The damaged entry sits between two good ones, so a reader that dropped it would return
        // two entries and shift the last. The log counts from one, hence entry 2 for index 1.
        store.setString(kBattleReplaysKey, "[" + good + "," + c.entry + "," + good + "]");
        LogCapture log;
        const std::vector<std::optional<BattleReplay>> read = StoredKeys::readBattleReplays(store);
        ASSERT_EQ(read.size(), 3u);
        EXPECT_TRUE(read[0] && read[2]) << "the usable entries keep their places";
        EXPECT_FALSE(read[1]);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("\"battleReplays\" entry 2"), std::string::npos) << log.lines[0];
    }
    for (const char* text : {"", "{", "{}", "[1,2"}) {
        SCOPED_TRACE(text);
        store.setString(kBattleReplaysKey, text);
        EXPECT_TRUE(StoredKeys::readBattleReplays(store).empty());
    }
    store.setInt(kBattleReplaysKey, 3);
    EXPECT_TRUE(StoredKeys::readBattleReplays(store).empty());
    // The good entry stays first and the new replay goes to the end, which makes two once the bare
    // 17 is gone.
    store.setString(kBattleReplaysKey, "[" + good + ",17]");
    ASSERT_TRUE(StoredKeys::storeBattleReplay(store, replayNumber(2)));
    const auto kept = StoredKeys::readBattleReplays(store);
    ASSERT_EQ(kept.size(), 2u) << "a new replay drops the damaged entry";
    // An optional equals a plain value only if it holds one, so this also checks that the entry is
    // usable.
    EXPECT_EQ(kept[1], replayNumber(2));
}

} // namespace
} // namespace game
