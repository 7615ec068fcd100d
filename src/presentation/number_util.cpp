#include "presentation/number_util.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace game {

namespace {

struct Unit {
    std::int64_t divisor;
    const char* suffix;
};
constexpr Unit kUnits[] = {
    {1'000'000'000'000, "T"},
    {1'000'000'000, "B"},
    {1'000'000, "M"},
    {1'000, "K"},
};

/// `digits` (no sign) grouped from the right by `grouping` (the numpunct form: sizes from the right, the last one
/// repeating, CHAR_MAX or a size of 0 or less ending the grouping).
std::string group(const std::string& digits, const std::string& grouping, char separator) {
    std::string out;
    std::size_t left = digits.size();
    std::size_t g = 0;
    std::vector<std::string> parts;
    while (left > 0) {
        const char size = grouping.empty() ? CHAR_MAX : grouping[std::min(g, grouping.size() - 1)];
        if (size <= 0 || size == CHAR_MAX || static_cast<std::size_t>(size) >= left) {
            parts.push_back(digits.substr(0, left));
            break;
        }
        parts.push_back(digits.substr(left - static_cast<std::size_t>(size), static_cast<std::size_t>(size)));
        left -= static_cast<std::size_t>(size);
        ++g;
    }
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) {
            out += separator;
        }
        out += *it;
    }
    return out;
}

/// `value` (0 ≤ value < 1000) with at most one decimal, rounded half away from zero on its 15-significant-digit
/// form; a decimal that rounds to 0 is dropped with its separator.
std::string oneDecimal(double value, char decimalPoint) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    std::string s = text;
    const std::size_t dot = s.find('.');
    std::string whole = dot == std::string::npos ? s : s.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : s.substr(dot + 1);
    int tenths = fraction.empty() ? 0 : fraction[0] - '0';
    if (fraction.size() > 1 && fraction[1] >= '5') {
        ++tenths;
    }
    if (tenths == 10) {
        tenths = 0;
        whole = std::to_string(std::stoll(whole) + 1);
    }
    if (tenths != 0) {
        whole.push_back(decimalPoint);
        whole.push_back(static_cast<char>('0' + tenths));
    }
    return whole;
}

} // namespace

std::string NumberUtil::FormatNumber(std::int64_t num, const std::locale& locale) {
    // Keep three significant digits, truncated: 999,999 becomes 999,000 and stays below the next unit.
    if (num > 0) {
        const int k = static_cast<int>(std::max(std::log10(static_cast<double>(num)) - 2.0, 0.0));
        std::int64_t d = 1;
        for (int i = 0; i < k; ++i) {
            d *= 10;
        }
        num -= num % d;
    }
    const auto& punct = std::use_facet<std::numpunct<char>>(locale);
    for (const Unit& unit : kUnits) {
        if (num >= unit.divisor) {
            std::string text =
                oneDecimal(static_cast<double>(num) / static_cast<double>(unit.divisor), punct.decimal_point());
            text.append(unit.suffix);
            return text;
        }
    }
    // The classic locale names no grouping; numbers are grouped by three there, as in the invariant culture.
    const std::string grouping =
        locale.name() == "C" && punct.grouping().empty() ? std::string("\3") : punct.grouping();
    const bool negative = num < 0;
    // The magnitude as unsigned, so the most negative value has one too.
    const std::uint64_t magnitude = negative ? 0ULL - static_cast<std::uint64_t>(num) : static_cast<std::uint64_t>(num);
    std::string text = group(std::to_string(magnitude), grouping, punct.thousands_sep());
    if (negative) {
        text.insert(text.begin(), '-');
    }
    return text;
}

float NumberUtil::mapValueToRange(float input, float input_start, float input_end, float output_start,
                                  float output_end) {
    const float slope = (output_end - output_start) / (input_end - input_start);
    return output_start + (input - input_start) * slope;
}

} // namespace game
