/*
 * Filters a link by its scheme, length and characters, then passes it to SDL to open, logging
 * refusals and failures.
 */
#include "engine/links.h"

#include "engine/log.h"

#include <SDL.h>
#include <algorithm>
#include <string>

namespace engine {

bool isOpenableLink(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    if (url.size() <= kScheme.size() || url.size() > 2048 || url.substr(0, kScheme.size()) != kScheme) {
        return false;
    }
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\';
    });
}

bool openLink(std::string_view url) {
    if (!isOpenableLink(url)) {
        log::warn("link refused (only plain https: links are opened): \"" + std::string(url.substr(0, 200)) + "\"");
        return false;
    }
    // A string_view need not end in a null character, so a string is built for SDL.
    if (SDL_OpenURL(std::string(url).c_str()) != 0) {
        log::warn(std::string("could not open link: ") + SDL_GetError());
        return false;
    }
    return true;
}

} // namespace engine
