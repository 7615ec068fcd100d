/*
 * Holds the parts of the JSON reader and writer that need no template: the catch for JSON errors,
 * the removal of null members before writing, the depth count made before parsing, and the short
 * descriptions of values for error messages.
 */
#include "platform/json_serializer.h"

#include <algorithm>

namespace platform {

// Other exceptions, such as a failed allocation, pass through to the caller.
bool JsonSerializer::catchesJsonError(void (*work)(void*), void* context) {
    try {
        work(context);
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// Nulls inside arrays stay, since removing them would shift the later elements:
// {"a":null,"b":[null]} becomes {"b":[null]}.
void JsonSerializer::dropNullMembers(nlohmann::json& json) {
    if (json.is_object()) {
        for (auto it = json.begin(); it != json.end();) {
            if (it->is_null()) {
                it = json.erase(it);
            } else {
                dropNullMembers(*it);
                ++it;
            }
        }
    } else if (json.is_array()) {
        for (nlohmann::json& element : json) {
            dropNullMembers(element);
        }
    }
}

int JsonSerializer::nestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size() && deepest <= kMaxDepth; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i; // the escaped character cannot end the string
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // {"a":["["]} gives 2, as the quoted bracket is skipped; a 65th open level ends the
            // loop.
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

std::string JsonSerializer::describe(const nlohmann::json& json) {
    constexpr std::size_t kShown = 40;
    if (json.is_structured()) {
        return std::string("an ") + (json.is_array() ? "array" : "object");
    }
    // Scalars only: dump() neither recurses nor throws for invalid UTF-8 with the replace handler.
    std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // A string of 100 plain letters is 102 characters with its quotes, so its first 40 are shown,
    // followed by "... (102 characters)".
    if (text.size() > kShown) {
        text = text.substr(0, kShown) + "... (" + std::to_string(text.size()) + " characters)";
    }
    return text;
}

} // namespace platform
