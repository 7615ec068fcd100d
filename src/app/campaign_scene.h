#pragma once

namespace engine {
class GameObject;
}
namespace mapkit {
class WorldMap;
}

namespace app {

/// What the campaign screen is made of, for controls added to it later (a community link, a map marker).
struct CampaignScene {
    mapkit::WorldMap& map;
    engine::GameObject& topBar; ///< the bar along the top edge; its right part left of Settings is free
    engine::GameObject& controller;
};

/// Builds "ChooseCountry": the "Ads" object kept across scenes, the world map, the three country panels with the
/// stepping and start controls, and the settings button with its panel tagged "SettingsController".
void buildChooseCountryScene();

/// Registers the campaign screen "ChooseCountry".
void registerCampaignScene();

/// Where further controls of the campaign screen are added; called last by buildChooseCountryScene.
void addCampaignExtras(CampaignScene& scene);

} // namespace app
