/*
 * Draws small scenes without a window and compares the pixels read back with values worked out by
 * hand. The usual path is beginFrame(), the draws, endFrame() and then picture(); the counters of
 * draw calls, triangles and culled quads are read after endFrame() too. Pixels are 0xRRGGBBAA
 * numbers, taken apart by split() where rounding needs a tolerance. Further tests cover the text
 * cache, the input limits and reduced copies of Texture, and a refused video driver. Settings on
 * Texture and in the environment outlast a test, so the tests that change them put them back.
 */
#include "engine/image.h"
#include "engine/log.h"
#include "engine/pixel_index.h"
#include "engine/renderer.h"
#include "engine/text_renderer.h"
#include "engine/texture.h"
#include "fixtures/temp_dir.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace engine {
namespace {

constexpr Color kClear = Color::bytes(10, 20, 30);
// The same colour as kClear: 10, 20 and 30 are 0a, 14 and 1e in hexadecimal, and the alpha is
// full.
constexpr std::uint32_t kClearPixel = 0x0a141eff;

struct Rgba {
    int r, g, b, a;
};

// Red is in the top byte and alpha in the lowest, so kClearPixel splits into 10, 20, 30, 255.
Rgba split(std::uint32_t p) {
    return {static_cast<int>(p >> 24), static_cast<int>(p >> 16 & 0xff), static_cast<int>(p >> 8 & 0xff),
            static_cast<int>(p & 0xff)};
}

// Compares channel by channel, because a rounding step of one in red changes the packed number by
// more than sixteen million.
void expectNear(std::uint32_t actual, Rgba expected, int tolerance, const std::string& where) {
    const Rgba a = split(actual);
    EXPECT_NEAR(a.r, expected.r, tolerance) << where;
    EXPECT_NEAR(a.g, expected.g, tolerance) << where;
    EXPECT_NEAR(a.b, expected.b, tolerance) << where;
    EXPECT_NEAR(a.a, expected.a, tolerance) << where;
}

class HeadlessRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        renderer = Renderer::createHeadless(64, 48, error);
        // A fatal failure in SetUp() keeps the test body from running, so the tests use renderer
        // without checking it.
        ASSERT_NE(renderer, nullptr) << error;
    }

    // Uses EXPECT because googletest's ASSERT macros cannot stand in a function that returns a
    // value. After a failed read the image comes back as readPixels() left it.
    Image picture() {
        Image image;
        std::string error;
        EXPECT_TRUE(renderer->readPixels(image, error)) << error;
        return image;
    }

    std::unique_ptr<Renderer> renderer;
    TempDir dir{"flagfall-render"};
};

TEST_F(HeadlessRenderer, TriangleSurvivesPngRoundTrip) {
    renderer->beginFrame(kClear);
    const Color red{1, 0, 0, 1};
    // The long side runs from (60, 4) to (4, 44). (58, 42) is inside the triangle's bounding box
    // but past that side, so filling the whole box would be noticed.
    const Vertex triangle[] = {{{4, 4}, {}, red}, {{60, 4}, {}, red}, {{4, 44}, {}, red}};
    renderer->drawTriangles(triangle, nullptr);
    renderer->endFrame();

    const std::string file = (dir / "frame.png").string();
    std::string error;
    ASSERT_TRUE(renderer->capturePng(file, error)) << error;
    std::optional<Image> image = loadImage(file, error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, 64);
    ASSERT_EQ(image->height, 48);
    EXPECT_EQ(image->at(10, 10), 0xff0000ffu);
    EXPECT_EQ(image->at(58, 42), kClearPixel); // beyond the hypotenuse
    EXPECT_EQ(image->at(0, 0), kClearPixel);
    EXPECT_FALSE(std::filesystem::exists(file + ".part" + std::to_string(::getpid())));
}

