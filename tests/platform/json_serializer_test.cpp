/*
 * Pins what JsonSerializer promises in both directions. Writing yields compact text, and reading
 * yields an optional of the requested type that is empty when the text does not fit it. Both calls
 * take an optional string pointer that receives the reason for a refusal. The tests move from
 * plain values to malformed, oversized and deeply nested texts, and check that the refusals stay
 * short and that depth is counted from real brackets only.
 */
#include "platform/json_serializer.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(JsonSerializer, WritesIntegerArraysWithoutWhitespace) {
    EXPECT_EQ(JsonSerializer::write(std::vector<int32_t>{0}), "[0]");
    EXPECT_EQ(JsonSerializer::write(std::vector<int32_t>{0, 2, 1}), "[0,2,1]");
    EXPECT_EQ(JsonSerializer::write(std::vector<int32_t>{-5, 2147483647}), "[-5,2147483647]");
    EXPECT_EQ(JsonSerializer::write(std::vector<int32_t>{}), "[]");
}

TEST(JsonSerializer, WritingLeavesOutNullMembers) {
    // The null under b goes together with its key, and the one under d inside c goes too. c itself
    // stays as an empty object, because an object is not null even when nothing is left in it.
    const nlohmann::json value = {{"a", 1}, {"b", nullptr}, {"c", {{"d", nullptr}}}};
    EXPECT_EQ(JsonSerializer::write(value), R"({"a":1,"c":{}})");
}

TEST(JsonSerializer, ReadingASetCollapsesDuplicates) {
    EXPECT_EQ(JsonSerializer::read<std::set<int32_t>>("[0,2,2,1]"), (std::set<int32_t>{0, 1, 2}));
    // The same text read into a vector keeps both 2s and their order, so the collapse comes from
    // the set as the target type and not from the parsing.
    EXPECT_EQ(JsonSerializer::read<std::vector<int32_t>>("[0,2,2,1]"), (std::vector<int32_t>{0, 2, 2, 1}));
    EXPECT_EQ(JsonSerializer::read<std::set<int32_t>>(" [ 0 , 1 ]\n"), (std::set<int32_t>{0, 1}));
    EXPECT_EQ(JsonSerializer::read<std::set<int32_t>>("[-2147483648,2147483647]"),
              (std::set<int32_t>{-2147483648, 2147483647}));
    EXPECT_EQ(JsonSerializer::read<std::set<int32_t>>("[]"), std::set<int32_t>{});
}

TEST(JsonSerializer, TextsThatAreNoArrayOfInt32AreRejectedWithAReason) {
    // Three kinds of refusal are mixed here: broken JSON, sound JSON of another shape, and numbers
    // that are no int32_t. 2147483648 and -2147483649 are each one step past the range. 1e2 equals
    // 100, but its notation makes it a floating-point number, so it is refused like 1.5.
    const char* texts[] = {"",
                           "x",
                           "[1,",
                           "{\"a\":1}",
                           "[1.5]",
                           "[\"a\"]",
                           "[99999999999]",
                           "[2147483648]",
                           "[-2147483649]",
                           "[1e2]",
                           "[true]",
                           "null",
                           "[0,1] x",
                           "[[0]]",
                           "[null]",
                           "0"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_EQ(JsonSerializer::read<std::set<int32_t>>(text, &error), std::nullopt);
        EXPECT_FALSE(error.empty());
    }
}

TEST(JsonSerializer, UnsignedTargetsRejectNegatives) {
    EXPECT_EQ(JsonSerializer::read<std::vector<uint8_t>>("[255]"), (std::vector<uint8_t>{255}));
    // A plain narrowing cast would turn 256 into 0 and -1 into 255, both plausible values. The
    // empty results show that the range is checked instead.
    EXPECT_EQ(JsonSerializer::read<std::vector<uint8_t>>("[256]"), std::nullopt);
    EXPECT_EQ(JsonSerializer::read<std::vector<uint8_t>>("[-1]"), std::nullopt);
}

