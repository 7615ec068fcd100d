#pragma once

#include "mapkit/map_data.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace game {

/// The campaign's levels: each a group of neighbouring countries, named exactly as the map kit names them.
namespace level_table {

inline constexpr std::string_view kLevel0[] = {"Ireland",     "United Kingdom", "France",      "Spain",
                                               "Portugal",    "Belgium",        "Netherlands", "Germany",
                                               "Switzerland", "Austria",        "Italy",       "Luxembourg"};
inline constexpr std::string_view kLevel1[] = {"Denmark", "Norway",    "Sweden", "Finland",
                                               "Latvia",  "Lithuania", "Estonia"};
inline constexpr std::string_view kLevel2[] = {"Poland", "Czech Republic", "Slovakia", "Hungary", "Austria"};
inline constexpr std::string_view kLevel3[] = {"Slovenia",           "Croatia",    "Bosnia and Herzegovina",
                                               "Republic of Serbia", "Montenegro", "Kosovo",
                                               "Macedonia",          "Albania"};
inline constexpr std::string_view kLevel4[] = {"Russia", "Belarus",  "Ukraine", "Romania",
                                               "Turkey", "Bulgaria", "Moldova", "Greece"};
inline constexpr std::string_view kLevel5[] = {"Canada", "United States of America", "Mexico", "Greenland"};
inline constexpr std::string_view kLevel6[] = {"Cuba", "Haiti", "Dominican Republic", "Jamaica", "Puerto Rico"};
inline constexpr std::string_view kLevel7[] = {"Guatemala", "Belize",     "El Salvador", "Honduras",
                                               "Nicaragua", "Costa Rica", "Panama"};
inline constexpr std::string_view kLevel8[] = {"Ecuador", "Colombia", "Venezuela", "Guyana", "Suriname"};
inline constexpr std::string_view kLevel9[] = {"Peru",  "Bolivia",   "Brazil", "Paraguay",
                                               "Chile", "Argentina", "Uruguay"};
inline constexpr std::string_view kLevel10[] = {
    "Morocco",      "Algeria", "Western Sahara", "Mauritania",   "Senegal", "Mali", "Guinea Bissau", "Guinea",
    "Sierra Leone", "Liberia", "Ivory Coast",    "Burkina Faso", "Ghana",   "Togo", "Benin",         "Tunisia"};
inline constexpr std::string_view kLevel11[] = {
    "Libya", "Niger",    "Nigeria",     "Egypt",    "Sudan",
    "Chad",  "Cameroon", "South Sudan", "Ethiopia", "Central African Republic"};
inline constexpr std::string_view kLevel12[] = {"Gabon",
                                                "Republic of Congo",
                                                "Uganda",
                                                "Kenya",
                                                "United Republic of Tanzania",
                                                "Angola",
                                                "Zambia",
                                                "Malawi",
                                                "Democratic Republic of the Congo"};
inline constexpr std::string_view kLevel13[] = {"Namibia",    "Botswana",     "Zimbabwe",
                                                "Mozambique", "South Africa", "Madagascar"};
inline constexpr std::string_view kLevel14[] = {"Israel", "Lebanon", "Jordan", "Syria", "Iraq"};
inline constexpr std::string_view kLevel15[] = {"Saudi Arabia",         "Yemen", "Oman",
                                                "United Arab Emirates", "Qatar", "Kuwait"};
inline constexpr std::string_view kLevel16[] = {"Armenia", "Georgia", "Azerbaijan", "Iran", "Turkey"};
inline constexpr std::string_view kLevel17[] = {"Kazakhstan", "Uzbekistan", "Kyrgyzstan", "Turkmenistan", "Tajikistan"};
inline constexpr std::string_view kLevel18[] = {"Afghanistan", "Pakistan", "India", "China", "Mongolia"};
inline constexpr std::string_view kLevel19[] = {"Nepal",    "Bhutan", "Bangladesh", "Myanmar",
                                                "Thailand", "Laos",   "Cambodia",   "Vietnam"};

inline constexpr int kLevelCount = 20;

/// Indexed by level; the names of one level in the order callers visit them.
inline constexpr std::array<std::span<const std::string_view>, kLevelCount> kValidCountriesForLevel{
    kLevel0,  kLevel1,  kLevel2,  kLevel3,  kLevel4,  kLevel5,  kLevel6,  kLevel7,  kLevel8,  kLevel9,
    kLevel10, kLevel11, kLevel12, kLevel13, kLevel14, kLevel15, kLevel16, kLevel17, kLevel18, kLevel19};

/// Per level: the base scale factor (times 8) and, for levels 0, 1, 2, 4 and 5, the camera zoom.
inline constexpr std::array<float, kLevelCount> kZoomLevels{0.1244445f, 0.0977777f, 0.0533333f, 0.0406635f, 0.1066667f,
                                                            0.3288889f, 0.0488889f, 0.0622222f, 0.0888889f, 0.2666667f,
                                                            0.1755924f, 0.14f,      0.1155556f, 0.1155556f, 0.0488889f,
                                                            0.0977777f, 0.0977777f, 0.0977777f, 0.2222222f, 0.1f};

/// How the camera frames one level: a viewing window in the map's local plane and, for some levels, a zoom.
struct LevelFraming {
    mapkit::PlaneRect window;
    std::optional<float> zoom; // none: the zoom level stays as it is
};

/// The framing of `level`; a level outside 0..19 gets the Europe-wide fallback window with zoom 0.1866666.
LevelFraming levelFraming(int32_t level);

/// A short name of the part of the world a level is fought over ("Central Europe"); empty outside 0..19.
std::string_view levelRegionName(int32_t level);

/// The viewing window of region `highLevel` (0..6); none for any other value.
std::optional<mapkit::PlaneRect> regionFraming(int32_t highLevel);

} // namespace level_table

} // namespace game
