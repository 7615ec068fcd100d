#include "presentation/number_util.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <locale>
#include <string>

namespace game {
namespace {

/// Number conventions with the given separators, grouped by three.
class Separators : public std::numpunct<char> {
public:
    Separators(char decimal, char group) : decimal_(decimal), group_(group) {}

protected:
    char do_decimal_point() const override { return decimal_; }
    char do_thousands_sep() const override { return group_; }
    std::string do_grouping() const override { return "\3"; }

private:
    char decimal_;
    char group_;
};

std::locale withSeparators(char decimal, char group) {
    return std::locale(std::locale::classic(), new Separators(decimal, group));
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

TEST(NumberUtil, MapValueToRangeIsLinearAndUnclamped) {
    EXPECT_FLOAT_EQ(NumberUtil::mapValueToRange(5, 0, 10, 100, 200), 150);
    EXPECT_FLOAT_EQ(NumberUtil::mapValueToRange(15, 0, 10, 100, 200), 250);
    EXPECT_FLOAT_EQ(NumberUtil::mapValueToRange(2, 0, 10, 1, 0), 0.8f);
    EXPECT_FALSE(std::isfinite(NumberUtil::mapValueToRange(1, 3, 3, 0, 1)));
}

} // namespace
} // namespace game
