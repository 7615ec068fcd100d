#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// Outside text (a command-line value, a stored key, a name read from a file) made safe for one line of a message:
/// in double quotes, with quotes and backslashes escaped, control characters, DEL and bytes that are not UTF-8 as
/// \n, \t or \xHH, and cut after about `maxBytes` bytes of the original, where "..." and the full size follow.
/// Valid UTF-8 letters stay as they are.
std::string quoteText(std::string_view text, std::size_t maxBytes = 80);

/// The length of the longest prefix of `text` that is valid UTF-8 (no overlong forms, surrogates or values past
/// U+10FFFF); text.size() when all of it is.
std::size_t validUtf8Prefix(std::string_view text);

} // namespace engine
