#include "state/game_settings.h"

#include "engine/log.h"
#include "engine/text_quote.h"
#include "platform/json_serializer.h"

#include <set>
#include <string>

namespace game {

bool GameSettings::readAllowedList(std::vector<int32_t>& list, std::string_view storedText, std::string_view key) {
    if (storedText.empty()) {
        return false;
    }
    std::string error;
    const auto values = platform::JsonSerializer::read<std::set<int32_t>>(storedText, &error);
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