TEST(JsonSerializer, HostileTextsAreRefusedWithAShortReason) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"90,000 nested arrays", std::string(90000, '[') + std::string(90000, ']')},
        {"90,000 unclosed arrays", std::string(90000, '[')},
        {"deep objects",
         [] {
             // The text opens 50,000 objects, puts 1 in the innermost and closes them all, so it
             // is well-formed JSON despite its depth.
             std::string t;
             for (int i = 0; i < 50000; ++i) {
                 t += "{\"a\":";
             }
             return t + "1" + std::string(50000, '}');
         }()},
        {"deep array inside the list", "[0," + std::string(20000, '[') + std::string(20000, ']') + "]"},
        {"a 1 MB string element", "[0,\"" + std::string(1 << 20, 'a') + "\"]"},
        {"a 1 MB number", "[" + std::string(1 << 20, '9') + "]"},
        {"invalid UTF-8 in a string", "[\"\xff\xfe\"]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(JsonSerializer::read<std::set<int32_t>>(c.text, &error), std::nullopt);
        EXPECT_FALSE(error.empty());
        // The bound holds for the 1 MB inputs too, so a reason cannot quote the offending text in
        // full. Without a line break it also fits on one log line.
        EXPECT_LT(error.size(), 200u) << error.substr(0, 200);
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    // Nesting a little deeper than any stored value is still read.
    EXPECT_EQ(JsonSerializer::read<std::vector<std::vector<int>>>("[[1],[2,3]]"),
              (std::vector<std::vector<int>>{{1}, {2, 3}}));
}

// The depth check counts only the brackets of arrays and objects: brackets inside a string are text, and an escaped
// quote (\") does not end the string, while an escaped backslash (\\) before a quote does.
TEST(JsonSerializer, DepthIsTheRealNestingWhateverTheStringsHold) {
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The outer array adds one level to nested(n): 60 makes 61 levels, which are read, and 70
    // makes 71, which are refused. The 100 brackets inside strings would exceed the limit if they
    // were counted, and closing brackets in a string must not lower the count either.
    const struct {
        const char* name;
        std::string text;
        bool read; // false: refused as nested too deep
    } cases[] = {
        {"opening brackets in a string", "[\"" + std::string(100, '[') + "\"]", true},
        {"closing brackets in a string", "[\"" + std::string(100, ']') + "\"]", true},
        {"an escaped quote, then brackets in the same string", "[\"\\\"" + std::string(100, '[') + "\"]", true},
        {"an escaped quote, then brackets and an object", "[\"\\\"{[" + std::string(100, '{') + "\",{}]", true},
        {"shallow arrays after an escaped backslash", "[\"\\\\\"," + nested(60) + "]", true},
        {"deep arrays after an escaped backslash", "[\"\\\\\"," + nested(70) + "]", false},
        {"deep arrays after closing brackets in a string", "[\"" + std::string(100, ']') + "\"," + nested(70) + "]",
         false},
        {"deep arrays after an escaped quote", "[\"\\\"]]]]\"," + nested(70) + "]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // With nlohmann::json as the target any valid JSON fits, so a refusal here cannot come
        // from a mismatch of types.
        const std::optional<nlohmann::json> value = JsonSerializer::read<nlohmann::json>(c.text, &error);
        EXPECT_EQ(value.has_value(), c.read) << error;
        if (!c.read) {
            // The wording is checked so that a syntax error cannot pass for a refusal over depth.
            EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
        }
    }
    // What the string holds is read back as it was written.
    const std::string brackets = "\"" + std::string(100, '[');
    // The string begins with a quote, so writing has to escape it, and the depth check must then
    // step over that escape when the text is read.
    EXPECT_EQ(JsonSerializer::read<std::vector<std::string>>(JsonSerializer::write(std::vector<std::string>{brackets})),
              (std::vector<std::string>{brackets}));
}

TEST(JsonSerializer, WritingInvalidUtf8IsRefused) {
    std::string error;
    // One bad element refuses the whole array, although the "ok" before it could have been
    // written.
    EXPECT_EQ(JsonSerializer::write(std::vector<std::string>{"ok", "\xff\xc0"}, &error), "");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(JsonSerializer::write(std::vector<std::string>{"\xc3\xa9t\xc3\xa9"}), "[\"\xc3\xa9t\xc3\xa9\"]");
}

} // namespace
} // namespace platform
