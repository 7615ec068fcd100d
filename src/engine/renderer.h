#pragma once

#include "engine/image.h"
#include "engine/math.h"
#include "engine/quad_raster.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Window;

namespace engine {

class Texture;
class TextRenderer;

/// One corner of a triangle: position in output pixels (origin top left, y down), texture coordinate 0..1, and a
/// colour that multiplies the texture (or is the fill without one).
struct Vertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

enum class TextAlign { Left, Center, Right };

/// A pixel rectangle: left, top, width, height.
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// Draws triangles, quads and text in output pixels over SDL_Renderer, batching consecutive draws that share a
/// texture into one SDL_RenderGeometry call. Everything blends with straight alpha. Main thread only.
/// A frame: beginFrame → draws → endFrame (the picture exists; capturePng may read it) → present.
class Renderer {
public:
    /// A resizable, high-DPI aware window with an accelerated renderer (vsync) if present, else SDL's software
    /// renderer. nullptr with `error` set when no real display can be opened, i.e. SDL would use its "dummy" or
    /// "offscreen" video driver.
    static std::unique_ptr<Renderer> createWindow(const std::string& title, int width, int height, std::string& error);
    /// SDL's software renderer on an off-screen surface; needs no display, GPU or video subsystem.
    static std::unique_ptr<Renderer> createHeadless(int width, int height, std::string& error);

    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool headless() const { return window_ == nullptr; }
    /// Output size of the screen in pixels; follows window resizes (read at beginFrame).
    int width() const { return width_; }
    int height() const { return height_; }
    /// Output pixels per window coordinate (2 on a high-DPI screen); multiply mouse positions by it.
    float pixelDensity() const;
    SDL_Window* window() const { return window_; }
    /// Name of the SDL render driver ("software", "opengl", ...).
    std::string driverName() const;

    /// Starts a picture on the screen, cleared to `clear`. Resets the target and the clip.
    void beginFrame(Color clear);
    /// Clears the current target (screen or render target) to `color`, clip ignored.
    void clear(Color color);
    /// Sets the pixels of `rect` in the current target to `color` without blending (transparent clears a part of a
    /// render target).
    void fillRectReplace(PixelRect rect, Color color);
    /// Draws triangles, three vertices each (a trailing partial triangle is ignored). `texture` nullptr: plain
    /// colour. Texture coordinates are clamped to 0..1 (no wrapping). Consecutive calls with the same texture are
    /// batched.
    void drawTriangles(std::span<const Vertex> vertices, const Texture* texture);
    /// A rectangle of `size` pixels centred on `center`, turned by `radians` (positive turns +x towards +y,
    /// i.e. clockwise on screen), showing the part uvMin..uvMax of `texture` tinted by `tint`.
    void drawQuad(Vec2 center, Vec2 size, float radians, const Texture* texture, Color tint = {}, Vec2 uvMin = {0, 0},
                  Vec2 uvMax = {1, 1});
    /// A parallelogram given by its corners in order round it (the fourth is first + third − second), showing
    /// `texture` with `uvAtFirst` at corners[0] and `uvAtThird` at corners[2], tinted by `tint`. Sprites draw so.
    void drawParallelogram(const Vec2 corners[4], const Texture* texture, Vec2 uvAtFirst, Vec2 uvAtThird,
                           Color tint = {});
    /// An axis-aligned rectangle from its top-left corner.
    void drawRect(Vec2 topLeft, Vec2 size, const Texture* texture, Color tint = {}, Vec2 uvMin = {0, 0},
                  Vec2 uvMax = {1, 1});
    /// An axis-aligned rectangle in one colour, blended (replacing what is there when the colour is opaque). Far
    /// cheaper than two triangles in the software renderer, which fills it row by row.
    void fillRect(Vec2 topLeft, Vec2 size, Color color);
    /// Copies all of `texture` onto `dest` (axis aligned, scaled to fit), tinted by `tint`; `opaque` replaces the
    /// pixels under it instead of blending (a picture without transparent parts). A copy at its own size is a plain
    /// pixel copy in the software renderer.
    void copyTexture(const Texture* texture, PixelRect dest, bool opaque, Color tint = {});
    /// A segment `width` pixels thick, as a quad without caps.
    void drawLine(Vec2 from, Vec2 to, float width, Color color);
    /// Text in DejaVu Sans; `pixelHeight` is the font's em size in pixels (the line box is about 1.17× that).
    /// `position` is the middle of the text's left edge, centre or right edge according to `align`. Rendered strings
    /// are cached (bounded LRU), so drawing the same texts every frame is cheap. Empty text draws nothing.
    void drawText(std::string_view text, Vec2 position, float pixelHeight, Color color, TextAlign align,
                  bool bold = false);
    /// Size in pixels of the box drawText fills for `text`.
    Vec2 measureText(std::string_view text, float pixelHeight, bool bold = false);
    /// Sends pending batches; the picture now exists.
    void endFrame();
    /// Shows the picture in the window; no-op headless. Afterwards the picture may no longer be read.
    void present();

