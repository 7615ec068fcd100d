#pragma once

namespace app {

/// The whole program: parses the command line, sets up the data folder, log, window or headless renderer and the
/// scenes, and runs frames until the user quits or --frames is reached. Returns the process exit code.
int run(int argc, char** argv);

/// Registers every scene the game knows with the scene manager.
void registerScenes();

} // namespace app
