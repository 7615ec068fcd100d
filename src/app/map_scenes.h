#pragma once

namespace app {

/// Registers the scenes "WorldMap" (the bare map with country outlines, framed on the whole world) and
/// "Showcase" (the map painted by DemoCountryMerge).
void registerMapScenes();

} // namespace app
