#pragma once

#include "engine/math.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;
using TTF_Font = struct _TTF_Font;

#ifndef FLAGFALL_FONT_REGULAR
#define FLAGFALL_FONT_REGULAR "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
#ifndef FLAGFALL_FONT_BOLD
#define FLAGFALL_FONT_BOLD "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace engine {

/// Renders UTF-8 strings with SDL2_ttf into white textures of one renderer and keeps the most recently used ones
/// (bounded by count and by pixel memory). Fonts are opened per integer pixel size, also bounded.
class TextRenderer {
public:
    /// The font files, from the build (Debian's DejaVu Sans by default). Without a bold file, bold text is the
    /// regular font emboldened.
    static constexpr const char* kRegularFont = FLAGFALL_FONT_REGULAR;
    static constexpr const char* kBoldFont = FLAGFALL_FONT_BOLD;
    static constexpr int kMaxSize = 512;
    static constexpr std::size_t kMaxStrings = 1024;
    static constexpr std::size_t kMaxPixels = 16u << 20; // 64 MB of RGBA
    static constexpr std::size_t kMaxFonts = 24;

    explicit TextRenderer(SDL_Renderer* renderer);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    struct Rendered {
        SDL_Texture* texture = nullptr; // white on transparent; owned by the cache, valid until the next render()
        int width = 0;
        int height = 0;
    };
    /// The cached texture of `text` at `pixelSize` (em size, rounded, 1..kMaxSize); texture nullptr when the text is
    /// empty or the font is missing (logged once).
    Rendered render(std::string_view text, float pixelSize, bool bold);
    /// Size of the box render() would fill; without a font an estimate.
    Vec2 measure(std::string_view text, float pixelSize, bool bold);
    /// Called with the texture about to be freed, before it is freed.
    void setEvictionHook(void (*hook)(void* context, SDL_Texture* texture), void* context);

    std::size_t cachedStrings() const { return entries_.size(); }
    std::size_t cachedPixels() const { return pixels_; }

private:
    struct Entry {
        std::string key;
        SDL_Texture* texture;
        int width;
        int height;
    };
    struct Font {
        TTF_Font* font;
        std::uint64_t lastUse;
    };

    static int sizeFor(float pixelSize);
    TTF_Font* font(int size, bool bold);
    void makeKey(std::string_view text, int size, bool bold);
    void evictOne();

    SDL_Renderer* renderer_;
    bool ttfReady_ = false;
    bool missingLogged_ = false;
    std::map<std::pair<int, bool>, Font> fonts_;
    std::uint64_t fontClock_ = 0;
    std::list<Entry> entries_;                                               // most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index_; // views into entries_' keys
    std::size_t pixels_ = 0;
    std::string key_; // reused per lookup
    void (*evictionHook_)(void*, SDL_Texture*) = nullptr;
    void* evictionContext_ = nullptr;
};

} // namespace engine