TEST_F(HeadlessRenderer, OpaqueColoursFilledAsRowsKeepTheirDrawOrderAndSeeThroughOnesBlend) {
    renderer->beginFrame(kClear);
    const Color red{1, 0, 0, 1};
    const Color blue{0, 0, 1, 1};
    // Two triangles that share the diagonal from (x0, y0) to (x1, y1). Pixels count by their
    // centres: a square from 4 to 40 covers pixel 4, whose centre is 4.5, and leaves out pixel 40.
    const auto square = [](float x0, float y0, float x1, float y1, Color c) {
        return std::array<Vertex, 6>{Vertex{{x0, y0}, {}, c}, Vertex{{x1, y0}, {}, c}, Vertex{{x1, y1}, {}, c},
                                     Vertex{{x0, y0}, {}, c}, Vertex{{x1, y1}, {}, c}, Vertex{{x0, y1}, {}, c}};
    };
    // One batch: red, blue over part of it, red again over part of the blue, then a half-clear white over all.
    renderer->drawTriangles(square(4, 4, 40, 30, red), nullptr);
    // Starts at y 10, so (40, 8) lies above it and still shows where the red square ends.
    renderer->drawTriangles(square(20, 10, 60, 44, blue), nullptr);
    renderer->drawTriangles(square(30, 20, 36, 26, red), nullptr);
    renderer->endFrame();
    Image image = picture();
    EXPECT_EQ(image.at(8, 8), 0xff0000ffu);
    EXPECT_EQ(image.at(25, 15), 0x0000ffffu) << "blue drawn after red covers it";
    EXPECT_EQ(image.at(33, 23), 0xff0000ffu) << "red drawn after blue covers it";
    EXPECT_EQ(image.at(4, 4), 0xff0000ffu) << "the first row and column are covered";
    EXPECT_EQ(image.at(40, 8), kClearPixel) << "the pixel past the right edge is not";

    renderer->beginFrame(kClear);
    renderer->drawTriangles(square(0, 0, 64, 48, red), nullptr);
    // White at half alpha over red keeps red at 255, which both share, and lifts green from 0 to
    // about 128.
    renderer->drawTriangles(square(0, 0, 32, 48, Color{1, 1, 1, 0.5f}), nullptr);
    renderer->endFrame();
    const Rgba blended = split(picture().at(10, 10));
    EXPECT_NEAR(blended.r, 255, 2);
    EXPECT_NEAR(blended.g, 128, 2) << "a see-through colour still blends";
}

