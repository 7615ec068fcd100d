/*
 * Draws quads, triangles, text and texture copies through an SDL renderer, into a window or an
 * off-screen surface. Triangles collect in one batch that has a single texture; a change of
 * texture, target or clip, or a draw that bypasses the batch, flushes it first, so pictures stack
 * in call order. On the off-screen surface two shortcuts can replace SDL's triangles: opaque
 * untextured batches become rows of rectangles, and small quads are written straight into the
 * surface's memory. A frame runs from beginFrame through the draws to endFrame, after which its
 * pixels can be read.
 */
#include "engine/renderer.h"

#include "engine/log.h"
#include "engine/pixel_index.h"
#include "engine/quad_raster.h"
#include "engine/text_renderer.h"
#include "engine/texture.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The counter only goes up, so a texture's owner_ can tell this renderer from an earlier one, even
// one that sat at the same address.
std::uint64_t nextRendererId = 1;

// Clamping before scaling makes an out-of-range channel saturate instead of wrapping in the byte;
// 0.5 becomes lround(127.5) = 128.
SDL_Color toBytes(Color c) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// SDL refuses a whole textured batch when one coordinate strays outside 0..1 (NaN included).
float unit(float v) {
    // NaN fails the first comparison and so becomes 0; std::clamp would hand it through.
    return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
}

// Device textures hold ARGB8888: every SDL render driver takes it, and the software one blends it fastest.
constexpr Uint32 kDeviceFormat = SDL_PIXELFORMAT_ARGB8888;

} // namespace

// Takes ownership of the handles. The two factories pass either a window or a surface and null for
// the other, and later code tells the modes apart by which one is set.
Renderer::Renderer(SDL_Window* window, SDL_Surface* surface, SDL_Renderer* renderer)
    : id_(nextRendererId++), window_(window), surface_(surface), renderer_(renderer),
      text_(std::make_unique<TextRenderer>(renderer)) {
    Texture::setLiveRenderer(id_, this);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Batched quads may still refer to a text texture when text_ evicts it; the hook lets them be
    // drawn first.
    text_->setEvictionHook(
        [](void* self, SDL_Texture* texture) { static_cast<Renderer*>(self)->forgetDeviceTexture(texture); }, this);
    // Room for 1024 quads at six vertices each before the batch has to grow.
    batch_.reserve(6 * 1024);
    refreshSize();
    // Works from width_ and height_, so it has to follow refreshSize().
    updateVisible();
}

