/*
 * Overlays each usable stored value on its default, so an unusable speed does not cost the player
 * the input style, or vice versa.
 */
#include "state/play_settings.h"

#include "state/stored_keys.h"

namespace game {

PlaySettings PlaySettings::read(const platform::PrefsStore& store) {
    PlaySettings settings;
    if (const auto speed = StoredKeys::readBattleSpeed(store)) {
        settings.battleSpeed = *speed;
    }
    if (const auto style = StoredKeys::readInputStyle(store)) {
        settings.inputStyle = static_cast<InputStyle>(*style);
    }
    return settings;
}

} // namespace game
