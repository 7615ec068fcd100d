#pragma once

namespace app {

/// Builds the province battle "SingleCountry": the world map, the controller with the cell template, the
/// flag-painting province decorators and the capture sound, and a "Next country" control.
void buildSingleCountryScene();

/// Registers "SingleCountry".
void registerProvinceScenes();

} // namespace app