TEST_F(HeadlessRenderer, TexturedQuadSamplesItsTextureTimesTint) {
    // Left half green, right half white, so each half shows the tint applied to a different texel.
    std::vector<std::uint32_t> pixels(pixelCount(16, 16));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            pixels[pixelIndex(x, y, 16)] = x < 8 ? 0x00ff00ffu : 0xffffffffu;
        }
    }
    auto texture = Texture::fromPixels(16, 16, pixels);
    ASSERT_NE(texture, nullptr);

    struct Case {
        const char* name;
        Color tint;
        Rgba left;
        Rgba right;
    };
    // In the last row half the texel and half of kClear add up. For the green half, red is (0 +
    // 10) / 2 = 5, green (255 + 20) / 2 = 137.5 and blue (0 + 30) / 2 = 15.
    const Case cases[] = {
        {"untinted", Color{}, {0, 255, 0, 255}, {255, 255, 255, 255}},
        {"half red-blue", Color{1, 0.5f, 0.5f, 1}, {0, 128, 0, 255}, {255, 128, 128, 255}},
        {"half transparent", Color{1, 1, 1, 0.5f}, {5, 138, 15, 255}, {133, 138, 143, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->beginFrame(kClear);
        // The quad spans x 16 to 48, two pixels to a texel, so pixels 20 and 44 read texels 2 and
        // 14, far from the border at 8 where filtering could mix the halves.
        renderer->drawQuad({32, 24}, {32, 32}, 0, texture.get(), c.tint);
        renderer->endFrame();
        Image image = picture();
        expectNear(image.at(20, 24), c.left, 3, "left half");
        expectNear(image.at(44, 24), c.right, 3, "right half");
        EXPECT_EQ(image.at(2, 2), kClearPixel);
    }
}

// A one-texel checkerboard drawn at one texel per pixel shows every texel, by our own rasteriser and by SDL's, and so
// does ours drawing it larger (SDL's filters between texels there); only a picture drawn smaller than it is reads a
// halved copy, and so shows the mean grey.
TEST_F(HeadlessRenderer, ATextureAtOneTexelPerPixelOrMoreShowsEveryTexel) {
    constexpr int kSide = 16;
    std::vector<std::uint32_t> checker(pixelCount(kSide, kSide));
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Neighbours differ in both directions, so a sample that is off by one texel, or mixed
            // from two, gives a wrong pixel.
            checker[pixelIndex(x, y, kSide)] = (x + y) % 2 == 0 ? 0xffffffffu : 0x000000ffu;
        }
    }
    auto texture = Texture::fromPixels(kSide, kSide, checker);
    ASSERT_NE(texture, nullptr);
    const struct {
        const char* name;
        float side;        // pixels, a whole number so that pixel centres fall inside texels
        Vec2 uvMax;        // from uv 0, 0
        bool direct;       // our rasteriser, else SDL's triangles
        float texelsShown; // across the quad
    } cases[] = {
        {"one texel per pixel", 16, {1, 1}, true, 16},
        {"one texel per pixel, by SDL", 16, {1, 1}, false, 16},
        {"half the picture at one texel per pixel", 8, {0.5f, 0.5f}, true, 8},
        {"two pixels per texel", 32, {1, 1}, true, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->setDirectSmallQuads(c.direct);
        renderer->beginFrame(kClear);
        renderer->drawRect({8, 8}, {c.side, c.side}, texture.get(), Color{}, {0, 0}, c.uvMax);
        renderer->endFrame();
        const Image image = picture();
        int wrong = 0;
        for (int y = 0; y < static_cast<int>(c.side); ++y) {
            for (int x = 0; x < static_cast<int>(c.side); ++x) {
                // Pixels per texel: 16 / 16 = 1 for the first row and 32 / 16 = 2 for the last,
                // where pixel 5 belongs to texel 2.
                const float perTexel = c.side / c.texelsShown;
                const int tx = static_cast<int>(static_cast<float>(x) / perTexel);
                const int ty = static_cast<int>(static_cast<float>(y) / perTexel);
                wrong += image.at(8 + x, 8 + y) == checker[pixelIndex(tx, ty, kSide)] ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0) << "first pixel " << std::hex << image.at(8, 8) << ", second " << image.at(9, 8);
    }
    // Drawn at half its size the checkerboard would shimmer pixel by pixel; the halved copy shows its mean.
    renderer->setDirectSmallQuads(true);
    renderer->beginFrame(kClear);
    // Each pixel now stands for a 2 × 2 block with two white and two black texels, whose mean is
    // 127.5.
    renderer->drawRect({8, 8}, {8, 8}, texture.get());
    renderer->endFrame();
    const Image image = picture();
    expectNear(image.at(9, 9), {128, 128, 128, 255}, 1, "half size");
    expectNear(image.at(10, 9), {128, 128, 128, 255}, 1, "half size, the next pixel");
}

// The triangle has coordinates outside 0 to 1 and one that is not a number, and the last quad runs
// from -1 to 2. The three shapes count as one draw call, so if that call were refused for a bad
// coordinate, the good quad would be lost with it. The texture is one solid colour, so the pixel
// is green whichever texel a stray coordinate ends on.
TEST_F(HeadlessRenderer, StrayTextureCoordinatesDoNotDropTheBatch) {
    auto texture = Texture::solid(4, 4, Color{0, 1, 0, 1});
    const Color white{};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vertex stray[] = {{{40, 30}, {1.5f, -0.2f}, white}, {{60, 30}, {nan, 1}, white}, {{40, 46}, {0, 1}, white}};
    renderer->beginFrame(kClear);
    renderer->drawQuad({10, 10}, {12, 12}, 0, texture.get());
    renderer->drawTriangles(stray, texture.get());
    renderer->drawQuad({10, 30}, {12, 12}, 0, texture.get(), white, {-1, 0}, {2, 1});
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), 1);
    Image image = picture();
    EXPECT_EQ(image.at(10, 10), 0x00ff00ffu);
    EXPECT_EQ(image.at(44, 34), 0x00ff00ffu);
    EXPECT_EQ(image.at(10, 30), 0x00ff00ffu);
}

TEST_F(HeadlessRenderer, TurnedQuadCoversTheTurnedRectangle) {
    renderer->beginFrame(kClear);
    // 40 × 6 bar turned a quarter turn stands upright.
    renderer->drawQuad({32, 24}, {40, 6}, 1.5707964f, nullptr, Color{0, 0, 1, 1});
    renderer->endFrame();
    Image image = picture();
    EXPECT_EQ(image.at(32, 8), 0x0000ffffu);
    EXPECT_EQ(image.at(32, 40), 0x0000ffffu);
    // An unturned bar would cover x 12 to 52 and so both of these pixels; the turned one covers
    // only x 29 to 35.
    EXPECT_EQ(image.at(45, 24), kClearPixel);
    EXPECT_EQ(image.at(19, 24), kClearPixel);
}

