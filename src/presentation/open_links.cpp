#include "presentation/open_links.h"

#include "engine/data_folder.h"
#include "engine/links.h"
#include "engine/log.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace game {

namespace {
bool missingLinkLogged = false;
}

std::optional<std::string> OpenLinks::communityLink() {
    const auto file = engine::dataFolder() / "config.json";
    std::ifstream in(file);
    if (!in) {
        return std::nullopt;
    }
    const nlohmann::json config = nlohmann::json::parse(in, nullptr, false);
    if (config.is_discarded() || !config.is_object()) {
        engine::log::warn("config: " + file.string() + " is not a JSON object; its settings are not used");
        return std::nullopt;
    }
    auto it = config.find("discordLink");
    if (it == config.end() || !it->is_string() || it->get<std::string>().empty()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

void OpenLinks::openDiscord() {
    const std::optional<std::string> link = communityLink();
    if (!link) {
        if (!missingLinkLogged) {
            missingLinkLogged = true;
            engine::log::info("No community link is set (\"discordLink\" in config.json); nothing to open");
        }
        return;
    }
    if (openUrl) {
        openUrl(*link);
    } else {
        engine::openLink(*link); // refuses anything but a plain https: link, with a log line
    }
}

} // namespace game
