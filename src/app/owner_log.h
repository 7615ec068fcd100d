#pragma once

#include "engine/component.h"
#include "engine/ref.h"

#include <cstdint>
#include <vector>

namespace game {
class Cell;
}

namespace app {

/// Writes the world battle's bases to the log: once where each stands on screen and who owns it, then every change
/// of hands. Outside tools (the real-window test) read the battle from these lines.
class OwnerLog : public engine::Component {
public:
    void update() override;

private:
    std::vector<int32_t> owners_;
    std::vector<engine::Ref<game::Cell>> cells_; // each base's cell, found once per base object
};

} // namespace app