// Texture a, then b, then a again make three batches: the last quad may not join the first batch,
// or it would be drawn before the one with b. Two triangles for each of the 1002 quads give 2004.
TEST_F(HeadlessRenderer, SameTextureDrawsBatchIntoOneCall) {
    auto a = Texture::solid(4, 4, Color{1, 1, 1, 1});
    auto b = Texture::solid(4, 4, Color{1, 0, 0, 1});
    renderer->setDirectSmallQuads(false); // the batching of SDL's own path
    renderer->beginFrame(kClear);
    for (int i = 0; i < 1000; ++i) {
        renderer->drawQuad({static_cast<float>(i % 64), 10}, {2, 2}, 0.1f * static_cast<float>(i), a.get());
    }
    renderer->drawQuad({5, 5}, {2, 2}, 0, b.get());
    renderer->drawQuad({5, 5}, {2, 2}, 0, a.get());
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), 3);
    EXPECT_EQ(renderer->triangles(), 2004);
}

TEST_F(HeadlessRenderer, SmallQuadsFilledDirectlyCoverTheirAreaAndKeepTheDrawOrder) {
    // A 4 × 4 picture whose first column is transparent, as projectile pictures have clear margins.
    std::vector<std::uint32_t> texels(16, 0xff8040ffu);
    for (int row = 0; row < 4; ++row) {
        texels[static_cast<std::size_t>(row) * 4] = 0;
    }
    auto picture4 = Texture::fromPixels(4, 4, texels);
    auto cover = Texture::solid(2, 2, Color{0.5f, 0.5f, 0.5f, 1});
    constexpr int kQuads = 12;
    // With direct on, the frame changes twice between the two ways of drawing, and the pixels (8,
    // 8) and (30, 8) show whether the draw order survives both changes.
    const auto draw = [&](bool direct) {
        renderer->setDirectSmallQuads(direct);
        renderer->beginFrame(kClear);
        for (int i = 0; i < kQuads; ++i) { // apart from one another, in the lower two thirds
            const Vec2 at{6.3f + static_cast<float>(i % 4) * 15.0f, 22.6f + static_cast<float>(i / 4) * 10.0f};
            renderer->drawQuad(at, {9.5f, 5.25f}, 0.37f * static_cast<float>(i), picture4.get());
        }
        // A big quad goes through SDL: above the small ones drawn before it, below those drawn after it.
        renderer->drawQuad({8, 8}, {60, 14}, 0, cover.get());
        renderer->drawQuad({8, 8}, {6, 6}, 0, nullptr, Color{0, 1, 0, 1});
        renderer->endFrame();
        return picture();
    };
    // Counts exact matches from row 16 down. The big quad ends at y 15, so it cannot hide any of
    // the twelve small ones.
    const auto covered = [](const Image& image) {
        int count = 0;
        for (int y = 16; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                count += image.at(x, y) == 0xff8040ffu ? 1 : 0;
            }
        }
        return count;
    };
    const Image direct = draw(true);
    // 12 × 9.5 × 5.25 is 598.5 pixels, and three quarters of that is about 449; the tolerance
    // comes to about 18.
    const double area = kQuads * 9.5 * 5.25 * 0.75; // the transparent quarter shows nothing
    EXPECT_NEAR(covered(direct), area, 0.04 * area) << "every pixel whose centre is inside, and only those";
    // SDL's own fill snaps corners to whole pixels (it covers about a tenth less here); ours keeps them.
    EXPECT_LT(covered(draw(false)), covered(direct));
    EXPECT_EQ(direct.at(8, 8), 0x00ff00ffu) << "drawn after the big quad, so on top";
    EXPECT_EQ(direct.at(30, 8), 0x808080ffu) << "the big quad covers what came before it";
}

