#pragma once

#include "engine/component.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace game {

/// Opens the invitation link of the game's community server when its control is pressed. The link is the setting
/// "discordLink" of DATA_DIR/config.json; without one the control is hidden and a press only logs (once).
class OpenLinks : public engine::Component {
public:
    /// Asks the system's handler (never a shell) to open the link; only an https: link is opened. Every press
    /// opens it again; the component keeps no state.
    void openDiscord();

    /// The configured community link, or none when no usable text is set.
    static std::optional<std::string> communityLink();
    /// What hands a link to the system (engine::openLink); tests put a recorder here.
    static inline std::function<bool(std::string_view)> openUrl;
};

} // namespace game
