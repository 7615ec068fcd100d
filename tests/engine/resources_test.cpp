#include "engine/image.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/texture.h"
#include "fixtures/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace engine {
namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "flags" / "w1280");
        previousDir = Resources::assetsDir();
        Resources::setAssetsDir(dir.path());
        previousSink = log::setSink([this](log::Level level, std::string_view line) {
            if (level >= log::Level::Warn) {
                warnings.emplace_back(line);
            }
        });
    }
    void TearDown() override {
        log::setSink(std::move(previousSink));
        Resources::setAssetsDir(previousDir);
    }

    void writePng(const std::string& relative, int width, int height) {
        Image image{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0x336699ffu)};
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

// A build with smaller pictures reads them from another folder under the game's own names.
TEST_F(ResourcesTest, UnheldTexturesBeyondTheBudgetGoLeastRecentlyUsedFirst) {
    for (const char* name : {"a", "b", "c", "d"}) {
        writePng(std::string("flags/w1280/") + name + ".png", 32, 32); // 4 KiB decoded each
    }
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
    writePng("flags/a..b.png", 3, 3);
    auto texture = Resources::loadTexture("flags/a..b");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 3);
}

} // namespace
} // namespace engine