TEST_F(HeadlessRenderer, OnlyQuadsWhollyOutsideAreCulled) {
    const struct {
        Vec2 center;
        float radians;
        bool drawn;
    } cases[] = {
        {{32, 24}, 0, true},     {{-9, 24}, 0, true}, // reaches 1 px into the left edge
        {{-12, 24}, 0, false},   {{32, -200}, 0, false},
        {{80, 60}, 0.7f, false}, {{66, 50}, 0.7f, true}, // turned corner pokes into the bottom-right
    };
    auto texture = Texture::solid(2, 2, Color{});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.center.x << "," << c.center.y);
        renderer->beginFrame(kClear);
        renderer->drawQuad(c.center, {20, 8}, c.radians, texture.get());
        renderer->endFrame();
        // Expecting fresh counts on each pass also checks that the counters restart with the
        // frame.
        EXPECT_EQ(renderer->triangles(), c.drawn ? 2 : 0);
        EXPECT_EQ(renderer->culled(), c.drawn ? 0 : 1);
    }
    // The clip narrows the drawable area too.
    renderer->beginFrame(kClear);
    renderer->setClip(PixelRect{0, 0, 16, 16});
    // Inside the picture but outside the 16 × 16 clip, so culling has to go by the clip.
    renderer->drawQuad({40, 40}, {4, 4}, 0, nullptr);
    renderer->endFrame();
    EXPECT_EQ(renderer->culled(), 1);
}

// The texture is destroyed between drawQuad() and endFrame(), while its quad may still wait in the
// batch. The batch has to be drawn before the texture goes, or the renderer would be left with a
// pointer to a dead object.
TEST_F(HeadlessRenderer, TextureDroppedWhileBatchedIsDrawnBeforeItGoes) {
    renderer->beginFrame(kClear);
    {
        auto texture = Texture::solid(2, 2, Color{0, 1, 0, 1});
        renderer->drawQuad({32, 24}, {20, 20}, 0, texture.get());
    }
    renderer->endFrame();
    EXPECT_EQ(picture().at(32, 24), 0x00ff00ffu);
}

TEST_F(HeadlessRenderer, ChangedPixelsAreUploadedAgain) {
    auto texture = Texture::solid(2, 2, Color{1, 0, 0, 1});
    renderer->beginFrame(kClear);
    renderer->drawQuad({32, 24}, {20, 20}, 0, texture.get());
    renderer->endFrame();
    EXPECT_EQ(picture().at(32, 24), 0xff0000ffu);

    ASSERT_TRUE(texture->setPixels(std::vector<std::uint32_t>(4, 0x0000ffffu)));
    // Three pixels do not fit a 2 × 2 texture. The refused call comes after the accepted one, so
    // the blue pixel at the end also shows that it changed nothing.
    EXPECT_FALSE(texture->setPixels(std::vector<std::uint32_t>(3, 0)));
    renderer->beginFrame(kClear);
    renderer->drawQuad({32, 24}, {20, 20}, 0, texture.get());
    renderer->endFrame();
    EXPECT_EQ(picture().at(32, 24), 0x0000ffffu);
}

// A phone build drops a loaded picture's memory copy once the renderer has its own; an in-memory texture keeps it.
TEST_F(HeadlessRenderer, LoadedTextureGivesUpItsPixelsAfterUploadWhenAskedTo) {
    // A static setting that reaches beyond this test, so it is put back further down.
    Texture::setKeepPixelsAfterUpload(false);
    auto loaded = Texture::fromPixels(2, 2, std::vector<std::uint32_t>(4, 0xff0000ffu), "flags/w1280/xx");
    auto made = Texture::solid(2, 2, Color{0, 0, 1, 1});
    renderer->beginFrame(kClear);
    renderer->drawQuad({16, 24}, {10, 10}, 0, loaded.get());
    renderer->drawQuad({48, 24}, {10, 10}, 0, made.get());
    renderer->endFrame();
    EXPECT_EQ(picture().at(16, 24), 0xff0000ffu);
    EXPECT_TRUE(loaded->pixels().empty());
    // With the memory copy gone, pixel() answers 0 instead of reading from an empty list.
    EXPECT_EQ(loaded->pixel(0, 0), 0u);
    EXPECT_EQ(made->pixels().size(), 4u);

    // Drawn again from the device copy; another renderer has nothing to upload and draws nothing.
    renderer->beginFrame(kClear);
    renderer->drawQuad({16, 24}, {10, 10}, 0, loaded.get());
    renderer->endFrame();
    EXPECT_EQ(picture().at(16, 24), 0xff0000ffu);
    std::string error;
    auto other = Renderer::createHeadless(32, 32, error);
    ASSERT_NE(other, nullptr) << error;
    other->beginFrame(kClear);
    other->drawQuad({16, 16}, {10, 10}, 0, loaded.get());
    other->endFrame();
    Image image;
    ASSERT_TRUE(other->readPixels(image, error)) << error;
    EXPECT_EQ(image.at(16, 16), kClearPixel);

    // New pixels of the right size bring it back.
    EXPECT_TRUE(loaded->setPixels(std::vector<std::uint32_t>(4, 0x00ff00ffu)));
    EXPECT_FALSE(loaded->setPixels(std::vector<std::uint32_t>(3, 0)));
    Texture::setKeepPixelsAfterUpload(true);
    renderer->beginFrame(kClear);
    renderer->drawQuad({16, 24}, {10, 10}, 0, loaded.get());
    renderer->endFrame();
    EXPECT_EQ(picture().at(16, 24), 0x00ff00ffu);
}

