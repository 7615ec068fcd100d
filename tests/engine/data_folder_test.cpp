#include "engine/data_folder.h"
#include "fixtures/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// An install tree: prefix/bin/flagfall and prefix/share/flagfall/baked/world.ffmap, and a source tree's assets.
class AssetsFolderLookup : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(prefix() / "bin");
        fs::create_directories(installed() / "baked");
        fs::create_directories(builtIn());
        std::ofstream(prefix() / "bin" / "flagfall") << "binary";
        std::ofstream(installed() / "baked" / "world.ffmap") << "map";
    }
    fs::path prefix() const { return dir.path() / "usr"; }
    fs::path installed() const { return prefix() / "share" / "flagfall"; }
    fs::path builtIn() const { return dir.path() / "src" / "assets"; }

    TempDir dir{"flagfall-assets-folder"};
};

TEST_F(AssetsFolderLookup, AnInstalledGameReadsTheShareFolderBesideItsBinary) {
    EXPECT_EQ(findAssetsFolder(prefix() / "bin" / "flagfall", "../share/flagfall", builtIn()), installed());
    // An install prefix of the packager's choice: the binary somewhere else, the relative path to match.
    fs::create_directories(prefix() / "games");
    EXPECT_EQ(findAssetsFolder(prefix() / "games" / "flagfall", "../share/flagfall", builtIn()), installed());
    EXPECT_EQ(findAssetsFolder(dir.path() / "elsewhere" / "flagfall", installed(), builtIn()), installed());
}

TEST_F(AssetsFolderLookup, AnythingButAnInstalledMapFallsBackToTheBuiltInFolder) {
    const struct {
        const char* what;
        fs::path executable;
        fs::path installed;
    } cases[] = {
        {"a build folder has no share folder beside it", dir.path() / "build" / "flagfall", "../share/flagfall"},
        {"the binary could not be found", "", "../share/flagfall"},
        {"no install folder was configured", prefix() / "bin" / "flagfall", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findAssetsFolder(c.executable, c.installed, builtIn()), builtIn()) << c.what;
    }
    // A share folder left without its map (a half-removed install) is not taken either.
    fs::remove(installed() / "baked" / "world.ffmap");
    EXPECT_EQ(findAssetsFolder(prefix() / "bin" / "flagfall", "../share/flagfall", builtIn()), builtIn());
}

} // namespace
} // namespace engine
