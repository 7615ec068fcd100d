#pragma once

#include <cstdint>
#include <locale>
#include <string>

namespace game {

/// Display helpers for numbers; stateless, every operation class-wide.
class NumberUtil {
public:
    NumberUtil() = default;

    /// A count in short form with three significant digits kept (truncated): 1,234 → "1.2K", 999,999 → "999K",
    /// 2,500,000,000 → "2.5B"; below 1,000 (zero and negatives too) all digits grouped: -5,000 → "-5,000". Uses
    /// the decimal and group separators of `locale` (the current global one by default; the classic "C" locale
    /// groups by three, like the invariant culture).
    static std::string FormatNumber(std::int64_t num, const std::locale& locale = std::locale());

    /// Maps `input` linearly from [input_start, input_end] onto [output_start, output_end], unclamped; either
    /// range may be reversed. Equal input bounds give an infinite or not-a-number result.
    static float mapValueToRange(float input, float input_start, float input_end, float output_start, float output_end);
};

} // namespace game