TEST_F(HeadlessRenderer, TextureOutlivesTheRendererThatDrewIt) {
    auto texture = Texture::solid(2, 2, Color{1, 0, 0, 1});
    renderer->beginFrame(kClear);
    renderer->drawQuad({32, 24}, {20, 20}, 0, texture.get());
    renderer->endFrame();
    // The device copy goes with the renderer that made it, while the texture lives on. The second
    // renderer has to upload the pixels afresh and may not use anything left over from the first.
    renderer.reset();

    std::string error;
    auto second = Renderer::createHeadless(16, 16, error);
    ASSERT_NE(second, nullptr) << error;
    second->beginFrame(kClear);
    second->drawQuad({8, 8}, {8, 8}, 0, texture.get());
    second->endFrame();
    Image image;
    ASSERT_TRUE(second->readPixels(image, error)) << error;
    EXPECT_EQ(image.at(8, 8), 0xff0000ffu);
}

TEST_F(HeadlessRenderer, TextDrawsInsideItsMeasuredBox) {
    const struct {
        TextAlign align;
        float anchorShare; // where `position` sits across the box
    } cases[] = {{TextAlign::Left, 0}, {TextAlign::Center, 0.5f}, {TextAlign::Right, 1}};
    const Vec2 position{32, 24};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        const Vec2 box = renderer->measureText("Wg8", 20);
        ASSERT_GT(box.x, 10);
        ASSERT_GT(box.y, 18);
        renderer->beginFrame(kClear);
        renderer->drawText("Wg8", position, 20, Color{1, 1, 0, 1}, c.align);
        renderer->endFrame();
        Image image = picture();
        // The alignment sets which part of the box sits at the position across, and the box is
        // centred on it down. A box 30 wide at x 32 starts at 32 for left, 17 for centre and 2 for
        // right.
        const float left = position.x - box.x * c.anchorShare;
        const float top = position.y - box.y * 0.5f;
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (image.at(x, y) == kClearPixel) {
                    continue;
                }
                const float px = static_cast<float>(x);
                const float py = static_cast<float>(y);
                const bool within = px >= left - 1 && px <= left + box.x + 1 && py >= top - 1 && py <= top + box.y + 1;
                ++(within ? inside : outside);
            }
        }
        // Without this check, drawing no text at all would pass, with nothing outside the box.
        EXPECT_GT(inside, 30);
        EXPECT_EQ(outside, 0);
    }
}

// NaN compares false with any number, so a test such as size <= 0 would let it through; it needs a
// row of its own.
TEST_F(HeadlessRenderer, TextOfBadSizeOrEmptyDrawsNothing) {
    for (float size : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(renderer->measureText("abc", size).x, 0);
        renderer->beginFrame(kClear);
        renderer->drawText("abc", {32, 24}, size, Color{}, TextAlign::Center);
        renderer->drawText("", {32, 24}, 20, Color{}, TextAlign::Center);
        renderer->endFrame();
        EXPECT_EQ(renderer->triangles(), 0);
    }
}

