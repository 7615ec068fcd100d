#include "presentation/number_util.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <locale>
#include <string>
#include <utility>

namespace game {
namespace {

/// Number conventions with the given separators and group sizes (numpunct's form: from the right, the last size
/// repeating), grouped by three unless told.
class Separators : public std::numpunct<char> {
public:
    Separators(char decimal, char group, std::string grouping)
        : decimal_(decimal), group_(group), grouping_(std::move(grouping)) {}

protected:
    char do_decimal_point() const override { return decimal_; }
    char do_thousands_sep() const override { return group_; }
    std::string do_grouping() const override { return grouping_; }

private:
    char decimal_;
    char group_;
    std::string grouping_;
};

std::locale withSeparators(char decimal, char group, std::string grouping = "\3") {
    return std::locale(std::locale::classic(), new Separators(decimal, group, std::move(grouping)));
}

TEST(NumberUtil, FormatNumberKeepsThreeDigitsAndPicksTheUnit) {
    const std::locale point = withSeparators('.', ',');
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1'000, "1K"},
        {1'234, "1.2K"},
        {1'250, "1.3K"},
        {1'950, "2K"},
        {15'500, "15.5K"},
        {999'999, "999K"},
        {1'000'000, "1M"},
        {1'234'567, "1.2M"},
        {2'500'000'000, "2.5B"},
        {12'345'678'901'234, "12.3T"},
        {-5'000, "-5,000"},
        {-1'234'567, "-1,234,567"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [num, text] : cases) {
        SCOPED_TRACE(num);
        EXPECT_EQ(NumberUtil::FormatNumber(num, point), text);
    }
    // The locale's own separators: a comma for decimals, a point for groups.
    const std::locale comma = withSeparators(',', '.');
    EXPECT_EQ(NumberUtil::FormatNumber(1'234, comma), "1,2K");
    EXPECT_EQ(NumberUtil::FormatNumber(-5'000, comma), "-5.000");
    // The classic locale, which names no grouping, groups by three.
    EXPECT_EQ(NumberUtil::FormatNumber(-5'000, std::locale::classic()), "-5,000");
}

// Groups follow the locale's sizes from the right, the last one repeating, as the Indian convention groups a lakh.
TEST(NumberUtil, FormatNumberGroupsByTheLocalesSizes) {
    const struct {
        const char* name;
        std::string grouping;
        std::int64_t num;
        const char* text;
    } cases[] = {
        {"3 then 2", "\3\2", -1'234'567, "-12,34,567"},
        {"3 then 2, the 2 repeating", "\3\2", -123'456'789, "-12,34,56,789"},
        {"3 then 2, too short for a second group", "\3\2", -1'234, "-1,234"},
        {"4", "\4", -1'234'567, "-123,4567"},
        {"2 then 3", "\2\3", -1'234'567, "-12,345,67"},
        {"3, then no more groups", std::string("\3") + char(CHAR_MAX), -1'234'567, "-1234,567"},
        {"none", "", -1'234'567, "-1234567"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NumberUtil::FormatNumber(c.num, withSeparators('.', ',', c.grouping)), c.text);
    }
}

TEST(NumberUtil, MapValueToRangeIsLinearAndUnclamped) {
    EXPECT_FLOAT_EQ(NumberUtil::mapValueToRange(5, 0, 10, 100, 200), 150);
    EXPECT_FLOAT_EQ(NumberUtil::mapValueToRange(15, 0, 10, 100, 200), 250);
    EXPECT_FLOAT_EQ(NumberUtil::mapValueToRange(2, 0, 10, 1, 0), 0.8f);
    EXPECT_FALSE(std::isfinite(NumberUtil::mapValueToRange(1, 3, 3, 0, 1)));
}

} // namespace
} // namespace game