    /// The current picture (after endFrame; in a window before present). False with `error` without one.
    bool readPixels(Image& image, std::string& error);
    /// Writes the current picture as PNG with SDL_image. False with `error` when there is no picture or the file
    /// cannot be written.
    bool capturePng(const std::string& path, std::string& error);

    /// An off-screen texture to draw into (setTarget) and then draw like any other; starts transparent.
    /// It belongs to this renderer: drawn by another one it shows nothing. nullptr with a log line on failure.
    std::shared_ptr<Texture> createTarget(int width, int height);
    /// Directs later draws into `target` (made by createTarget on this renderer), or to the screen with nullptr.
    /// A texture that is not such a target is refused with a log line, leaving the screen as target.
    void setTarget(Texture* target);
    Texture* target() const { return target_; }
    /// Limits drawing to a pixel rectangle of the current target; std::nullopt removes the limit.
    void setClip(std::optional<PixelRect> clip);

    /// Headless, small quads drawn to the screen (half-extent up to kDirectQuadExtent pixels: projectiles, bases) are
    /// filled by our own rasteriser instead of SDL's software triangles; off for comparing the two.
    void setDirectSmallQuads(bool on) { directQuads_ = on; }
    static constexpr float kDirectQuadExtent = 24;

    /// Draw calls sent to SDL (SDL_RenderGeometry) since beginFrame.
    int drawCalls() const { return drawCalls_; }
    /// Triangles drawn since beginFrame.
    int triangles() const { return triangles_; }
    /// Quads skipped since beginFrame because they lay wholly outside the target (or its clip).
    int culled() const { return culled_; }

private:
    friend class Texture;
    Renderer(SDL_Window* window, SDL_Surface* surface, SDL_Renderer* renderer);

    SDL_Texture* deviceTexture(const Texture* texture);
    void useTexture(SDL_Texture* texture);
    void pushQuad(const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax, Color tint);
    void flush();
    bool drawSmallQuadDirectly(const Vec2 corners[4], const Texture* texture, Vec2 uvMin, Vec2 uvMax, Color tint);
    void forgetDeviceTexture(SDL_Texture* texture);
    void refreshSize();
    void updateVisible();

    std::uint64_t id_;
    SDL_Window* window_;
    SDL_Surface* surface_; // headless output
    SDL_Renderer* renderer_;
    std::unique_ptr<TextRenderer> text_;
    int width_ = 0;
    int height_ = 0;
    std::vector<SDL_Vertex> batch_;
    SDL_Texture* batchTexture_ = nullptr;
    std::vector<std::uint32_t> uploadScratch_;
    Texture* target_ = nullptr;
    std::optional<PixelRect> clip_;
    struct {
        float left, top, right, bottom;
    } visible_{0, 0, 0, 0}; // drawable area of the current target, in its pixels
    bool pictureReady_ = false;
    bool directQuads_ = true;
    static constexpr std::size_t kMaxTintedCopies = 8;
    std::vector<TintedTexels> plainTints_; // untextured small quads, by tint
    bool sdlQueued_ = false;               // SDL holds draws it has not yet put on the surface
    bool geometryFailureLogged_ = false;
    int culled_ = 0;
    int drawCalls_ = 0;
    int triangles_ = 0;
};

} // namespace engine
