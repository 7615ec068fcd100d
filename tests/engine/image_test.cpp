/*
 * Checks that savePng() either leaves a picture that loads again or reports an error and leaves
 * the folder as it was. One test cuts the write short with a file size limit; the other puts
 * different kinds of things at the target name and compares what is there before and after.
 */
#include "engine/image.h"
#include "fixtures/temp_dir.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

class SavePng : public ::testing::Test {
protected:
    void SetUp() override {
        // Noise does not compress: the PNG is larger than the pixels' 16 KB.
        image_.width = image_.height = 64;
        // The fixed seed gives the same pixels on each run, as the standard defines the sequence
        // of mt19937.
        std::mt19937 random(7);
        for (int i = 0; i < 64 * 64; ++i) {
            image_.pixels.push_back(static_cast<std::uint32_t>(random()) | 0xFF); // mt19937 draws 32 bits
        }
    }

    // Has to stay above dir_, which is initialised from it: members are built in the order of
    // declaration.
    TempDir temp_{"flagfall-png"};
    const fs::path dir_ = temp_.path();
    Image image_;
};

TEST_F(SavePng, AWriteThatRunsOutOfSpaceFailsAndLeavesNoFile) {
    std::signal(SIGXFSZ, SIG_IGN); // past the limit a write fails with EFBIG, as on a full disk
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again. 4096 bytes is well under
    // the size of the PNG, so the write breaks off part way.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    const bool saved = savePng(image_, (dir_ / "shot.png").string(), error);
    // Put back before the checks, because the limit holds for any file the process writes.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_empty(dir_)) << "neither a cut-off picture nor a partial file is left";
}

TEST_F(SavePng, OnlyARegularFileOrANewNameIsWritten) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make; // makes something at the target, or nothing
        bool written;
    } cases[] = {
        {"new name", [](const fs::path&) {}, true},
        {"regular file", [](const fs::path& p) { std::ofstream(p) << "old"; }, true},
        {"symbolic link",
         [this](const fs::path& p) {
             // Text behind the link shows whether a save went through it.
             std::ofstream(dir_ / "elsewhere") << "keep";
             fs::create_symlink(dir_ / "elsewhere", p);
         },
         false},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = dir_ / c.name;
        c.make(target);
        // symlink_status() looks at the link itself, not at what it points to, so a link replaced
        // by a file would be noticed.
        const auto kindBefore = fs::symlink_status(target).type();
        std::string error;
        EXPECT_EQ(savePng(image_, target.string(), error), c.written) << error;
        if (c.written) {
            std::string loadError;
            EXPECT_TRUE(loadImage(target.string(), loadError)) << loadError;
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(fs::symlink_status(target).type(), kindBefore) << "the target is left as it was";
        }
    }
    std::ifstream kept(dir_ / "elsewhere");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}

} // namespace
} // namespace engine
