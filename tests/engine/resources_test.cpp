/*
 * Checks texture loading through Resources against real PNG files in a temporary assets folder:
 * sharing, misses, redirects, eviction, size-only loads, damaged files and files that arrive late.
 * The fixture points the static Resources state at that folder and collects log lines of Warn and
 * above, so a test writes pictures, loads them by name without the extension and counts the
 * warnings. Resources and LateAssets keep their state between calls, so a test that changes a
 * setting puts it back before it ends.
 */
#include "engine/image.h"
#include "engine/late_assets.h"
#include "engine/log.h"
#include "engine/pixel_index.h"
#include "engine/resources.h"
#include "engine/texture.h"
#include "fixtures/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace engine {
namespace {

class ResourcesTest : public ::testing::Test {
protected:
    // The old folder has to be read before setAssetsDir replaces it, since TearDown hands it back.
    // writePng makes no folders itself, so flags/w1280 is made here.
    void SetUp() override {
        std::filesystem::create_directories(dir / "flags" / "w1280");
        previousDir = Resources::assetsDir();
        Resources::setAssetsDir(dir.path());
        // The view is copied into a std::string, as the characters behind it need not outlive the
        // call.
        previousSink = log::setSink([this](log::Level level, std::string_view line) {
            if (level >= log::Level::Warn) {
                warnings.emplace_back(line);
            }
        });
    }
    // The sink lambda holds `this`, so it has to be replaced while the fixture still exists; a
    // later log line would otherwise write into a destroyed vector.
    void TearDown() override {
        log::setSink(std::move(previousSink));
        Resources::setAssetsDir(previousDir);
    }

    // The ASSERT returns from this helper alone: after a failed write the calling test goes on,
    // already marked as failed.
    void writePng(const std::string& relative, int width, int height) {
        Image image{width, height, std::vector<std::uint32_t>(pixelCount(width, height), 0x336699ffu)};
        std::string error;
        ASSERT_TRUE(savePng(image, (dir / relative).string(), error)) << error;
    }

    TempDir dir{"flagfall-resources"};
    std::filesystem::path previousDir;
    log::Sink previousSink;
    std::vector<std::string> warnings;
};

TEST_F(ResourcesTest, LoadsOnceAndShares) {
    writePng("flags/w1280/de.png", 12, 7);
    auto first = Resources::loadTexture("flags/w1280/de");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 12);
    EXPECT_EQ(first->height(), 7);
    EXPECT_EQ(first->path(), "flags/w1280/de");
    EXPECT_EQ(first->pixel(3, 3), 0x336699ffu);
    EXPECT_EQ(Resources::loadTexture("flags/w1280/de"), first);

    // Cached by path: replacing the file changes nothing until the cache is cleared.
    writePng("flags/w1280/de.png", 5, 5);
    EXPECT_EQ(Resources::loadTexture("flags/w1280/de"), first);
    Resources::clear();
    auto reloaded = Resources::loadTexture("flags/w1280/de");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->width(), 5);
    EXPECT_TRUE(warnings.empty());
}

// A run that draws nothing gets each picture's size without its pixels, and misses as before.
TEST_F(ResourcesTest, WithoutDecodingAPictureHasItsSizeButNoPixels) {
    writePng("flags/w1280/de.png", 12, 7);
    Resources::setDecodePictures(false);
    auto sized = Resources::loadTexture("flags/w1280/de");
    auto missing = Resources::loadTexture("flags/w1280/zz");
    // Switched back before the first ASSERT, which could leave the test early and keep decoding
    // off for later tests in the process.
    Resources::setDecodePictures(true);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->width(), 12);
    EXPECT_EQ(sized->height(), 7);
    EXPECT_TRUE(sized->pixels().empty());
    EXPECT_EQ(sized->pixel(3, 3), 0u);
    EXPECT_EQ(missing, nullptr);
    // The one warning belongs to the missing zz; loading only a size adds none.
    EXPECT_EQ(warnings.size(), 1u);
    // Decoding again: the cache was cleared, so the same name now brings the pixels.
    auto decoded = Resources::loadTexture("flags/w1280/de");
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->pixel(3, 3), 0x336699ffu);
}

