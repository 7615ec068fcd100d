#include "state/json_helper.h"

#include "engine/log.h"

namespace game {

namespace {

// Long or binary texts are cut so that one bad value makes one readable log line.
std::string quoted(std::string_view text) {
    constexpr std::size_t kMaxShown = 80;
    std::string shown;
    for (char c : text.substr(0, kMaxShown)) {
        shown += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    }
    if (text.size() > kMaxShown) {
        shown += "...";
    }
    return "\"" + shown + "\"";
}

} // namespace

void JsonHelper::logRejected(std::string_view text, std::string_view reason) {
    engine::log::warn("JSON text " + quoted(text) + " was not read: " + std::string(reason));
}

} // namespace game
