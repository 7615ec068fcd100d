#pragma once

#include "engine/math.h"
#include "engine/quad_raster.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct SDL_Texture;

namespace engine {

class Renderer;

/// An RGBA image in memory, each pixel 0xRRGGBBAA (not premultiplied). It is uploaded lazily to whichever renderer
/// draws it, so textures exist in runs with no renderer at all and their identities can be compared in tests.
/// A render target (Renderer::createTarget) has no pixels in memory and belongs to the renderer that made it.
/// A texture may still be decoding when it is handed out: its size is known, and whatever reads its pixels waits for
/// them. Main thread only.
class Texture {
public:
    /// Largest accepted side in pixels.
    static constexpr int kMaxSide = 16384;

    /// Wraps `rgba` (row-major, width * height pixels). nullptr with a log line when the size is not positive, above
    /// kMaxSide, or does not match the pixel count.
    static std::shared_ptr<Texture> fromPixels(int width, int height, std::vector<std::uint32_t> rgba,
                                               std::string path = {});
    /// A width × height texture of one colour.
    static std::shared_ptr<Texture> solid(int width, int height, Color color);

    /// What a decode in the background hands over: width × height pixels, or an error.
    struct Decoded {
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        std::string error;
    };
    /// A decode still running; its owner waits for it, at the latest when it is destroyed.
    class Pending {
    public:
        virtual ~Pending() = default;
        /// Waits for the decode and hands over what it made; called once.
        virtual Decoded take() = 0;
    };
    /// A width × height texture whose pixels `pending` is still making. The first read of the pixels waits for it; a
    /// decode that fails or brings another size leaves the texture without pixels (it draws as nothing) and one log
    /// line. nullptr with a log line for a size fromPixels refuses.
    static std::shared_ptr<Texture> decoding(int width, int height, std::unique_ptr<Pending> pending, std::string path);
    /// A width × height texture without pixels, which draws as nothing: a picture's stand-in in a run that draws
    /// nothing. nullptr with a log line for a size fromPixels refuses.
    static std::shared_ptr<Texture> sizeOnly(int width, int height, std::string path);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    /// Resource path it was loaded from ("flags/w1280/de"); "" otherwise.
    const std::string& path() const { return path_; }
    bool isTarget() const { return target_; }
    /// The pixels in memory; empty for a render target.
    std::span<const std::uint32_t> pixels() const {
        settle();
        return pixels_;
    }
    /// 0xRRGGBBAA at (x, y), 0 outside the image or for a render target.
    std::uint32_t pixel(int x, int y) const;
    /// Replaces the pixels (same size, else refused with a log line and false); re-uploaded on the next draw.
    bool setPixels(std::vector<std::uint32_t> rgba);

    /// The picture to draw it `pixelsWide` × `pixelsHigh` on screen: a copy reduced by a power of two (each of its
    /// pixels the average of the block it stands for) where the texture is at least twice that size both ways,
    /// else the texture itself. A flag shown in a small panel then uploads and samples a picture about its own
    /// size, not all 1280 pixels of it. Copies are made once and kept until the pixels change.
    const Texture& reducedFor(float pixelsWide, float pixelsHigh) const;

    /// Whether a texture loaded from a resource path keeps its pixels in memory once a renderer holds its copy
    /// (default true). Off, pixels() is then empty and pixel() 0 for those textures, and a second renderer cannot
    /// draw them: for builds with one renderer and little memory (phones).
    static void setKeepPixelsAfterUpload(bool keep);

    /// Packs a colour (channels clamped to 0..1) into 0xRRGGBBAA.
    static std::uint32_t pack(Color color);
    static Color unpack(std::uint32_t rgba);

private:
    friend class Renderer;
    Texture(int width, int height, std::vector<std::uint32_t> pixels, std::string path, bool target);

    /// Live renderers by id, so that a texture never touches the device copy of a destroyed renderer.
    static Renderer* liveRenderer(std::uint64_t id);
    static void setLiveRenderer(std::uint64_t id, Renderer* renderer);
    void releaseDevice();
    /// Takes over the pixels of a decode still running, waiting for it.
    void settle() const {
        if (pending_) {
            takePending();
        }
    }
    void takePending() const;

    int width_;
    int height_;
    mutable std::vector<std::uint32_t> pixels_;
    mutable std::unique_ptr<Pending> pending_; // set while a decode still makes the pixels
    std::string path_;
    bool target_;
    SDL_Texture* device_ = nullptr; // copy on renderer `owner_`; valid only while that renderer lives
    std::uint64_t owner_ = 0;
    bool dirty_ = true;                // pixels changed since the device copy was made
    bool uploadFailed_ = false;        // logged once; the texture then draws as nothing on that renderer
    std::vector<TintedTexels> tinted_; // premultiplied copies per tint for the headless small-quad fill; a few at most
    mutable std::vector<std::pair<int, std::shared_ptr<Texture>>> reduced_; // by halvings: reducedFor's copies
    static inline bool keepPixels_ = true;
};

} // namespace engine
