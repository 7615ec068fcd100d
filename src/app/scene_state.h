#pragma once

#include <nlohmann/json.hpp>

namespace app {

/// The running scene as one JSON object, for tests and tools: the scene's name and tick, the picture's size, every
/// base (name, owner, units, screen position and disc radius), the transfers under way (source and target base
/// names, the sender, units in flight and still to leave), the active buttons (centre and size), the result panel
/// while it shows (title, recap and whether it waits for Continue) and the campaign's current level. Screen figures
/// are pixels divided by `pixelsPerUnit` (1: pixels; a page's pixel ratio: CSS pixels).
nlohmann::json sceneState(double pixelsPerUnit = 1);

} // namespace app
