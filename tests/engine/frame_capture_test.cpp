/*
 * Checks that a drawn frame can be read back in two ways: by a routine resumed at the end of the
 * frame, and by Engine::capture() writing a file afterwards. Both need an engine made with render
 * on; with it off, capture() has to fail and leave no file. The checks look at pixels too, since a
 * blank picture would also be read and saved without an error.
 */
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/renderer.h"
#include "engine/sprite_renderer.h"
#include "engine/text_mesh.h"
#include "engine/texture.h"
#include "fixtures/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace engine;

namespace {

/// Reads the picture at the end of the frame, the moment a screenshot routine would.
struct PictureReader : Component {
    Image image;
    // Stays false both when the routine never resumes and when the read fails, so one check covers
    // either.
    bool read = false;
    Routine run() {
        co_await endOfFrame();
        std::string error;
        read = Engine::get().renderer()->readPixels(image, error);
    }
    void awake() override { startRoutine(run()); }
};

} // namespace

TEST(FrameCapture, EndOfFrameRoutineSeesTheDrawnFrame) {
    Engine e{EngineConfig{.headless = true, .render = true, .fixedDt = 0.02, .width = 320, .height = 180}};
    e.clearColor = Color{0, 0, 0, 1};
    Scene& s = Scene::current();
    s.camera().center = {0, 0};
    s.camera().viewHeight = 10;
    GameObject& disc = s.create("disc");
    auto& sprite = disc.addComponent<SpriteRenderer>();
    sprite.color = Color{1, 0, 0, 1};
    // At 18 pixels a unit the sprite is 72 pixels wide around (160, 90), so the centre pixel lies
    // on it and (2, 2) far outside.
    sprite.size = {4, 4};
    auto& reader = s.create("reader").addComponent<PictureReader>();
    e.frame();
    ASSERT_TRUE(reader.read);
    ASSERT_EQ(reader.image.width, 320);
    Color centre = Texture::unpack(reader.image.at(160, 90));
    Color corner = Texture::unpack(reader.image.at(2, 2));
    EXPECT_GT(centre.r, 0.9f) << "the sprite drawn this frame is in the picture";
    EXPECT_LT(corner.r, 0.1f);
}

TEST(FrameCapture, HeadlessScreenshotIsNotBlank) {
    Engine e{EngineConfig{.headless = true, .render = true, .fixedDt = 0.02, .width = 200, .height = 100}};
    Scene& s = Scene::current();
    s.camera().viewHeight = 10;
    auto& sprite = s.create("disc").addComponent<SpriteRenderer>();
    sprite.sprite = shapes::disc();
    sprite.color = Color{0.2f, 0.5f, 1, 1};
    sprite.size = {6, 6};
    auto& text = s.create("label").addComponent<TextMesh>();
    text.text = "42";
    text.size = 2;
    e.frame();
    const TempDir dir("flagfall-capture");
    const auto path = dir / "capture.png";
    ASSERT_TRUE(e.capture(path.string()));
    std::string error;
    auto image = loadImage(path.string(), error);
    ASSERT_TRUE(image) << error;
    std::size_t distinct = 0;
    std::uint32_t first = image->at(0, 0);
    for (std::uint32_t p : image->pixels) {
        distinct += p != first;
    }
    // A disc 60 pixels across fills about 2800 of the 20000 pixels, so it passes the tenth without
    // the label.
    EXPECT_GT(distinct, image->pixels.size() / 10);
}

TEST(FrameCapture, CaptureWithoutPictureFailsCleanly) {
    Engine e{EngineConfig{.headless = true, .render = false}};
    e.frame();
    const TempDir dir("flagfall-capture");
    EXPECT_FALSE(e.capture((dir / "never.png").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "never.png"));
}
