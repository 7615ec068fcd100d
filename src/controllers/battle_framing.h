#pragma once

#include "engine/game_object.h"
#include "engine/ref.h"
#include "mapkit/map_data.h"

#include <optional>
#include <vector>

namespace engine {
class Camera;
}

namespace mapkit {
class WorldMap;
}

namespace game {

/// Pixels at the top and bottom of the screen that a battle's own controls cover.
struct ScreenInsets {
    float top = 0;
    float bottom = 0;
};

/// Points kept clear between the bases' discs and the edges of the screen (or the controls) on a tall screen.
inline constexpr float kFramingMarginPoints = 48;

/// A screen taller than wide, as most people hold a phone.
bool isPortrait(const engine::Camera& camera);

/// The box around the discs of the bases among `cells`, in the map's local plane; none without a base.
std::optional<mapkit::PlaneRect> basesBounds(const std::vector<engine::Ref<engine::GameObject>>& cells,
                                             const mapkit::WorldMap& map);

/// Moves the camera, over `duration` seconds (at once for 0), so that the bases' discs fill the band between the
/// controls, kFramingMarginPoints clear of its edges. Frees the map's view from any viewing window first. False,
/// and nothing changed, without a base.
bool frameBases(mapkit::WorldMap& map, const std::vector<engine::Ref<engine::GameObject>>& cells, ScreenInsets insets,
                float duration);

/// The screen size a battle last framed its field for, so that it frames again when the phone turns.
struct FramedScreen {
    int width = 0;
    int height = 0;
    /// Records the camera's screen; true when it differs from the one recorded before.
    bool update(const engine::Camera& camera);
};

} // namespace game
