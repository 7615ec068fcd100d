/*
 * Writes battle recaps to an in-memory preference store and reads them back. One test stores more
 * than the limit and expects the newest ones, oldest first, both in the result and in the stored
 * text. The other plants unusable values under the key and expects an empty result, one log line
 * and, for texts, an unchanged store. One bad element spoils the whole list.
 */
#include "fixtures/log_capture.h"
#include "platform/memory_prefs_store.h"
#include "state/battle_recap.h"
#include "state/stored_keys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace game {
namespace {

// Derives a recap from its number, so a test can rebuild the expected value instead of keeping it.
// Even numbers are wins at a level with no country; odd ones are losses with level -1 and a
// country whose accent and apostrophe must survive storage.
BattleRecap recapNumber(int32_t n) {
    BattleRecap recap;
    recap.won = n % 2 == 0;
    recap.level = n % 2 == 0 ? n % 20 : -1;
    recap.country = n % 2 == 0 ? "" : "Côte d'Ivoire " + std::to_string(n);
    recap.seconds = 60 + n;
    recap.playerCaptured = n;
    recap.botCaptured = n + 1;
    recap.playerSent = 100 + n;
    recap.botSent = 200 + n;
    recap.playerLanded = 90 + n;
    recap.botLanded = 180 + n;
    recap.largestTransfer = 40 + n;
    recap.largestBy = 1 + n % 2;
    return recap;
}

TEST(BattleRecapStore, TheLastTwentyRecapsAreKeptOldestFirstAndReadBackWhole) {
    platform::MemoryPrefsStore store;
    EXPECT_TRUE(StoredKeys::readBattleRecaps(store).empty());
    // Numbers 0 to 24 are stored and the limit is twenty, so 0 to 4 drop out and index i holds
    // number i + 5.
    for (int32_t n = 0; n < 25; ++n) {
        ASSERT_TRUE(StoredKeys::storeBattleRecap(store, recapNumber(n)));
    }
    const std::vector<BattleRecap> read = StoredKeys::readBattleRecaps(store);
    ASSERT_EQ(read.size(), kMaxBattleRecaps);
    const std::string text = store.getString(kBattleRecapsKey);
    std::size_t elements = 0;
    // Each element has one "won" key, so counting it in the raw text tells a trimmed store from a
    // reader that merely skips the surplus.
    for (std::size_t at = text.find("\"won\""); at != std::string::npos; at = text.find("\"won\"", at + 1)) {
        ++elements;
    }
    EXPECT_EQ(elements, kMaxBattleRecaps) << "the oldest go from the store itself";
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i], recapNumber(static_cast<int32_t>(i + 5))) << "recap " << i;
    }
    // Number 24 has level 24 % 20 = 4, shown counting from one as 5, and 60 + 24 = 84 seconds,
    // shown as 1:24.
    EXPECT_EQ(read.back().summary(), "Last battle: Victory at level 5 in 1:24, 24 bases taken");
    EXPECT_EQ(read[18].summary(), "Last battle: Defeat in Côte d'Ivoire 23 in 1:23, 23 bases taken");
    EXPECT_EQ(read[0].details(), "Battle time 1:05\nBases taken: you 5, enemy 6\nUnits sent: you 105, enemy 205\n"
                                 "Units landed: you 95, enemy 185\nLargest transfer: 45 (enemy)");
}

TEST(BattleRecapStore, AnUnusableListReadsAsNoneWithOneWarningAndIsLeftAsItIs) {
    const std::string good = R"({"won":true,"level":3,"seconds":80,"playerCaptured":4,"botCaptured":1,)"
                             R"("playerSent":120,"botSent":60,"playerLanded":110,"botLanded":50,)"
                             R"("largestTransfer":40,"largestBy":1})";
    // `good` with its text `from` replaced by `to`, as a one-element list.
    auto listWith = [&](const std::string& from, const std::string& to) {
        // The searched text must occur in the element, or replace throws. Replacing the closing
        // brace appends: "},3" yields a list of the recap and a bare 3, while a field put before
        // the brace lands inside the object.
        std::string element = good;
        element.replace(element.find(from), from.size(), to);
        std::string list = "[";
        list.append(element).append("]");
        return list;
    };
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"not JSON", "[{"},
        {"an object, not a list", good},
        {"an element that is no object", listWith("}", "},3")},
        {"no \"won\"", R"([{"level":3}])"},
        {"a side out of range", listWith("\"largestBy\":1", "\"largestBy\":3")},
        {"a negative count", listWith("\"seconds\":80", "\"seconds\":-1")},
        {"a level past the last", listWith("\"level\":3", "\"level\":20")},
        {"a country that is no text", listWith("}", ",\"country\":7}")},
        {"far too long", std::string(40000, ' ')},
    };
    {
        platform::MemoryPrefsStore store;
        // Replacing the brace with itself changes nothing. This control shows that the cases below
        // fail through their one alteration, and that a recap without a country is accepted.
        store.setString(kBattleRecapsKey, listWith("}", "}"));
        ASSERT_EQ(StoredKeys::readBattleRecaps(store).size(), 1u) << "the fixture's recap itself is usable";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MemoryPrefsStore store;
        store.setString(kBattleRecapsKey, c.text);
        // A fresh capture per case keeps the count of one to this read alone.
        LogCapture log;
        EXPECT_TRUE(StoredKeys::readBattleRecaps(store).empty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(std::string(kBattleRecapsKey)), std::string::npos) << log.lines[0];
        EXPECT_EQ(store.getString(kBattleRecapsKey), c.text);
    }
    platform::MemoryPrefsStore store;
    store.setInt(kBattleRecapsKey, 5);
    LogCapture log;
    EXPECT_TRUE(StoredKeys::readBattleRecaps(store).empty());
    EXPECT_EQ(log.lines.size(), 1u) << "an integer where a list belongs";
}

} // namespace
} // namespace game
