/*
 * Paints the whole map in one colour on creation. The first loop only computes values that are
 * dropped; the visible result comes from the redraw and the second loop after it.
 */
#include "presentation/demo_country_merge.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "mapkit/world_map.h"

#include <algorithm>

namespace game {

void DemoCountryMerge::awake() {
    mapkit::WorldMap* worldMap = map.get();
    if (!worldMap) {
        engine::log::warn("DemoCountryMerge: no map to paint");
        return;
    }
    // The merge is not settled: the flags and the group membership are gathered and not drawn yet.
    auto franceFlag = engine::Resources::loadTexture("flags/w1280/fr");
    auto germanyFlag = engine::Resources::loadTexture("flags/w1280/de");
    for (const mapkit::Country& country : worldMap->countries()) {
        [[maybe_unused]] int france = worldMap->getCountryIndex("France");
        [[maybe_unused]] int germany = worldMap->getCountryIndex("Germany");
        // std::find compares whole strings, so a country belongs to the group only when its name
        // equals a list entry exactly, case included.
        [[maybe_unused]] bool underFrance = std::find(franceFlagCountries.begin(), franceFlagCountries.end(),
                                                      country.name) != franceFlagCountries.end();
        [[maybe_unused]] bool underGermany = std::find(germanyFlagCountries.begin(), germanyFlagCountries.end(),
                                                       country.name) != germanyFlagCountries.end();
    }
    (void)franceFlag;
    (void)germanyFlag;

    worldMap->redraw();
    // The loop variable is a reference, so &country points at the element being walked and not at
    // a copy made by the loop.
    for (const mapkit::Country& country : worldMap->countries()) {
        worldMap->setCountrySurface(worldMap->getCountryIndex(&country), true, kShowcaseColor);
    }
}

} // namespace game
