#pragma once

#include "platform/json_serializer.h"

#include <optional>
#include <string>
#include <string_view>

namespace game {

/// The one place that turns stored values into JSON text and back, so that every caller uses the same settings.
class JsonHelper {
public:
    JsonHelper() = delete;

    /// Compact JSON text of `value`: the array 0, 2, 1 becomes exactly [0,2,1]. A value holding text that is not
    /// UTF-8 is refused: "" (which reads back as an absent key) and one log line.
    template <class T> static std::string SerializeObject(const T& value) {
        std::string error;
        std::string text = platform::JsonSerializer::write(value, &error);
        if (text.empty()) {
            logRefused(error);
        }
        return text;
    }

    /// The value that `value` describes; reading into a set collapses duplicates. A text that does not describe a
    /// T exactly (not JSON, not an array, 1.5 or 99999999999 for a 32-bit integer) gives nullopt and one log line.
    template <class T> static std::optional<T> DeserializeObject(std::string_view value) {
        std::string error;
        std::optional<T> result = platform::JsonSerializer::read<T>(value, &error);
        if (!result) {
            logRejected(value, error);
        }
        return result;
    }

private:
    static void logRejected(std::string_view text, std::string_view reason);
    static void logRefused(std::string_view reason);
};

} // namespace game
