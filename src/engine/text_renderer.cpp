/*
 * Rasterises strings through SDL_ttf into white textures and caches them for render() and
 * measure(). Both build the same key from size, weight and text; on a miss, render() gets a font,
 * makes the texture and evicts from the back of the list until the new one fits. The list holds
 * the order of use and index_ finds entries in it, so both must change together, along with the
 * pixel total.
 */
#include "engine/text_renderer.h"

#include "engine/log.h"
#include "engine/pixel_index.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>

namespace engine {

TextRenderer::TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    // TTF_Init counts its callers, so each renderer pairs it with its own TTF_Quit.
    ttfReady_ = TTF_Init() == 0;
    // Not fatal: font() then returns nullptr, so render() gives no texture and measure() falls
    // back to an estimate.
    if (!ttfReady_) {
        log::warn(std::string("text: SDL_ttf did not start: ") + TTF_GetError());
    }
}

TextRenderer::~TextRenderer() {
    for (Entry& entry : entries_) {
        SDL_DestroyTexture(entry.texture);
    }
    for (auto& [key, font] : fonts_) {
        if (font.font) {
            TTF_CloseFont(font.font);
        }
    }
    // Fonts have to be closed before this, while SDL_ttf is still running.
    if (ttfReady_) {
        TTF_Quit();
    }
}

void TextRenderer::setEvictionHook(void (*hook)(void*, SDL_Texture*), void* context) {
    evictionHook_ = hook;
    evictionContext_ = context;
}

// Gives 0 for "nothing to draw", which also covers NaN and infinite sizes. Otherwise 12.4 becomes
// 12, 0.5 becomes 1 and 600 becomes 512.
int TextRenderer::sizeFor(float pixelSize) {
    if (!std::isfinite(pixelSize) || pixelSize < 0.5f) {
        return 0;
    }
    return std::clamp(static_cast<int>(std::lround(pixelSize)), 1, kMaxSize);
}

TTF_Font* TextRenderer::font(int size, bool bold) {
    if (!ttfReady_) {
        return nullptr;
    }
    auto key = std::make_pair(size, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.lastUse = ++fontClock_;
        return it->second.font;
    }
    // Makes room by closing the font whose last use is oldest, found by a scan. Cached textures do
    // not depend on their font staying open.
    if (fonts_.size() >= kMaxFonts) {
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        if (oldest->second.font) {
            TTF_CloseFont(oldest->second.font);
        }
        fonts_.erase(oldest);
    }
    const bool boldFile = bold && kBoldFont[0] != '\0';
    TTF_Font* opened = TTF_OpenFont(boldFile ? kBoldFont : kRegularFont, size);
    if (opened == nullptr && boldFile) {
        opened = TTF_OpenFont(kRegularFont, size);
    }
    if (opened && bold && !boldFile) {
        TTF_SetFontStyle(opened, TTF_STYLE_BOLD);
    }
    if (opened == nullptr && !missingLogged_) {
        missingLogged_ = true;
        log::warn(std::string("text: cannot open ") + kRegularFont + " (package fonts-dejavu-core): " + TTF_GetError() +
                  "; texts are not drawn");
    }
    // A missing font is remembered too, so it is not looked for again every frame.
    fonts_[key] = Font{opened, ++fontClock_};
    return opened;
}

// Size 12, regular, text "5" gives "12r5": the letter ends the digits, so a text that starts with
// a digit cannot collide with another size.
void TextRenderer::makeKey(std::string_view text, int size, bool bold) {
    key_.clear();
    key_.append(std::to_string(size));
    key_.push_back(bold ? 'b' : 'r');
    key_.append(text);
}

void TextRenderer::evictOne() {
    Entry& last = entries_.back();
    if (evictionHook_) {
        evictionHook_(evictionContext_, last.texture);
    }
    SDL_DestroyTexture(last.texture);
    pixels_ -= pixelCount(last.width, last.height);
    // Erase from the index first: its key is a view into this entry's string, which pop_back()
    // destroys.
    index_.erase(last.key);
    entries_.pop_back();
}

TextRenderer::Rendered TextRenderer::render(std::string_view text, float pixelSize, bool bold) {
    const int size = sizeFor(pixelSize);
    if (text.empty() || size == 0) {
        return {};
    }
    makeKey(text, size, bold);
    if (auto it = index_.find(key_); it != index_.end()) {
        // Moves the entry to the front without copying it; splice keeps the iterator stored in
        // index_ valid.
        entries_.splice(entries_.begin(), entries_, it->second);
        return {it->second->texture, it->second->width, it->second->height};
    }
    TTF_Font* ttf = font(size, bold);
    if (ttf == nullptr) {
        return {};
    }
    // SDL_ttf wants a terminated string; key_ ends with the text.
    const char* utf8 = key_.c_str() + (key_.size() - text.size());
    SDL_Surface* surface = TTF_RenderUTF8_Blended(ttf, utf8, SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) {
        return {};
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    const int width = surface->w;
    const int height = surface->h;
    SDL_FreeSurface(surface);
    if (texture == nullptr) {
        log::warn(std::string("text: cannot make a texture: ") + SDL_GetError());
        return {};
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const std::size_t area = pixelCount(width, height);
    // A texture larger than kMaxPixels by itself empties the cache and is still stored, as the
    // loop stops when no entries are left.
    while (!entries_.empty() && (entries_.size() >= kMaxStrings || pixels_ + area > kMaxPixels)) {
        evictOne();
    }
    entries_.push_front(Entry{key_, texture, width, height});
    // The view must point at the entry's own key, not at key_, which the next lookup overwrites.
    index_.emplace(entries_.front().key, entries_.begin());
    pixels_ += area;
    return {texture, width, height};
}

Vec2 TextRenderer::measure(std::string_view text, float pixelSize, bool bold) {
    const int size = sizeFor(pixelSize);
    if (text.empty() || size == 0) {
        return {0, 0};
    }
    makeKey(text, size, bold);
    // A hit here leaves the entry's place in the list alone, so measuring does not protect a
    // texture from eviction.
    if (auto it = index_.find(key_); it != index_.end()) {
        return {static_cast<float>(it->second->width), static_cast<float>(it->second->height)};
    }
    TTF_Font* ttf = font(size, bold);
    if (ttf == nullptr) {
        const float points = static_cast<float>(size); // at most kMaxSize, exact as a float
        // Counts bytes, not letters, so text beyond ASCII is estimated wider. Ten bytes at size 20
        // give 120 by 24.
        return {0.6f * points * static_cast<float>(text.size()), std::ceil(1.17f * points)};
    }
    int width = 0;
    int height = 0;
    TTF_SizeUTF8(ttf, key_.c_str() + (key_.size() - text.size()), &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

} // namespace engine
