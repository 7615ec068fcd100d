/*
 * Decodes UTF-8 one sequence at a time, to find how much of a text is valid and to write a text in
 * quotes. Both public functions rely on sequenceLength(): validUtf8Prefix() stops at the first
 * sequence it rejects, while quoteText() escapes the rejected byte and goes on with the one after
 * it.
 */
#include "engine/text_quote.h"

#include <cstdint>

namespace engine {

namespace {

// Length of the UTF-8 sequence starting at `text[at]`, or 0 when it is not a valid one.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this test also keeps the loop below
    // from reading past the end.
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        value = value << 6 | (byte(at + i) & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the minimum 0x80 for two bytes, so this overlong form is
    // refused; ED A0 80 gives 0xD800, a surrogate.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    return length;
}

void appendHex(std::string& out, unsigned char c) {
    constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
}

} // namespace

std::size_t validUtf8Prefix(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0) {
            return at;
        }
        at += length;
    }
    return at;
}

std::string quoteText(std::string_view text, std::size_t maxBytes) {
    std::string out = "\"";
    std::size_t at = 0;
    // The limit is tested only between sequences, so with maxBytes 80 a letter of three bytes
    // starting at offset 79 is still copied whole.
    while (at < text.size() && at < maxBytes) {
        const auto c = static_cast<unsigned char>(text[at]);
        const std::size_t length = sequenceLength(text, at);
        if (length > 1) {
            out.append(text.substr(at, length));
            at += length;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (length == 0 || c < 0x20 || c == 0x7F) {
                appendHex(out, c);
            } else {
                out += static_cast<char>(c);
            }
        }
        ++at;
    }
    out += '"';
    if (at < text.size()) {
        out += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return out;
}

} // namespace engine
