/*
 * Runs the whole application without pictures on a temporary data folder and checks how the owner
 * palette travels between the settings screen, the stored preferences and the game's settings.
 * HeadlessRun starts the application, presses buttons by object name and finishes it again. The
 * palette in use lives in the GameInstance singleton, which outlasts a run, so each run resets it
 * when it ends; what a later run then shows must come from the store or the flags. Two runs on one
 * folder must follow one another, with the first finished before the second starts.
 */
#include "app/app.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "platform/prefs_store.h"
#include "platform/sqlite_prefs_store.h"
#include "screens/settings_controller.h"
#include "state/game_instance.h"
#include "state/owner_palette.h"
#include "state/stored_keys.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace game::testing {
namespace {

// Returns a reference, so the same call serves to read the palette and to reset it.
OwnerPalette& currentPalette() {
    return GameInstance::getInstance().gameSettings.ownerPalette;
}

/// A headless run on `dir` that has started (its first scene loaded) and is finished when it goes.
class HeadlessRun {
public:
    // The extra flags follow the fixed ones. If the start fails, started stays false and the loop
    // runs no step, so a test must check started before it touches the scene.
    HeadlessRun(const std::filesystem::path& dir, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--headless", "--no-render", "--data-dir", dir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        game_ = std::make_unique<app::Application>(std::move(args));
        started = game_->start();
        for (int i = 0; started && i < 3; ++i) {
            game_->step();
        }
    }
    // The application finishes while the preferences are still set; only then are they detached.
    // The palette goes back to Standard so that no choice leaks into the next run.
    ~HeadlessRun() {
        game_->finish();
        platform::setPrefs(nullptr);
        currentPalette() = OwnerPalette::Standard;
    }
    /// Presses the button on the object called `name` in the current scene, as a click would, and runs a frame.
    void press(const char* name) {
        engine::GameObject* object = engine::Scene::current().find(name);
        // This leaves press only, not the calling test, which goes on after the failure.
        ASSERT_NE(object, nullptr) << name;
        object->getComponent<engine::Button>()->onClick();
        game_->step();
    }

    bool started = false;

private:
    std::unique_ptr<app::Application> game_;
};

// The palette chosen on the settings screen is stored at once and is the palette of the next run.
TEST(OwnerPaletteSetting, ThePaletteChosenOnTheSettingsScreenIsKeptForTheNextRun) {
    // Declared outside the inner block, so the folder and the stored choice in it outlast the
    // first run.
    const TempDir temp("flagfall-palette");
    {
        HeadlessRun run(temp.path());
        ASSERT_TRUE(run.started);
        EXPECT_EQ(currentPalette(), OwnerPalette::Standard) << "a new player starts on the standard colours";
        run.press("OpenSettings");
        auto& screen = *engine::Scene::current().findWithTag("SettingsController")->getComponent<SettingsController>();
        ASSERT_NE(screen.paletteText.get(), nullptr) << "the palette's control is made when the card opens";
        EXPECT_EQ(screen.paletteText->text, "Standard");
        run.press("OwnerPalette");
        EXPECT_EQ(currentPalette(), OwnerPalette::ColourBlind);
        EXPECT_EQ(screen.paletteText->text, "Colour-blind");
        // Read while the run is still going, which shows that the press itself stored the choice
        // and not the finish.
        EXPECT_EQ(StoredKeys::readOwnerPalette(platform::prefs()), OwnerPalette::ColourBlind);
    }
    HeadlessRun next(temp.path());
    ASSERT_TRUE(next.started);
    // The first run's destructor set the palette to Standard, so ColourBlind here can only have
    // been loaded from the folder.
    EXPECT_EQ(currentPalette(), OwnerPalette::ColourBlind);
    next.press("OpenSettings");
    next.press("OwnerPalette");
    EXPECT_EQ(currentPalette(), OwnerPalette::Standard) << "a second press goes back round";
    EXPECT_EQ(StoredKeys::readOwnerPalette(platform::prefs()), OwnerPalette::Standard);
}

// What a run starts with: the stored palette, the standard one (with a line naming the key) for a stored value it
// cannot use, and the one --palette names for that run only, the stored choice left as it was.
TEST(OwnerPaletteAtStart, TheStoredPaletteUnlessUnusableOrOverriddenForTheRun) {
    struct Case {
        const char* name;
        // Prepares the preferences before the application starts.
        std::function<void(platform::PrefsStore&)> store;
        std::vector<std::string> flags;
        OwnerPalette expected;
        // Whether the start must log a line that names the key in quotes.
        bool logged;
    };
    const Case cases[] = {
        {"nothing stored", [](platform::PrefsStore&) {}, {}, OwnerPalette::Standard, false},
        {"colour-blind stored",
         [](platform::PrefsStore& s) { StoredKeys::storeOwnerPalette(s, OwnerPalette::ColourBlind); },
         {},
         OwnerPalette::ColourBlind,
         false},
        {"a number no palette has",
         [](platform::PrefsStore& s) { s.setInt(kOwnerPaletteKey, 7); },
         {},
         OwnerPalette::Standard,
         true},
        {"a negative number",
         [](platform::PrefsStore& s) { s.setInt(kOwnerPaletteKey, -1); },
         {},
         OwnerPalette::Standard,
         true},
        {"a text",
         [](platform::PrefsStore& s) { s.setString(kOwnerPaletteKey, "blue"); },
         {},
         OwnerPalette::Standard,
         true},
        {"the flag over the stored choice",
         [](platform::PrefsStore& s) { StoredKeys::storeOwnerPalette(s, OwnerPalette::ColourBlind); },
         {"--palette", "standard"},
         OwnerPalette::Standard,
         false},
        {"the flag without a stored choice",
         [](platform::PrefsStore&) {},
         {"--palette", "colour-blind"},
         OwnerPalette::ColourBlind,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir temp("flagfall-palette-start");
        std::string before;
        {
            // Held in its own block, so this store is released before the application opens the
            // same folder.
            auto store = platform::SqlitePrefsStore::open(temp.path());
            ASSERT_TRUE(store);
            c.store(*store);
            // The key may hold a number or a text, so its kind picks the getter. Both are kept as
            // text, 7 as "7", to compare with one check after the run.
            before = store->kindOf(kOwnerPaletteKey) == platform::PrefsStore::Kind::Int
                         ? std::to_string(store->getInt(kOwnerPaletteKey))
                         : store->getString(kOwnerPaletteKey);
        }
        // Made before the run, since the line about an unusable value is written while the
        // application starts.
        LogCapture log;
        HeadlessRun run(temp.path(), c.flags);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(currentPalette(), c.expected);
        const bool named = std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
            return line.find("\"ownerPalette\"") != std::string::npos;
        });
        EXPECT_EQ(named, c.logged);
        const platform::PrefsStore& store = platform::prefs();
        const std::string after = store.kindOf(kOwnerPaletteKey) == platform::PrefsStore::Kind::Int
                                      ? std::to_string(store.getInt(kOwnerPaletteKey))
                                      : store.getString(kOwnerPaletteKey);
        // This holds for the flag too: with colour-blind stored and --palette standard, the run
        // uses Standard while the store keeps its number.
        EXPECT_EQ(after, before) << "starting never rewrites the stored choice";
    }
}

} // namespace
} // namespace game::testing
