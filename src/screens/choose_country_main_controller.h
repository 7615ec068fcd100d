#pragma once

#include "engine/component.h"
#include "engine/ref.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}
namespace mapkit {
class WorldMap;
struct Country;
} // namespace mapkit

namespace game {

class GameInstance;
class InterstitialAds;

/// The campaign screen, scene "ChooseCountry": on creation it restores the campaign position, asks for an
/// interstitial on every second visit, shows the player's country, this pass's enemy and the next pass's enemy,
/// paints the progress on the map and frames the current region. The screen's controls call previousCountry,
/// nextCountry and startGame. Scene setup fills `map` and the three panels before the first frame.
class ChooseCountryMainController : public engine::Component {
public:
    engine::Ref<mapkit::WorldMap> map;
    engine::Ref<engine::GameObject> enemyCountryObj;     // flag (second texture image) and name (first text)
    engine::Ref<engine::GameObject> ownCountryObj;       // the same for the player's country
    engine::Ref<engine::GameObject> nextEnemyCountryObj; // the same for the next pass's enemy
    engine::Ref<engine::GameObject> adsController;       // the object tagged "Ads", found on creation
    engine::Ref<InterstitialAds> interstitialAds;

private:
    GameInstance* gameInstance = nullptr;

public:
    /// Countries the player may choose, by the map's country names.
    const std::array<std::string_view, 11> countries{"Germany", "France",  "Russia",       "United States of America",
                                                     "Canada",  "China",   "Saudi Arabia", "Sweden",
                                                     "Italy",   "Finland", "Turkey"};
    /// The enemy sequence, one per pass through the campaign.
    const std::vector<std::string_view> allCountries{"Germany", "France", "Russia",       "United States of America",
                                                     "Canada",  "China",  "Saudi Arabia", "Sweden",
                                                     "Italy",   "Finland"};
    int32_t currentCountryIndex = 0;
    int32_t currentEnemyIndex = 0;

    /// Which battle startGame opens: "province" the province battle, anything else the world battle.
    static inline std::string GAME_MODE = "country";

    /// Called when an unattended capture run has passed the last level (the app ends the run there).
    static inline std::function<void()> onTestFinished;

    /// Entering the screen: test mode, stored position, interstitial pacing, panels, map painting, camera.
    void awake() override;
    /// Leaving the screen: adverts missed so far wait for its next visit.
    void onDestroy() override;
    /// Records "Level Start", stores "countryIndex" and requests the battle scene of GAME_MODE.
    void startGame();
    /// Steps the player's country through `countries`, wrapping at both ends. The province battle then fights the
    /// newly chosen country, not the one a won province battle had moved on to.
    void nextCountry();
    void previousCountry();
    /// Makes countries[countryIndex] the player's country and shows it; an index outside the list is 0 (logged).
    void setOwnCountry(int32_t countryIndex);
    /// Makes allCountries[currentEnemyIndex] the enemy, skipping the player's own country.
    void chooseEnemyCountry();
    /// Shows the enemy of the next pass (it may be the player's own country).
    void setNextEnemyCountry();

private:
    void colorMap();
    void forgetProvinceProgress();
    /// Moves the region's frame so the current level sits in its middle, widened if the level is larger, and
    /// outlines the level's countries.
    void frameCurrentLevel();
    const mapkit::Country* countryByName(std::string_view name) const;
    void showCountry(const mapkit::Country* country, engine::GameObject* panel);
};

} // namespace game
