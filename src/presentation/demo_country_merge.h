#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

#include <array>
#include <string>

namespace mapkit {
class WorldMap;
}

namespace game {

/// Showcase of the world map: on creation it redraws the map and paints every country in one colour. It names
/// the countries grouped under the French and the German flag; the grouping is not drawn yet.
class DemoCountryMerge : public engine::Component {
public:
    engine::Ref<mapkit::WorldMap> map;
    const std::array<std::string, 7> franceFlagCountries{"Spain",   "Portugal",    "United Kingdom", "Ireland",
                                                         "Belgium", "Netherlands", "Luxembourg"};
    const std::array<std::string, 13> germanyFlagCountries{
        "Italy",  "Austria",        "Switzerland", "Finland", "Norway",   "Sweden",
        "Poland", "Czech Republic", "Denmark",     "Croatia", "Slovenia", "United States of America",
        "Canada"};

    /// The colour every country is painted in, "#3c93af".
    static constexpr engine::Color kShowcaseColor = engine::Color::bytes(60, 147, 175);

    void awake() override;
};

} // namespace game
