#pragma once

namespace app {

/// Registers "Demo": every kind of picture the engine draws, on one screen.
void registerDemoScene();

} // namespace app