// A build with smaller pictures reads them from another folder under the game's own names.
TEST_F(ResourcesTest, UnheldTexturesBeyondTheBudgetGoLeastRecentlyUsedFirst) {
    for (const char* name : {"a", "b", "c", "d"}) {
        writePng(std::string("flags/w1280/") + name + ".png", 32, 32); // 4 KiB decoded each
    }
    // A 32 by 32 picture takes 32 * 32 * 4 = 4096 bytes. The budget of 6144 holds one of them,
    // while two need 8192.
    Resources::setUnusedBudget(4096 + 2048); // room for one unheld texture
    auto held = Resources::loadTexture("flags/w1280/a");
    std::weak_ptr<Texture> b = Resources::loadTexture("flags/w1280/b"); // unheld from here on
    std::weak_ptr<Texture> c = Resources::loadTexture("flags/w1280/c");
    ASSERT_EQ(Resources::loadTexture("flags/w1280/b"), b.lock()) << "cached: the same texture, now asked for later";
    std::weak_ptr<Texture> d = Resources::loadTexture("flags/w1280/d");
    Resources::trimUnused(); // b, c and d unheld: only the most recently asked for fits
    EXPECT_TRUE(c.expired());
    EXPECT_TRUE(b.expired());
    EXPECT_FALSE(d.expired());
    EXPECT_EQ(Resources::loadTexture("flags/w1280/a"), held) << "a held texture is never dropped";
    EXPECT_EQ(Resources::loadTexture("flags/w1280/c")->width(), 32) << "decoded anew when asked for again";
    Resources::setUnusedBudget(Resources::kDefaultUnusedBudget);
}

TEST_F(ResourcesTest, RedirectedFolderKeepsTheName) {
    writePng("flags/w1280/de.png", 12, 7);
    std::filesystem::create_directories(dir / "flags" / "w512");
    writePng("flags/w512/de.png", 6, 4);
    Resources::redirectFolder("flags/w1280/", "flags/w512/");
    auto small = Resources::loadTexture("flags/w1280/de");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width(), 6);
    // path() gives the name that was asked for, although the 6 by 4 picture came from w512.
    EXPECT_EQ(small->path(), "flags/w1280/de");
    EXPECT_EQ(Resources::loadTexture("flags/w1280/fr"), nullptr); // a miss names the folder it looked in
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("w512"), std::string::npos) << warnings[0];

    Resources::redirectFolder("flags/w1280/", "../outside/"); // refused: the redirect is removed
    EXPECT_EQ(Resources::loadTexture("flags/w1280/de")->width(), 12);
    Resources::redirectFolder("flags/w1280/", "");
}

TEST_F(ResourcesTest, MissesAndRefusalsLogOncePerPath) {
    {
        std::ofstream broken(dir / "flags" / "broken.png");
        broken << "not a png";
    }
    // Besides a missing file and one that is no PNG, the list holds names refused for their form,
    // such as parent steps, absolute paths and a backslash.
    const char* paths[] = {
        "flags/w1280/zz", "flags/broken", "../x", "flags/../../etc/passwd", "/etc/passwd", "flags\\de", "", "..",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        warnings.clear();
        EXPECT_EQ(Resources::loadTexture(path), nullptr);
        EXPECT_EQ(Resources::loadTexture(path), nullptr);
        EXPECT_EQ(warnings.size(), 1u);
    }
}

TEST_F(ResourcesTest, DotsInsideNamesAreNotParentSteps) {
    // The two dots are part of a longer name here; only a path step that is exactly `..` leads to
    // the parent, so this one has to load.
    writePng("flags/a..b.png", 3, 3);
    auto texture = Resources::loadTexture("flags/a..b");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 3);
}