TEST_F(HeadlessRenderer, RenderTargetIsDrawnLikeATexture) {
    auto target = renderer->createTarget(8, 8);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->isTarget());
    renderer->beginFrame(kClear);
    renderer->setTarget(target.get());
    renderer->clear(Color{0, 0, 0, 0});
    renderer->drawRect({0, 0}, {4, 8}, nullptr, Color{1, 0, 1, 1});
    renderer->setTarget(nullptr);
    // Stretched over 64 × 48, the target's column 4 falls on x 32, so (10, 24) shows the painted
    // half and (50, 24) the background behind the clear one.
    renderer->drawRect({0, 0}, {64, 48}, target.get());
    renderer->endFrame();
    Image image = picture();
    EXPECT_EQ(image.at(10, 24), 0xff00ffffu);
    EXPECT_EQ(image.at(50, 24), kClearPixel); // the target's transparent half
}

TEST_F(HeadlessRenderer, ForeignTargetIsRefused) {
    auto plain = Texture::solid(4, 4, Color{});
    renderer->beginFrame(kClear);
    // A texture from solid() was not made by createTarget(). Refusing it leaves drawing on the
    // frame's own picture, so the rectangle that follows still shows.
    renderer->setTarget(plain.get());
    EXPECT_EQ(renderer->target(), nullptr);
    renderer->drawRect({0, 0}, {64, 48}, nullptr, Color{0, 1, 0, 1});
    renderer->endFrame();
    EXPECT_EQ(picture().at(5, 5), 0x00ff00ffu);
}

TEST_F(HeadlessRenderer, ClipLimitsDrawing) {
    renderer->beginFrame(kClear);
    renderer->setClip(PixelRect{0, 0, 16, 48});
    renderer->drawRect({0, 0}, {64, 48}, nullptr, Color{1, 1, 1, 1});
    renderer->setClip(std::nullopt);
    renderer->endFrame();
    Image image = picture();
    EXPECT_EQ(image.at(8, 24), 0xffffffffu);
    EXPECT_EQ(image.at(40, 24), kClearPixel);
}

