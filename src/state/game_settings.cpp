#include "state/game_settings.h"

#include "engine/log.h"
#include "engine/text_quote.h"
#include "platform/json_serializer.h"

#include <optional>
#include <set>
#include <string>

namespace game {

bool GameSettings::readAllowedList(std::vector<int32_t>& list, std::string_view storedText, std::string_view key) {
    if (storedText.empty()) {
        return false;
    }
    // Every element needs an unlock of its own, so a real list stays far below this.
    constexpr std::size_t kMaxText = 16 * 1024;
    std::string error;
    std::optional<std::set<int32_t>> values;
    if (storedText.size() > kMaxText) {
        error = "longer than " + std::to_string(kMaxText) + " bytes";
    } else if (values = platform::JsonSerializer::read<std::set<int32_t>>(storedText, &error);
               values && !values->empty() && *values->begin() < 0) {
        error = "a negative element names no choice";
        values.reset();
    }
    if (!values) {
        engine::log::warn("Stored \"" + std::string(key) + "\" is not a JSON array of integers (" +
                          engine::quoteText(storedText) + ": " + error + "); keeping the current list");
        return false;
    }
    list.assign(values->begin(), values->end());
    if (!values->contains(0)) {
        // The first choice is never locked; a list without it would lock the default difficulty or weapon.
        list.insert(list.begin(), 0);
    }
    return true;
}

} // namespace game