TEST_F(ResourcesTest, APictureDecodedInTheBackgroundReadsAsTheFileHoldsIt) {
    // Every pixel different, with alpha, so a swapped channel or a shifted row shows.
    Image image{37, 23, {}};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The factors keep each channel within a byte, so none spills into its neighbour: x
            // ends at 36 and y at 22, giving at most 252, 242 and 174, and the last byte runs from
            // 255 down to 219. Pixel (36, 22) is 0xfcf2aedb.
            image.pixels.push_back(static_cast<std::uint32_t>(x * 7) << 24 | static_cast<std::uint32_t>(y * 11) << 16 |
                                   static_cast<std::uint32_t>((x + y) * 3) << 8 | static_cast<std::uint32_t>(255 - x));
        }
    }
    std::string error;
    ASSERT_TRUE(savePng(image, (dir / "flags/w1280/pattern.png").string(), error)) << error;
    auto texture = Resources::loadTexture("flags/w1280/pattern");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 37) << "the size is known before the pixels";
    EXPECT_EQ(texture->height(), 23);
    // The last pixel, index 22 * 37 + 36 = 850 of 851, is read on its own before the whole buffer
    // is compared.
    EXPECT_EQ(texture->pixel(36, 22), image.at(36, 22));
    const auto pixels = texture->pixels();
    ASSERT_EQ(pixels.size(), image.pixels.size());
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), image.pixels.begin()));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ResourcesTest, APictureDamagedAfterItsHeaderDrawsAsNothingWithOneLogLine) {
    writePng("flags/w1280/cut.png", 64, 32);
    const auto file = dir / "flags/w1280/cut.png";
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, so 60 bytes keep the size
    // readable and cut the file soon after it. That is why the load below still yields a texture
    // 64 wide, but one without pixels.
    std::filesystem::resize_file(file, 60); // the header is whole, the picture data are not
    auto texture = Resources::loadTexture("flags/w1280/cut");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 64);
    EXPECT_TRUE(texture->pixels().empty());
    EXPECT_EQ(texture->pixel(1, 1), 0u);
    EXPECT_FALSE(texture->setPixels({1, 2, 3})) << "a wrong size is still refused";
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("flags/w1280/cut"), std::string::npos) << warnings[0];
    EXPECT_EQ(Resources::loadTexture("flags/w1280/cut"), texture);
    EXPECT_EQ(warnings.size(), 2u) << "the damage is told once";
}

TEST_F(ResourcesTest, AFileThatArrivesLateIsReadOnceEverythingIsIn) {
    ASSERT_TRUE(LateAssets::complete()) << "nothing is late unless someone says so";
    // Reporting progress turns complete() off. setComplete() further down turns it on again, which
    // also leaves the shared state as the first check of this test needs it.
    LateAssets::setProgress(0.25f);
    EXPECT_FALSE(LateAssets::complete());
    EXPECT_FLOAT_EQ(LateAssets::fraction(), 0.25f);
    writePng("flags/w1280/de.png", 4, 4);
    auto held = Resources::loadTexture("flags/w1280/de");
    EXPECT_EQ(Resources::loadTexture("flags/w1280/fr"), nullptr) << "still on its way";
    writePng("flags/w1280/fr.png", 6, 4);
    EXPECT_EQ(Resources::loadTexture("flags/w1280/fr"), nullptr) << "the miss is cached meanwhile";
    LateAssets::setProgress(2.0f);
    EXPECT_FLOAT_EQ(LateAssets::fraction(), 1.0f) << "clamped";
    // Completion drops the remembered misses but not the loaded textures: fr is looked up anew,
    // while de returns the same object as before.
    LateAssets::setComplete();
    EXPECT_TRUE(LateAssets::complete());
    auto arrived = Resources::loadTexture("flags/w1280/fr");
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(arrived->width(), 6);
    EXPECT_EQ(Resources::loadTexture("flags/w1280/de"), held) << "what was found stays cached";
}

} // namespace
} // namespace engine