Renderer::~Renderer() {
    Texture::setLiveRenderer(id_, nullptr);
    // Reset by hand because a member's own destructor runs after this body, when the SDL renderer
    // that text_ was built on is already gone.
    text_.reset();
    SDL_DestroyRenderer(renderer_); // frees every device texture made on it
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Returns nullptr with `error` filled in on failure. Each failure after SDL_InitSubSystem undoes
// that call itself; on success the destructor does it.
std::unique_ptr<Renderer> Renderer::createWindow(const std::string& title, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "window size must be positive";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // Copied into a string because the message below needs the name after the video subsystem has
    // been shut down.
    const std::string driverName = driver ? driver : "";
    // These SDL drivers accept windows but show nothing, so they count as having no display.
    if (driverName.empty() || driverName == "dummy" || driverName == "offscreen") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display (SDL video driver \"" + driverName + "\")";
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(
        window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    // The software fallback is asked for without vsync, so presenting may then not wait for the
    // display.
    if (renderer == nullptr) {
        log::info(std::string("renderer: no accelerated renderer (") + SDL_GetError() + "), using software");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (renderer == nullptr) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(window, nullptr, renderer));
}

// The software renderer draws into plain memory, so this path needs neither a display nor SDL's
// video subsystem.
std::unique_ptr<Renderer> Renderer::createHeadless(int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || width > Texture::kMaxSide || height > Texture::kMaxSide) {
        error = "headless size " + std::to_string(width) + "x" + std::to_string(height) + " out of range";
        return nullptr;
    }
    // The surface has the 0xAARRGGBB layout that rasterQuad writes, which lets
    // drawSmallQuadDirectly store pixels without converting them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kDeviceFormat);
    if (surface == nullptr) {
        error = std::string("cannot make the off-screen surface: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) {
        error = std::string("cannot create the software renderer: ") + SDL_GetError();
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(nullptr, surface, renderer));
}

// Output pixels per window unit: an output 1600 pixels wide in a window 800 units wide gives 2. It
// uses the width stored by the last refreshSize(); off-screen and for a window of zero width it is
// 1.
float Renderer::pixelDensity() const {
    if (window_ == nullptr) {
        return 1.0f;
    }
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    return windowWidth > 0 ? static_cast<float>(width_) / static_cast<float>(windowWidth) : 1.0f;
}

std::string Renderer::driverName() const {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "";
}

void Renderer::refreshSize() {
    if (surface_) {
        width_ = surface_->w;
        height_ = surface_->h;
        return;
    }
    // The output size ignores the current target only while the screen is the target.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    // The target is switched behind setTarget's back and put back below, so target_ and visible_
    // stay as they were.
    if (previous) {
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    if (previous) {
        SDL_SetRenderTarget(renderer_, previous);
    }
}

// The order matters. What is left in the batch belongs to the old target and clip, so it is
// flushed before they are reset, and the counters are zeroed after that so it is not counted in
// the new frame. The visible area is worked out again because the output may have been resized.
void Renderer::beginFrame(Color clearColor) {
    flush();
    setTarget(nullptr);
    setClip(std::nullopt);
    refreshSize();
    pictureReady_ = false;
    drawCalls_ = 0;
    triangles_ = 0;
    culled_ = 0;
    updateVisible();
    clear(clearColor);
}

void Renderer::clear(Color color) {
    flush();
    // Notes that SDL may hold commands that have not reached the surface yet;
    // drawSmallQuadDirectly must push them out before it writes pixels itself.
    sdlQueued_ = true;
    const SDL_Color c = toBytes(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

// Stores the colour, alpha included, instead of blending it: a colour with alpha 0 makes the
// rectangle transparent, where a blended fill would change nothing. The previous blend mode is
// restored at the end.
void Renderer::fillRectReplace(PixelRect rect, Color color) {
    flush();
    sdlQueued_ = true;
    SDL_BlendMode previous = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer_, &previous);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const SDL_Color c = toBytes(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    const SDL_Rect r{rect.x, rect.y, std::max(0, rect.w), std::max(0, rect.h)};
    SDL_RenderFillRect(renderer_, &r);
    SDL_SetRenderDrawBlendMode(renderer_, previous);
}

// Gives the SDL texture for `texture` on this renderer, uploading it on first use or after its
// pixels changed; nullptr means the caller must skip the draw. The const_cast is there because the
// device copy and its flags are a cache kept inside a picture that callers see as const.
SDL_Texture* Renderer::deviceTexture(const Texture* texture) {
    auto* t = const_cast<Texture*>(texture);
    // A render target's content exists only on its device, so it cannot be uploaded again
    // elsewhere; other renderers get nullptr.
    if (t->target_) {
        return t->owner_ == id_ ? t->device_ : nullptr;
    }
    if (t->owner_ == id_ && t->device_ && !t->dirty_) {
        return t->device_;
    }
    // A failure is remembered together with the owner, so this renderer does not retry and log on
    // every draw, while a renderer with another id still makes its own attempt.
    if (t->uploadFailed_ && t->owner_ == id_) {
        return nullptr;
    }
    // A copy made on another renderer cannot be drawn here, and a dirty one shows old pixels; both
    // are dropped before a new one is made.
    if (t->owner_ != id_ || (t->device_ && t->dirty_)) {
        t->releaseDevice();
    }
    t->owner_ = id_;
    t->settle();
    // Happens, for example, when an earlier upload gave up the pixels (see the end of this method)
    // and the texture is then drawn by a new renderer.
    if (t->pixels_.empty()) {
        t->uploadFailed_ = true;
        log::warn("renderer: texture " + t->path_ + " has no pixels left in memory to upload");
        return nullptr;
    }
    SDL_Texture* device = SDL_CreateTexture(renderer_, kDeviceFormat, SDL_TEXTUREACCESS_STATIC, t->width_, t->height_);
    if (device == nullptr) {
        t->uploadFailed_ = true;
        log::warn("renderer: cannot upload texture " + (t->path_.empty() ? std::string("(in memory)") : t->path_) +
                  " " + std::to_string(t->width_) + "x" + std::to_string(t->height_) + ": " + SDL_GetError());
        return nullptr;
    }
    // The scratch buffer is a member so that its memory is reused between uploads. The conversion
    // moves alpha to the front: 0x11223344 in RGBA becomes 0x44112233 in ARGB.
    uploadScratch_.resize(t->pixels_.size());
    SDL_ConvertPixels(t->width_, t->height_, SDL_PIXELFORMAT_RGBA8888, t->pixels_.data(), t->width_ * 4, kDeviceFormat,
                      uploadScratch_.data(), t->width_ * 4);
    SDL_UpdateTexture(device, nullptr, uploadScratch_.data(), t->width_ * 4);
    SDL_SetTextureBlendMode(device, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(device, SDL_ScaleModeLinear);
    t->device_ = device;
    t->dirty_ = false;
    // Only pictures with a path give up their memory; those made in memory keep their pixels.
    // Swapping with an empty vector frees the storage, which clear() would not. A texture without
    // pixels can no longer take the direct path in drawSmallQuadDirectly.
    if (!Texture::keepPixels_ && !t->path_.empty()) {
        std::vector<std::uint32_t>().swap(t->pixels_); // the device copy is the only one now
    }
    return device;
}

// Must be called before vertices are added, since the whole batch is drawn with batchTexture_. A
// null texture stands for plain coloured triangles.
void Renderer::useTexture(SDL_Texture* texture) {
    if (texture != batchTexture_) {
        flush();
        batchTexture_ = texture;
    }
}

// Draws the batch as one-pixel-high rectangles and empties it, or returns false with the batch
// untouched so that flush() can hand it to SDL_RenderGeometry. It takes only untextured batches on
// the off-screen surface in which each triangle has one opaque colour.
bool Renderer::flushAsSpans() {
    if (batchTexture_ != nullptr || surface_ == nullptr || !directQuads_) {
        return false;
    }
    const auto same = [](const SDL_Color& p, const SDL_Color& q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    };
    const std::size_t count = batch_.size() - batch_.size() % 3;
    // All triangles are checked before the first is drawn; giving up halfway would draw some of
    // them twice.
    for (std::size_t i = 0; i < count; i += 3) {
        const SDL_Color& c = batch_[i].color;
        if (c.a != 255 || !same(c, batch_[i + 1].color) || !same(c, batch_[i + 2].color)) {
            return false;
        }
    }
    // SDL's software triangles cost their bounding box: the map's long thin ones many times their area. Rows of
    // pixels cost what they cover, and opaque colours need no blending.
    const int left = static_cast<int>(std::floor(visible_.left));
    const int top = static_cast<int>(std::floor(visible_.top));
    const int right = static_cast<int>(std::ceil(visible_.right));
    const int bottom = static_cast<int>(std::ceil(visible_.bottom));
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    for (std::size_t start = 0; start < count;) {
        // Each run of one colour is drawn whole before the next, so later draws still cover earlier ones.
        const SDL_Color color = batch_[start].color;
        // Triangles coloured red, red, blue, red make three runs of two, one and one. Merging all
        // the reds would put the last one underneath the blue.
        std::size_t end = start;
        spanFill_.begin(left, top, right, bottom);
        while (end < count && same(batch_[end].color, color)) {
            const auto at = [&](std::size_t k) { return Vec2{batch_[k].position.x, batch_[k].position.y}; };
            spanFill_.add(at(end), at(end + 1), at(end + 2));
            end += 3;
        }
        spanFill_.finish(spans_);
        spanRects_.clear();
        for (const PixelSpan& s : spans_) {
            // x1 is the last covered pixel, not one past it, so a span from 3 to 5 is 5 - 3 + 1 =
            // 3 pixels wide.
            spanRects_.push_back(SDL_FRect{static_cast<float>(s.x0), static_cast<float>(s.y),
                                           static_cast<float>(s.x1 - s.x0 + 1), 1.0f});
        }
        if (!spanRects_.empty()) {
            SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectsF(renderer_, spanRects_.data(), static_cast<int>(spanRects_.size()));
        }
        start = end;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // The whole batch counts as one draw call, however many colour runs it had.
    ++drawCalls_;
    sdlQueued_ = true;
    batch_.clear();
    return true;
}

// Hands the collected triangles to SDL. An empty batch costs nothing, so callers flush before any
// change of state without checking first.
void Renderer::flush() {
    if (batch_.empty()) {
        return;
    }
    if (flushAsSpans()) {
        return;
    }
    // Only the first failure is logged, to keep a lasting fault from filling the log each frame.
    // The batch is emptied either way, so it is not tried again.
    if (SDL_RenderGeometry(renderer_, batchTexture_, batch_.data(), static_cast<int>(batch_.size()), nullptr, 0) != 0 &&
        !geometryFailureLogged_) {
        geometryFailureLogged_ = true;
        log::warn(std::string("renderer: SDL dropped a batch of ") + std::to_string(batch_.size() / 3) +
                  " triangles: " + SDL_GetError());
    }
    ++drawCalls_;
    sdlQueued_ = true;
    batch_.clear();
}

// Writes the quad into the surface's memory at once, bypassing batch and SDL. Returns false before
// drawing anything when that is impossible, and the caller then batches the quad as usual.
bool Renderer::drawSmallQuadDirectly(const Vec2 corners[4], const Texture* texture, Vec2 uvMin, Vec2 uvMax,
                                     Color tint) {
    if (texture) {
        texture->settle();
    }
    // Needs surface memory to write to, the screen as target (a render target's pixels are not in
    // surface_), and the picture's own pixels still in memory.
    if (!directQuads_ || surface_ == nullptr || target_ != nullptr || (texture && texture->pixels_.empty())) {
        return false;
    }
    // What SDL has queued must reach the surface first, so pixels keep the order of the draws.
    flush();
    // flush() only moves the batch into SDL's queue; SDL_RenderFlush is what carries it out. The
    // flag spares that call when many small quads follow one another.
    if (sdlQueued_) {
        SDL_RenderFlush(renderer_);
        sdlQueued_ = false;
    }
    RasterTarget out;
    out.pixels = static_cast<std::uint32_t*>(surface_->pixels);
    // SDL gives the pitch in bytes, rasterQuad wants pixels: 3200 bytes are 800 pixels.
    out.pitch = surface_->pitch / 4;
    // visible_ already combines target size and clip, so the direct path obeys the clip that SDL
    // would otherwise apply.
    out.left = static_cast<int>(visible_.left);
    out.top = static_cast<int>(visible_.top);
    out.right = static_cast<int>(visible_.right);
    out.bottom = static_cast<int>(visible_.bottom);
    const SDL_Color c = toBytes(tint);
    // Packed as 0xRRGGBBAA, the form tintTexels takes, and used as the key of the copies: opaque
    // (255, 128, 0) is 0xFF8000FF.
    const std::uint32_t packed =
        (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | c.a;
    // Tinted copies are few (one per owner colour), so a short list searched from the front serves.
    std::vector<TintedTexels>& copies = texture ? const_cast<Texture*>(texture)->tinted_ : plainTints_;
    auto found = std::find_if(copies.begin(), copies.end(), [&](const TintedTexels& t) { return t.tint == packed; });
    if (found == copies.end()) {
        // New copies go to the end, so the front one is the oldest and makes room.
        if (copies.size() >= kMaxTintedCopies) {
            copies.erase(copies.begin());
        }
        copies.push_back(texture ? tintTexels(texture->pixels_, texture->width_, texture->height_, packed)
                                 : tintTexels({}, 0, 0, packed));
        // push_back may have moved the list, so the iterator is taken afresh.
        found = copies.end() - 1;
    }
    rasterQuad(out, corners, {unit(uvMin.x), unit(uvMin.y)}, {unit(uvMax.x), unit(uvMax.y)}, *found);
    triangles_ += 2;
    return true;
}

// The flush must happen while the texture still exists, because the batched triangles are drawn
// with it.
void Renderer::forgetDeviceTexture(SDL_Texture* texture) {
    if (texture == batchTexture_) {
        flush();
        batchTexture_ = nullptr;
    }
    if (target_ && target_->device_ == texture) {
        SDL_SetRenderTarget(renderer_, nullptr);
        target_ = nullptr;
    }
}

void Renderer::drawTriangles(std::span<const Vertex> vertices, const Texture* texture) {
    // One or two vertices left over at the end are ignored: 7 vertices draw two triangles.
    const std::size_t count = vertices.size() - vertices.size() % 3;
    if (count == 0) {
        return;
    }
    SDL_Texture* device = nullptr;
    if (texture) {
        device = deviceTexture(texture);
        if (device == nullptr) {
            return;
        }
    }
    // May flush the old batch, so it has to come before the first push_back.
    useTexture(device);
    for (std::size_t i = 0; i < count; ++i) {
        const Vertex& v = vertices[i];
        batch_.push_back(SDL_Vertex{{v.position.x, v.position.y}, toBytes(v.color), {unit(v.uv.x), unit(v.uv.y)}});
    }
    triangles_ += static_cast<int>(count / 3);
}

// Appends to the current batch, so useTexture() must have been called first. corners[0] takes
// uvMin and corners[2] takes uvMax; the two triangles share the diagonal between those corners.
void Renderer::pushQuad(const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax, Color tint) {
    const SDL_Color c = toBytes(tint);
    uvMin = {unit(uvMin.x), unit(uvMin.y)};
    uvMax = {unit(uvMax.x), unit(uvMax.y)};
    const SDL_Vertex a{{corners[0].x, corners[0].y}, c, {uvMin.x, uvMin.y}};
    const SDL_Vertex b{{corners[1].x, corners[1].y}, c, {uvMax.x, uvMin.y}};
    const SDL_Vertex d{{corners[2].x, corners[2].y}, c, {uvMax.x, uvMax.y}};
    const SDL_Vertex e{{corners[3].x, corners[3].y}, c, {uvMin.x, uvMax.y}};
    batch_.insert(batch_.end(), {a, b, d, a, d, e});
    triangles_ += 2;
}

// Draws a rectangle turned about its centre. It is dropped when outside the visible area, written
// directly when small enough, and batched otherwise.
void Renderer::drawQuad(Vec2 center, Vec2 size, float radians, const Texture* texture, Color tint, Vec2 uvMin,
                        Vec2 uvMax) {
    SDL_Texture* device = nullptr;
    if (texture) {
        device = deviceTexture(texture);
        if (device == nullptr) {
            return;
        }
    }
    const float hx = size.x * 0.5f;
    const float hy = size.y * 0.5f;
    const float c = radians == 0.0f ? 1.0f : std::cos(radians);
    const float s = radians == 0.0f ? 0.0f : std::sin(radians);
    // Quads wholly outside the drawable area never reach SDL, whose per-triangle cost is the larger one.
    const float extentX = std::abs(c * hx) + std::abs(s * hy);
    // Half the size of the upright box around the turned quad. Half sizes 10 and 20 turned by a
    // quarter give extents 20 and 10; the absolute values keep them positive for negative sizes
    // too.
    const float extentY = std::abs(s * hx) + std::abs(c * hy);
    // The comparisons are strict, so a quad that just touches the edge is still drawn.
    if (center.x + extentX < visible_.left || center.x - extentX > visible_.right ||
        center.y + extentY < visible_.top || center.y - extentY > visible_.bottom) {
        ++culled_;
        return;
    }
    // Half-axes of the turned rectangle: +x becomes (c, s), +y becomes (-s, c).
    const Vec2 ax{c * hx, s * hx};
    const Vec2 ay{-s * hy, c * hy};
    const Vec2 corners[4] = {center - ax - ay, center + ax - ay, center + ax + ay, center - ax + ay};
    if (extentX <= kDirectQuadExtent && extentY <= kDirectQuadExtent &&
        drawSmallQuadDirectly(corners, texture, uvMin, uvMax, tint)) {
        return;
    }
    useTexture(device);
    pushQuad(corners, uvMin, uvMax, tint);
}

// Like drawQuad, but for corners given in order round the shape. A batched quad would accept any
// four corners, but the direct path relies on corners[2] = corners[1] + corners[3] - corners[0].
void Renderer::drawParallelogram(const Vec2 corners[4], const Texture* texture, Vec2 uvAtFirst, Vec2 uvAtThird,
                                 Color tint) {
    float minX = corners[0].x;
    float maxX = minX;
    float minY = corners[0].y;
    float maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    if (maxX < visible_.left || minX > visible_.right || maxY < visible_.top || minY > visible_.bottom) {
        ++culled_;
        return;
    }
    // The limit is a half extent, so full widths and heights are compared with twice its value.
    // Trying this before deviceTexture() spares an upload for a picture drawn only at small sizes
    // here.
    if (maxX - minX <= 2 * kDirectQuadExtent && maxY - minY <= 2 * kDirectQuadExtent &&
        drawSmallQuadDirectly(corners, texture, uvAtFirst, uvAtThird, tint)) {
        return;
    }
    SDL_Texture* device = nullptr;
    if (texture) {
        device = deviceTexture(texture);
        if (device == nullptr) {
            return;
        }
    }
    useTexture(device);
    pushQuad(corners, uvAtFirst, uvAtThird, tint);
}

void Renderer::drawRect(Vec2 topLeft, Vec2 size, const Texture* texture, Color tint, Vec2 uvMin, Vec2 uvMax) {
    // A top left of (10, 20) with size (30, 40) has its centre at (25, 40).
    drawQuad(topLeft + size * 0.5f, size, 0.0f, texture, tint, uvMin, uvMax);
}

// Uses SDL's rectangle fill instead of two triangles, at the price of flushing the batch first.
void Renderer::fillRect(Vec2 topLeft, Vec2 size, Color color) {
    // Written as negated comparisons so that NaN is rejected along with zero and negative values.
    if (!(size.x > 0) || !(size.y > 0) || !(color.a > 0)) {
        return;
    }
    if (topLeft.x + size.x < visible_.left || topLeft.x > visible_.right || topLeft.y + size.y < visible_.top ||
        topLeft.y > visible_.bottom) {
        ++culled_;
        return;
    }
    flush();
    sdlQueued_ = true;
    const SDL_Color c = toBytes(color);
    // Blending at full alpha would give the same colour, so it is switched off. The test uses the
    // rounded byte: an alpha of 0.999 becomes 255 and counts as opaque.
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    const SDL_FRect r{topLeft.x, topLeft.y, size.x, size.y};
    SDL_RenderFillRectF(renderer_, &r);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    ++drawCalls_;
    triangles_ += 2;
}

// Stretches the whole texture over `dest`. With `opaque` set the pixels, alpha included, replace
// what is there; otherwise they are blended over it.
void Renderer::copyTexture(const Texture* texture, PixelRect dest, bool opaque, Color tint) {
    if (texture == nullptr || dest.w <= 0 || dest.h <= 0) {
        return;
    }
    SDL_Texture* device = deviceTexture(texture);
    if (device == nullptr) {
        return;
    }
    flush();
    sdlQueued_ = true;
    const SDL_Color c = toBytes(tint);
    // These settings belong to the texture, not to this one copy. A blend mode left at NONE would
    // make later triangles with this texture lose their transparency.
    SDL_SetTextureBlendMode(device, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(device, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(device, c.a);
    const SDL_Rect r{dest.x, dest.y, dest.w, dest.h};
    SDL_RenderCopy(renderer_, device, nullptr, &r);
    // Triangles read the texture with its usual settings.
    SDL_SetTextureBlendMode(device, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(device, 255, 255, 255);
    SDL_SetTextureAlphaMod(device, 255);
    ++drawCalls_;
    triangles_ += 2;
}

void Renderer::drawLine(Vec2 from, Vec2 to, float width, Color color) {
    const Vec2 d = to - from;
    const float length = d.length();
    // A line without length has no direction, and the division below would be by zero.
    if (length <= 0.0f || !(width > 0.0f)) {
        return;
    }
    // The normal, scaled to half the width: from (0, 0) to (10, 0) with width 4, n is (0, 10) *
    // 0.2 = (0, 2), so the quad reaches 2 pixels to each side.
    const Vec2 n = Vec2{-d.y, d.x} * (width * 0.5f / length);
    const Vec2 corners[4] = {from + n, to + n, to - n, from - n};
    useTexture(nullptr);
    pushQuad(corners, {0, 0}, {1, 1}, color);
}

// position.y is the vertical middle of the text; position.x is its left edge, middle or right
// edge, depending on `align`.
void Renderer::drawText(std::string_view text, Vec2 position, float pixelHeight, Color color, TextAlign align,
                        bool bold) {
    // Rendering may evict another text texture and so flush the batch through the hook; it is
    // finished before this quad is added.
    const TextRenderer::Rendered rendered = text_->render(text, pixelHeight, bold);
    if (rendered.texture == nullptr) {
        return;
    }
    const auto w = static_cast<float>(rendered.width);
    const auto h = static_cast<float>(rendered.height);
    float left = position.x;
    if (align == TextAlign::Center) {
        left -= w * 0.5f;
    } else if (align == TextAlign::Right) {
        left -= w;
    }
    // Whole pixels keep glyphs crisp.
    left = std::round(left);
    // For y = 100 and a height of 15 this is round(92.5) = 93.
    const float top = std::round(position.y - h * 0.5f);
    const Vec2 corners[4] = {{left, top}, {left + w, top}, {left + w, top + h}, {left, top + h}};
    useTexture(rendered.texture);
    pushQuad(corners, {0, 0}, {1, 1}, color);
}

Vec2 Renderer::measureText(std::string_view text, float pixelHeight, bool bold) {
    return text_->measure(text, pixelHeight, bold);
}

// Goes back to the screen, so that readPixels reads the frame and not a render target, and makes
// SDL carry out its queue before the picture is declared ready.
void Renderer::endFrame() {
    flush();
    if (target_) {
        setTarget(nullptr);
    }
    SDL_RenderFlush(renderer_);
    pictureReady_ = true;
}

void Renderer::present() {
    // Without a window this does nothing, so an off-screen picture stays readable until the next
    // beginFrame.
    if (window_) {
        flush();
        SDL_RenderPresent(renderer_);
        // SDL leaves the back buffer undefined after a swap.
        pictureReady_ = false;
    }
}

bool Renderer::readPixels(Image& image, std::string& error) {
    if (!pictureReady_) {
        error = "no picture: read it after endFrame and before present or the next beginFrame";
        return false;
    }
    image.width = width_;
    image.height = height_;
    image.pixels.assign(pixelCount(width_, height_), 0);
    // SDL converts to the 0xRRGGBBAA layout of Image; the last argument is the row length in
    // bytes.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA8888, image.pixels.data(), width_ * 4) != 0) {
        error = std::string("cannot read the picture: ") + SDL_GetError();
        return false;
    }
    return true;
}

// Bound to the same moment as readPixels: after endFrame, and in a window before present.
bool Renderer::capturePng(const std::string& path, std::string& error) {
    Image image;
    if (!readPixels(image, error)) {
        return false;
    }
    return savePng(image, path, error);
}

// Makes a texture that can be drawn into and then used like a picture. Returns nullptr, with a
// warning in the log, when the size is out of range or SDL cannot make it.
std::shared_ptr<Texture> Renderer::createTarget(int width, int height) {
    if (width <= 0 || height <= 0 || width > Texture::kMaxSide || height > Texture::kMaxSide) {
        log::warn("renderer: refused render target " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    SDL_Texture* device = SDL_CreateTexture(renderer_, kDeviceFormat, SDL_TEXTUREACCESS_TARGET, width, height);
    if (device == nullptr) {
        log::warn("renderer: cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                  " render target: " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(device, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(device, SDL_ScaleModeLinear);
    auto texture = std::shared_ptr<Texture>(new Texture(width, height, {}, {}, true));
    // Set here because deviceTexture() never uploads a target; it only hands device_ to the owner.
    texture->device_ = device;
    texture->owner_ = id_;
    texture->dirty_ = false;
    // Start transparent, whatever the driver left in new memory.
    flush();
    // Switches the target through SDL alone and restores it afterwards, so target_ and visible_
    // need no change.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, device);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, previous);
    return texture;
}

// Sends later draws to `target`, or to the screen when it is null. A target that is refused or
// fails also ends at the screen. Only a plain pointer is kept, so this gives the renderer no share
// in the texture's lifetime.
void Renderer::setTarget(Texture* target) {
    if (target == target_) {
        return;
    }
    // The batched triangles were meant for the old target and must be drawn before it changes.
    flush();
    if (target && (!target->target_ || target->owner_ != id_ || target->device_ == nullptr)) {
        log::warn("renderer: refused a draw target that is not a render target of this renderer");
        target = nullptr;
    }
    sdlQueued_ = true;
    if (SDL_SetRenderTarget(renderer_, target ? target->device_ : nullptr) != 0) {
        log::warn(std::string("renderer: cannot change the draw target: ") + SDL_GetError());
        SDL_SetRenderTarget(renderer_, nullptr);
        target = nullptr;
    }
    target_ = target;
    updateVisible();
}

// Recomputes the area used for culling and direct drawing; needed after each change of size,
// target or clip.
void Renderer::updateVisible() {
    float w = static_cast<float>(target_ ? target_->width_ : width_);
    float h = static_cast<float>(target_ ? target_->height_ : height_);
    visible_ = {0, 0, w, h};
    if (clip_) {
        // Cuts the clip to the target: x -10, y 20, width 100, height 50 on 800x600 leaves 0 to 90
        // across and 20 to 70 down.
        visible_ = {std::max(0.0f, static_cast<float>(clip_->x)), std::max(0.0f, static_cast<float>(clip_->y)),
                    std::min(w, static_cast<float>(clip_->x + clip_->w)),
                    std::min(h, static_cast<float>(clip_->y + clip_->h))};
    }
}

void Renderer::setClip(std::optional<PixelRect> clip) {
    // Triangles already batched must be drawn under the clip that was set when they were added.
    flush();
    if (clip) {
        const SDL_Rect rect{clip->x, clip->y, std::max(0, clip->w), std::max(0, clip->h)};
        SDL_RenderSetClipRect(renderer_, &rect);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    clip_ = clip;
    updateVisible();
}

} // namespace engine
