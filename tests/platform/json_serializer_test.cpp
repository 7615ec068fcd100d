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
    const nlohmann::json value = {{"a", 1}, {"b", nullptr}, {"c", {{"d", nullptr}}}};
    EXPECT_EQ(JsonSerializer::write(value), R"({"a":1,"c":{}})");
}

TEST(JsonSerializer, ReadingASetCollapsesDuplicates) {
    EXPECT_EQ(JsonSerializer::read<std::set<int32_t>>("[0,2,2,1]"), (std::set<int32_t>{0, 1, 2}));
    EXPECT_EQ(JsonSerializer::read<std::vector<int32_t>>("[0,2,2,1]"), (std::vector<int32_t>{0, 2, 2, 1}));
    EXPECT_EQ(JsonSerializer::read<std::set<int32_t>>(" [ 0 , 1 ]\n"), (std::set<int32_t>{0, 1}));
    EXPECT_EQ(JsonSerializer::read<std::set<int32_t>>("[-2147483648,2147483647]"),
              (std::set<int32_t>{-2147483648, 2147483647}));
    EXPECT_EQ(JsonSerializer::read<std::set<int32_t>>("[]"), std::set<int32_t>{});
}

TEST(JsonSerializer, TextsThatAreNoArrayOfInt32AreRejectedWithAReason) {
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
    EXPECT_EQ(JsonSerializer::read<std::vector<uint8_t>>("[256]"), std::nullopt);
    EXPECT_EQ(JsonSerializer::read<std::vector<uint8_t>>("[-1]"), std::nullopt);
}

} // namespace
} // namespace platform
