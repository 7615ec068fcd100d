// Stored JSON texts as a hostile save could hold them: every reader of a stored list, and the writer on what was read.
#include "engine/log.h"
#include "platform/json_serializer.h"
#include "state/game_settings.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::log::setVerbose(false);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string error;
    if (auto set = platform::JsonSerializer::read<std::set<int32_t>>(text, &error)) {
        // What was read writes back as an array that reads as the same set.
        const std::string written = platform::JsonSerializer::write(*set);
        if (platform::JsonSerializer::read<std::set<int32_t>>(written) != set) {
            __builtin_trap();
        }
    } else if (error.empty() || error.size() > 200) {
        __builtin_trap(); // a refusal always says why, in one short line
    }
    platform::JsonSerializer::read<std::vector<std::vector<int32_t>>>(text);
    platform::JsonSerializer::read<std::vector<std::string>>(text);
    if (auto any = platform::JsonSerializer::read<nlohmann::json>(text)) {
        platform::JsonSerializer::write(*any); // may refuse invalid UTF-8, never throws
    }

    std::vector<int32_t> list{0};
    game::GameSettings::readAllowedList(list, text, "allowedWeapons");
    if (list.empty() || list.front() != 0) {
        __builtin_trap(); // 0 is always allowed
    }
    return 0;
}
