#pragma once

#include <string_view>

namespace engine {

/// True for an https: link that is safe to hand to the system: no spaces, quotes or control characters.
bool isOpenableLink(std::string_view url);

/// Opens an https: link in the system's handler (SDL starts the handler directly, never through a shell).
/// Any other link is refused with a log line. False when refused or when the system could not open it.
bool openLink(std::string_view url);

} // namespace engine
