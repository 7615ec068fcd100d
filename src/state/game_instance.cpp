/*
 * Creates the shared state on first use and sorts campaign levels into map regions.
 */
#include "state/game_instance.h"

namespace game {

GameInstance& GameInstance::getInstance() {
    if (!instance) {
        instance = std::make_unique<GameInstance>();
    }
    return *instance;
}

int32_t GameInstance::getHighLevel(int32_t level) {
    if (level < 5) {
        return 0;
    }
    if (level == 5) {
        return 1;
    }
    // The bounds rise and include their own level: 7 gives region 2, 8 region 3.
    if (level <= 7) {
        return 2;
    }
    if (level <= 9) {
        return 3;
    }
    if (level <= 13) {
        return 4;
    }
    if (level <= 16) {
        return 5;
    }
    return 6;
}

} // namespace game
