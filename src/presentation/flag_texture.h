#pragma once

#include <memory>
#include <string>

namespace engine {
class Texture;
}
namespace mapkit {
struct Country;
}

namespace game {

/// The resource path of a country's flag: "flags/w1280/" + its lower-case ISO alpha-2 code ("" without a code).
std::string flagTexturePath(const mapkit::Country& country);
/// The country's flag texture, loaded anew through the resources; nullptr (logged once per country) when the
/// country has no code or no picture.
std::shared_ptr<engine::Texture> loadFlagTexture(const mapkit::Country* country);

} // namespace game
