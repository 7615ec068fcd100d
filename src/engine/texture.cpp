/*
 * Holds images in memory, hands out reduced copies of them and ties each device copy to the
 * renderer that owns it. The factories check sizes before building a texture; one made by
 * decoding() gets its pixels when settle() first runs, so code here calls settle() before it reads
 * or replaces them. Replacing the pixels drops what was derived from them and marks the device
 * copy as stale. Device copies are freed through a table of live renderers, since a texture may
 * outlive its renderer.
 */
#include "engine/texture.h"

#include "engine/log.h"
#include "engine/pixel_index.h"
#include "engine/renderer.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {

namespace {

// A function-local static is built on first use, so it is ready however early a renderer
// registers.
std::unordered_map<std::uint64_t, Renderer*>& liveRenderers() {
    static std::unordered_map<std::uint64_t, Renderer*> renderers;
    return renderers;
}

// Rounds to the nearest byte: 0.5 becomes 127.5 and then 128. Values outside 0..1 are clamped
// first, so a channel cannot spill into its neighbours in pack().
std::uint32_t channel(float value) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

Texture::Texture(int width, int height, std::vector<std::uint32_t> pixels, std::string path, bool target)
    : width_(width), height_(height), pixels_(std::move(pixels)), path_(std::move(path)), target_(target) {}

Texture::~Texture() {
    releaseDevice();
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, std::vector<std::uint32_t> rgba, std::string path) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        log::warn("texture: refused size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        log::warn("texture: " + std::to_string(rgba.size()) + " pixels do not fill " + std::to_string(width) + "x" +
                  std::to_string(height));
        return nullptr;
    }
    // The constructor is private, so make_shared could not call it; new inside a member can.
    return std::shared_ptr<Texture>(new Texture(width, height, std::move(rgba), std::move(path), false));
}

std::shared_ptr<Texture> Texture::sizeOnly(int width, int height, std::string path) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        log::warn("texture: refused size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    return std::shared_ptr<Texture>(new Texture(width, height, {}, std::move(path), false));
}

std::shared_ptr<Texture> Texture::decoding(int width, int height, std::unique_ptr<Pending> pending, std::string path) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !pending) {
        log::warn("texture: refused size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    auto texture = std::shared_ptr<Texture>(new Texture(width, height, {}, std::move(path), false));
    texture->pending_ = std::move(pending);
    return texture;
}

// Const because reading pixels triggers it; it changes only mutable members. On failure pixels_
// stays empty, which readers must expect.
void Texture::takePending() const {
    Decoded decoded = pending_->take();
    // Dropped before the result is checked, so a failed decode is neither waited for nor logged
    // again on the next read.
    pending_.reset();
    if (!decoded.error.empty()) {
        log::warn("texture: cannot decode " + path_ + ": " + decoded.error);
    } else if (decoded.width != width_ || decoded.height != height_ ||
               decoded.pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
        log::warn("texture: " + path_ + " decoded as " + std::to_string(decoded.width) + "x" +
                  std::to_string(decoded.height) + ", not the " + std::to_string(width_) + "x" +
                  std::to_string(height_) + " its header gave");
    } else {
        pixels_ = std::move(decoded.pixels);
    }
}

std::shared_ptr<Texture> Texture::solid(int width, int height, Color color) {
    // A bad size goes to fromPixels with no pixels, just to be refused and logged there, before
    // any pixel buffer is allocated.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return fromPixels(width, height, {});
    }
    return fromPixels(width, height, std::vector<std::uint32_t>(pixelCount(width, height), pack(color)));
}