TEST_F(HeadlessRenderer, CaptureWithoutPictureOrWritablePathFails) {
    std::string error;
    EXPECT_FALSE(renderer->capturePng((dir / "early.png").string(), error));
    EXPECT_FALSE(error.empty());

    // From here on there is a picture, which leaves the path as the cause of failure.
    renderer->beginFrame(kClear);
    renderer->endFrame();
    const std::string paths[] = {"/nonexistent-dir/x/frame.png", (dir / "no" / "such" / "frame.png").string(), ""};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // Cleared so that the message checked below comes from this path and not from the one
        // before.
        error.clear();
        EXPECT_FALSE(renderer->capturePng(path, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(TextRenderer, CacheStaysBoundedAndReportsEvictions) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    {
        // The inner scope ends the TextRenderer, and with it its cached textures, before the SDL
        // renderer they belong to is destroyed.
        TextRenderer text(sdl);
        std::vector<SDL_Texture*> evicted;
        text.setEvictionHook(
            [](void* list, SDL_Texture* texture) { static_cast<std::vector<SDL_Texture*>*>(list)->push_back(texture); },
            &evicted);
        const TextRenderer::Rendered first = text.render("first", 8, false);
        ASSERT_NE(first.texture, nullptr);
        const std::size_t extra = 10;
        for (std::size_t i = 0; i < TextRenderer::kMaxStrings + extra; ++i) {
            // Touching "first" keeps it the most recently used.
            EXPECT_EQ(text.render("first", 8, false).texture, first.texture);
            ASSERT_NE(text.render(std::to_string(i), 8, false).texture, nullptr);
        }
        EXPECT_EQ(text.cachedStrings(), TextRenderer::kMaxStrings);
        // "first" and kMaxStrings + 10 numbers make kMaxStrings + 11 strings, so eleven have to
        // go.
        EXPECT_EQ(evicted.size(), extra + 1);
        // The pointers in the list are only compared, because the textures behind them may be
        // destroyed already.
        EXPECT_EQ(std::count(evicted.begin(), evicted.end(), first.texture), 0);
        // Same text, other size or weight: other entries.
        EXPECT_NE(text.render("first", 9, false).texture, first.texture);
        EXPECT_NE(text.render("first", 8, true).texture, first.texture);
        EXPECT_GT(text.measure("first", 8, true).x, 0);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

TEST(Texture, RefusesInconsistentPixels) {
    EXPECT_EQ(Texture::fromPixels(2, 2, std::vector<std::uint32_t>(3)), nullptr);
    EXPECT_EQ(Texture::fromPixels(0, 0, {}), nullptr);
    // Two negative sides multiply to 4, which matches the count, so checking the product alone
    // would let them through.
    EXPECT_EQ(Texture::fromPixels(-2, -2, std::vector<std::uint32_t>(4)), nullptr);
    EXPECT_EQ(Texture::fromPixels(Texture::kMaxSide + 1, 1, std::vector<std::uint32_t>(Texture::kMaxSide + 1)),
              nullptr);
    auto texture = Texture::fromPixels(2, 1, {0x11223344u, 0x55667788u});
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixel(1, 0), 0x55667788u);
    // x 2 is one past the right edge, and the answer is 0 instead of whatever lies beyond the
    // pixels.
    EXPECT_EQ(texture->pixel(2, 0), 0u);
    EXPECT_EQ(Texture::pack(Texture::unpack(0x11223344u)), 0x11223344u);
}

TEST(RendererWindow, RefusesDummyVideoDriver) {
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    // Copied at once, because setenv() may overwrite or free the text that getenv() points to.
    const std::string saved = previous ? previous : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    auto window = Renderer::createWindow("test", 320, 200, error);
    EXPECT_EQ(window, nullptr);
    EXPECT_NE(error.find("dummy"), std::string::npos) << error;
    // An unset variable is not the same as an empty one, so the two cases are restored
    // differently.
    if (previous) {
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
}

TEST(TextureReduction, APictureDrawnSmallIsReducedByAveragingBlocksAndKeptUntilItsPixelsChange) {
    // 8 × 4: the left half red and opaque, the right half alternating opaque blue and clear columns.
    std::vector<std::uint32_t> rgba;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The clear texels carry green, which a plain average would show. Weighted by alpha,
            // the eight blue texels in a 4 × 4 block give full blue, and the alpha is 8 × 255 / 16
            // = 127.5, stored as 0x80.
            rgba.push_back(x < 4 ? 0xff0000ffu : (x % 2 == 0 ? 0x0000ffffu : 0x00ff0000u));
        }
    }
    auto texture = Texture::fromPixels(8, 4, rgba, "flags/w1280/test");
    ASSERT_NE(texture, nullptr);

    EXPECT_EQ(&texture->reducedFor(8, 4), texture.get()) << "drawn at its own size";
    // 8 / 5 is 1.6, and a reduced copy needs a factor of at least two.
    EXPECT_EQ(&texture->reducedFor(5, 3), texture.get()) << "less than twice the drawn size";
    // Reduces by four each way, so a result pixel averages a 4 × 4 block: the red half becomes one
    // pixel and the striped half the other.
    const Texture& quarter = texture->reducedFor(2, 1);
    ASSERT_NE(&quarter, texture.get());
    EXPECT_EQ(quarter.width(), 2);
    EXPECT_EQ(quarter.height(), 1);
    EXPECT_EQ(quarter.path(), "flags/w1280/test");
    EXPECT_EQ(quarter.pixel(0, 0), 0xff0000ffu);
    // Clear pixels lend the average their alpha but not their colour.
    EXPECT_EQ(quarter.pixel(1, 0), 0x0000ff80u);
    EXPECT_EQ(&texture->reducedFor(1.5f, 1), &quarter) << "made once";
    EXPECT_EQ(texture->reducedFor(2.5f, 1).width(), 4) << "never smaller than drawn";
    // The width alone could shrink to 1, but the height of 4 reaches 1 at a quarter and both sides
    // shrink by the same factor, so the width stops at 2.
    EXPECT_EQ(texture->reducedFor(1, 1).width(), 2) << "never smaller than drawn, either way";

    std::vector<std::uint32_t> green(32, 0x00ff00ffu);
    // The reduced copies were made from the old pixels and may not be handed out again, so quarter
    // is not used past this point.
    ASSERT_TRUE(texture->setPixels(green));
    EXPECT_EQ(texture->reducedFor(2, 1).pixel(1, 0), 0x00ff00ffu) << "new pixels, a new copy";
    EXPECT_EQ(&texture->reducedFor(0, 0), texture.get()) << "no size to reduce to";
}

} // namespace
} // namespace engine
