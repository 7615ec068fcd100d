/*
 * Asks the configuration for the link on each press and hands it to openUrl when that is set,
 * otherwise to the engine.
 */
#include "presentation/open_links.h"

#include "engine/links.h"
#include "engine/log.h"
#include "platform/config.h"

namespace game {

namespace {
// Shared by all OpenLinks components, so the hint appears once per process.
bool missingLinkLogged = false;
}

std::optional<std::string> OpenLinks::communityLink() {
    std::string link = platform::config().getString("discordLink", "");
    // The default is empty too, so a missing setting and an empty one both count as no link.
    if (link.empty()) {
        return std::nullopt;
    }
    return link;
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