std::uint32_t Texture::pixel(int x, int y) const {
    settle();
    if (target_ || pixels_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    return pixels_[pixelIndex(x, y, width_)];
}

const Texture& Texture::reducedFor(float pixelsWide, float pixelsHigh) const {
    // Written as !(x > 0) so that NaN also returns the texture itself.
    if (target_ || !(pixelsWide > 0) || !(pixelsHigh > 0)) {
        return *this;
    }
    int halvings = 0;
    // Halves while the result still covers the wanted size both ways. For 1280x800 drawn at
    // 300x180, 640x400 and 320x200 pass but 160x100 does not, so halvings is 2.
    while (halvings < 12 && static_cast<float>(width_ >> (halvings + 1)) >= pixelsWide &&
           static_cast<float>(height_ >> (halvings + 1)) >= pixelsHigh) {
        ++halvings;
    }
    if (halvings == 0) {
        return *this;
    }
    // Looked up before settle() and the check for empty pixels, so a copy made earlier still
    // serves after the full pixels have been dropped.
    for (const auto& [level, copy] : reduced_) {
        if (level == halvings) {
            return *copy;
        }
    }
    settle();
    if (pixels_.empty()) {
        return *this; // nothing in memory to reduce (its device copy alone is left)
    }
    const int block = 1 << halvings;
    // Rounds up so that no edge pixels are lost: a width of 10 with blocks of 4 gives 3 columns,
    // the last averaging only 2 source columns. The min() calls below keep those partial blocks
    // inside the image.
    const int w = (width_ + block - 1) / block;
    const int h = (height_ + block - 1) / block;
    std::vector<std::uint32_t> out(pixelCount(w, h));
    for (int y = 0; y < h; ++y) {
        const int y1 = std::min((y + 1) * block, height_);
        for (int x = 0; x < w; ++x) {
            const int x1 = std::min((x + 1) * block, width_);
            // Colours weighted by their alpha, so clear pixels do not darken the edge of what is drawn.
            std::uint64_t r = 0, g = 0, b = 0, a = 0, count = 0;
            for (int sy = y * block; sy < y1; ++sy) {
                const std::uint32_t* row = pixels_.data() + pixelIndex(0, sy, width_);
                for (int sx = x * block; sx < x1; ++sx) {
                    const std::uint32_t p = row[static_cast<std::size_t>(sx)];
                    const std::uint64_t alpha = p & 0xffu;
                    r += (p >> 24) * alpha;
                    g += (p >> 16 & 0xffu) * alpha;
                    b += (p >> 8 & 0xffu) * alpha;
                    a += alpha;
                    ++count;
                }
            }
            std::uint32_t pixel = 0;
            // Colour is divided by total alpha, alpha by the pixel count, each rounded to nearest.
            // Opaque red beside a clear pixel gives red 65025 / 255 = 255 and alpha (255 + 1) / 2
            // = 128, so 0xFF000080. A fully clear block stays 0 and avoids dividing by zero.
            if (a > 0) {
                pixel = static_cast<std::uint32_t>((r + a / 2) / a) << 24 |
                        static_cast<std::uint32_t>((g + a / 2) / a) << 16 |
                        static_cast<std::uint32_t>((b + a / 2) / a) << 8 |
                        static_cast<std::uint32_t>((a + count / 2) / count);
            }
            out[pixelIndex(x, y, w)] = pixel;
        }
    }
    reduced_.emplace_back(halvings, std::shared_ptr<Texture>(new Texture(w, h, std::move(out), path_, false)));
    // The copy is held by pointer, so this reference survives growth of reduced_, but not the
    // clear() in setPixels().
    return *reduced_.back().second;
}

bool Texture::setPixels(std::vector<std::uint32_t> rgba) {
    // Finishes a running decode first; otherwise its result would later overwrite the new pixels.
    settle();
    if (target_ || rgba.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
        log::warn("texture: refused pixel update of " + std::to_string(rgba.size()) + " pixels for " +
                  std::to_string(width_) + "x" + std::to_string(height_) + (target_ ? " render target" : ""));
        return false;
    }
    pixels_ = std::move(rgba);
    // Both caches were computed from the old pixels and would keep showing the old picture.
    tinted_.clear();
    reduced_.clear();
    dirty_ = true;
    uploadFailed_ = false;
    return true;
}

void Texture::setKeepPixelsAfterUpload(bool keep) {
    keepPixels_ = keep;
}

// Red lands in the top byte and alpha in the lowest: (1, 0.5, 0, 1) packs to 0xFF8000FF.
std::uint32_t Texture::pack(Color color) {
    return channel(color.r) << 24 | channel(color.g) << 16 | channel(color.b) << 8 | channel(color.a);
}

Color Texture::unpack(std::uint32_t rgba) {
    return Color::bytes(static_cast<int>(rgba >> 24), static_cast<int>(rgba >> 16 & 0xff),
                        static_cast<int>(rgba >> 8 & 0xff), static_cast<int>(rgba & 0xff));
}

Renderer* Texture::liveRenderer(std::uint64_t id) {
    auto it = liveRenderers().find(id);
    return it == liveRenderers().end() ? nullptr : it->second;
}

// A null renderer removes the id, after which liveRenderer() returns nullptr for it.
void Texture::setLiveRenderer(std::uint64_t id, Renderer* renderer) {
    if (renderer) {
        liveRenderers()[id] = renderer;
    } else {
        liveRenderers().erase(id);
    }
}

void Texture::releaseDevice() {
    if (device_ == nullptr) {
        return;
    }
    // A dead renderer already freed its textures with its device.
    if (Renderer* owner = liveRenderer(owner_)) {
        // The owner drops its references while the handle is still valid, then the handle is
        // destroyed.
        owner->forgetDeviceTexture(device_);
        SDL_DestroyTexture(device_);
    }
    device_ = nullptr;
    owner_ = 0;
    // With no device copy left, the pixels count as not uploaded.
    dirty_ = true;
}

} // namespace engine
