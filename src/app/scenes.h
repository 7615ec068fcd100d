#pragma once

namespace app {

void registerDemoScene();

} // namespace app
