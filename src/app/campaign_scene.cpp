#include "app/campaign_scene.h"

#include "ads/ads_initializer.h"
#include "ads/interstitial_ads.h"
#include "ads/rewarded_video_ads.h"
#include "app/campaign_controls.h"
#include "app/late_start.h"
#include "app/replay.h"
#include "app/sound_setup.h"
#include "battle/battle_templates.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/late_assets.h"
#include "engine/pixel_index.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/ui.h"
#include "mapkit/map_asset.h"
#include "mapkit/world_map.h"
#include "platform/prefs_store.h"
#include "presentation/dont_destroy_on_load_unload.h"
#include "presentation/soundscape.h"
#include "screens/choose_country_main_controller.h"
#include "screens/label_cover.h"
#include "screens/level_tag.h"
#include "screens/settings_controller.h"
#include "state/battle_recap.h"
#include "state/game_instance.h"
#include "state/play_settings.h"
#include "state/stored_keys.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {

namespace {

using engine::Color;
using engine::GameObject;
using engine::UiRect;

constexpr int kPanelLayer = engine::layer::kUi + 100; // the settings panel lies over the campaign controls
constexpr float kTopBarHeight = 76;
constexpr float kBottomBarHeight = 236;
constexpr float kStartTop = 326; // the start control's top edge, above the screen's bottom
constexpr float kStartGap = 8;   // between the framed level and the start control
const Color kBarColor{0.05f, 0.08f, 0.14f, 0.82f};
const Color kBottomBarColor{0.05f, 0.08f, 0.14f, 1};
const Color kPanelColor = Color::bytes(28, 40, 62);
const Color kButtonColor = Color::bytes(52, 120, 196);
const Color kLockedFace = Color::bytes(120, 124, 132);

// Corners are fractions of the parent, y counted from the top, with no offsets in points. For
// example rectOf(0.04, 0.15, 0.96, 0.5) covers 92% of the parent's width and 35% of its height.
UiRect rectOf(float x0, float y0, float x1, float y1) {
    return UiRect{{x0, y0}, {x1, y1}, {0, 0}, {0, 0}};
}

GameObject& child(GameObject& parent, const std::string& name) {
    return engine::Scene::current().create(name, &parent.transform());
}

// Returns the label so that a caller can change its style or colour in the same statement.
engine::Text& addText(GameObject& object, const std::string& text, float size, UiRect rect, int layer,
                      engine::TextAlign align = engine::TextAlign::Center) {
    auto& label = object.addComponent<engine::Text>(layer);
    label.text = text;
    label.fontSize = size;
    label.color = {1, 1, 1, 1};
    label.rect = rect;
    label.align = align;
    return label;
}

// The caption is a separate child stretched over the button and five layers above it, so the
// button's own colour cannot cover it. An empty caption creates no label child at all.
GameObject& addButton(GameObject& parent, const std::string& name, const std::string& caption, UiRect rect, int layer,
                      std::function<void()> onClick, Color color = kButtonColor) {
    GameObject& object = child(parent, name);
    auto& button = object.addComponent<engine::Button>(layer);
    button.rect = rect;
    button.color = color;
    button.onClick = std::move(onClick);
    if (!caption.empty()) {
        addText(child(object, name + "Label"), caption, 30, UiRect::stretch(), layer + 5).fontStyle =
            engine::FontStyle::Bold;
    }
    return object;
}

/// A white padlock on a dark disc, for the lock overlays of the settings buttons.
std::shared_ptr<engine::Texture> padlock() {
    static std::shared_ptr<engine::Texture> texture = [] {
        constexpr int n = 64;
        std::vector<std::uint32_t> pixels(engine::pixelCount(n, n));
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const float fx = (static_cast<float>(x) + 0.5f) / n * 2 - 1;
                const float fy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
                const bool disc = std::hypot(fx, fy) <= 0.98f;
                const bool body = std::abs(fx) <= 0.42f && fy >= -0.05f && fy <= 0.55f;
                const float r = std::hypot(fx, fy + 0.05f);
                const bool shackle = fy < -0.05f && r >= 0.2f && r <= 0.34f;
                std::uint32_t px = 0;
                if (body || shackle) {
                    px = 0xffffffffu;
                } else if (disc) {
                    px = 0x202630e0u;
                }
                pixels[engine::pixelIndex(x, y, n)] = px;
            }
        }
        return engine::Texture::fromPixels(n, n, std::move(pixels));
    }();
    return texture;
}

/// One country panel: background (texture image 0), flag (texture image 1), name (the first text), caption.
GameObject& addCountryPanel(GameObject& parent, const std::string& name, const std::string& caption, UiRect rect) {
    GameObject& panel = child(parent, name);
    auto& background = panel.addComponent<engine::TextureImage>();
    background.rect = rect;
    background.color = kPanelColor;
    auto& flag = child(panel, name + "Flag").addComponent<engine::TextureImage>(engine::layer::kUi + 1);
    flag.rect = UiRect{{0.25f, 0.2f}, {0.75f, 0.66f}, {0, 0}, {0, 0}}; // clear of the stepping controls
    flag.preserveAspect = true;
    addText(child(panel, name + "Name"), "", 26, UiRect{{0.03f, 0.68f}, {0.97f, 0.9f}, {0, 0}, {0, 0}},
            engine::layer::kUi + 5)
        .fontStyle = engine::FontStyle::Bold;
    // Added after the name, which has to remain the first text in the panel.
    addText(child(panel, name + "Caption"), caption, 20, rectOf(0.03f, 0.03f, 0.97f, 0.18f), engine::layer::kUi + 5)
        .color = {0.75f, 0.82f, 0.95f, 1};
    return panel;
}

/// The screen's title names the level the campaign screen restored.
class LevelTitle : public engine::Component {
public:
    // Compares the level on every update but rebuilds the text only when it has changed. Levels
    // count from 0 and are shown from 1, so currentLevel 4 reads "Level 5".
    void update() override {
        const int level = game::GameInstance::getInstance().currentLevel;
        if (level != shown_) {
            shown_ = level;
            if (auto* text = gameObject().getComponent<engine::Text>()) {
                text->text = "Campaign \u00B7 Level " + std::to_string(level + 1);
            }
        }
    }

private:
    // No level counted from 0 equals -1, so the first update fills in the title, which is created
    // empty.
    int shown_ = -1;
};

void buildAds() {
    GameObject& ads = engine::Scene::current().create("Ads");
    ads.tag = "Ads";
    ads.addComponent<game::DontDestroyOnLoadUnload>(); // first: a later copy leaves before its adverts start
    auto& interstitial = ads.addComponent<game::InterstitialAds>();
    auto& rewarded = ads.addComponent<game::RewardedVideoAds>();
    rewarded.onRewarded = [] { game::Soundscape::play(game::SoundCue::Reward); };
    auto& initializer = ads.addComponent<game::AdsInitializer>();
    initializer.interstitialAds = &interstitial;
    initializer.rewardedVideoAds = &rewarded;
}

/// The sound rows of the settings card: music and effects volumes on a line each, with a minus and a plus control
/// wide enough for a thumb on a portrait phone, and the mute switch beside both. Made when the card first opens, not
/// with the scene: the objects a scene makes decide the slots that every later battle's objects are given, and the
/// order of the projectiles' contacts follows those slots, so a campaign screen whose settings stay closed must make
/// exactly the objects it always made.
void buildSoundSettings(GameObject& card, game::SettingsController& settings) {
    GameObject& sound = child(card, "Sound");
    sound.addComponent<engine::UiGroup>(kPanelLayer + 1).rect = rectOf(0.04f, 0.66f, 0.58f, 0.92f);
    addText(child(sound, "SoundHeader"), "Sound", 28, rectOf(0, 0, 1, 0.2f), kPanelLayer + 5);
    const engine::Ref<game::SettingsController> handle(&settings);
    const Color stepColor = Color::bytes(104, 122, 146);
    // A control's share of the row, with a few pixels between neighbours.
    const auto inset = [](float x0, float y0, float x1, float y1) {
        return UiRect{{x0, y0}, {x1, y1}, {4, 3}, {-4, -3}};
    };
    auto volume = [&](const std::string& name, const std::string& caption, float y0, float y1, auto get, auto set) {
        addText(child(sound, name + "Caption"), caption, 24, rectOf(0, y0, 0.24f, y1), kPanelLayer + 5,
                engine::TextAlign::Right);
        addButton(
            sound, name + "Down", "−", inset(0.26f, y0, 0.38f, y1), kPanelLayer + 2,
            [handle, get, set] {
                if (game::SettingsController* c = handle.get()) {
                    (c->*set)(get(*c) - game::SettingsController::kVolumeStep);
                }
            },
            stepColor);
        engine::Text& value =
            addText(child(sound, name + "Value"), "", 24, rectOf(0.38f, y0, 0.52f, y1), kPanelLayer + 5);
        addButton(
            sound, name + "Up", "+", inset(0.52f, y0, 0.64f, y1), kPanelLayer + 2,
            [handle, get, set] {
                if (game::SettingsController* c = handle.get()) {
                    (c->*set)(get(*c) + game::SettingsController::kVolumeStep);
                }
            },
            stepColor);
        return engine::Ref<engine::Text>(&value);
    };
    settings.musicVolumeText = volume(
        "MusicVolume", "Music", 0.24f, 0.6f,
        [](const game::SettingsController& c) { return c.soundSettings().musicVolume; },
        &game::SettingsController::setMusicVolume);
    settings.effectsVolumeText = volume(
        "EffectsVolume", "Effects", 0.64f, 1.0f,
        [](const game::SettingsController& c) { return c.soundSettings().effectsVolume; },
        &game::SettingsController::setEffectsVolume);
    GameObject& mute = addButton(
        sound, "Mute", "", inset(0.7f, 0.24f, 1, 1), kPanelLayer + 2,
        [handle] {
            if (game::SettingsController* c = handle.get()) {
                c->setMuted(!c->soundSettings().muted);
            }
        },
        stepColor);
    engine::Text& caption = addText(child(mute, "MuteLabel"), "", 24, UiRect::stretch(), kPanelLayer + 5);
    settings.muteText = &caption;
    settings.drawSound();
}

/// The battle rows of the settings card, in the column beside the sound rows: the speed battles run at and the input
/// style and the owners' colours, each a caption and a switch that shows its value. Made when the card first opens,
/// as the sound rows are.
void buildPlaySettings(GameObject& card, game::SettingsController& settings) {
    GameObject& play = child(card, "Battle");
    play.addComponent<engine::UiGroup>(kPanelLayer + 1).rect = rectOf(0.62f, 0.66f, 0.96f, 0.92f);
    addText(child(play, "BattleHeader"), "Battle", 28, rectOf(0, 0, 1, 0.2f), kPanelLayer + 5);
    const engine::Ref<game::SettingsController> handle(&settings);
    const Color switchColor = Color::bytes(104, 122, 146);
    auto row = [&](const std::string& name, const std::string& caption, float y0, float y1,
                   std::function<void(game::SettingsController&)> flip) {
        addText(child(play, name + "Caption"), caption, 24, rectOf(0, y0, 0.34f, y1), kPanelLayer + 5,
                engine::TextAlign::Left);
        GameObject& button = addButton(
            play, name, "", UiRect{{0.36f, y0}, {1, y1}, {4, 3}, {-4, -3}}, kPanelLayer + 2,
            [handle, flip = std::move(flip)] {
                if (game::SettingsController* c = handle.get()) {
                    flip(*c);
                }
            },
            switchColor);
        return engine::Ref<engine::Text>(
            &addText(child(button, name + "Label"), "", 22, UiRect::stretch(), kPanelLayer + 5));
    };
    settings.battleSpeedText = row("BattleSpeed", "Speed", 0.22f, 0.48f, [](game::SettingsController& c) {
        c.setBattleSpeed(game::PlaySettings::otherSpeed(c.playSettings().battleSpeed));
    });
    settings.inputStyleText = row("InputStyle", "Aiming", 0.5f, 0.76f, [](game::SettingsController& c) {
        c.setInputStyle(c.playSettings().tapsSelect() ? game::InputStyle::DragOnly : game::InputStyle::DragAndTap);
    });
    settings.paletteText =
        row("OwnerPalette", "Colours", 0.78f, 1.0f, [](game::SettingsController& c) { c.nextOwnerPalette(); });
    settings.drawPlay();
    settings.drawOwnerPalette();
}

/// Builds the settings card without its sound row (see buildSoundSettings) and returns it.
GameObject& buildSettings(GameObject& root, game::SettingsController& settings, GameObject& panel) {
    auto& backdrop = panel.addComponent<engine::TextureImage>(kPanelLayer);
    backdrop.rect = UiRect::stretch();
    backdrop.color = {0, 0, 0, 0.6f};
    backdrop.modal = true; // the map and the campaign controls rest while the settings are open
    GameObject& card = child(panel, "SettingsCard");
    auto& cardImage = card.addComponent<engine::TextureImage>(kPanelLayer + 1);
    cardImage.rect = rectOf(0.06f, 0.03f, 0.94f, 0.97f);
    cardImage.color = kPanelColor;
    addText(child(card, "SettingsTitle"), "Settings", 40, rectOf(0.05f, 0.01f, 0.95f, 0.08f), kPanelLayer + 5)
        .fontStyle = engine::FontStyle::Bold;
    addButton(
        card, "SettingsClose", "\u2715", UiRect{{1, 0}, {1, 0}, {-76, 12}, {-12, 72}}, kPanelLayer + 3,
        [p = engine::Ref<GameObject>(panel)] {
            if (GameObject* object = p.get()) {
                object->setActive(false);
            }
        },
        Color::bytes(90, 96, 110));

    // Difficulty and opponent: a header, then one button per choice; the button's parts are found by kind and
    // position.
    auto choiceButton = [&settings](GameObject& group, const std::string& name, const char* caption, int slot,
                                    int slots, std::function<void(game::SettingsController&)> pick) {
        const float x0 = static_cast<float>(slot) / static_cast<float>(slots);
        GameObject& b = child(group, name);
        auto& button = b.addComponent<engine::Button>(kPanelLayer + 2);
        button.rect = UiRect{{x0, 0.36f}, {x0 + 1 / static_cast<float>(slots), 0.95f}, {10, 0}, {-10, 0}};
        button.color = {0, 0, 0, 0};
        button.onClick = [s = engine::Ref<game::SettingsController>(&settings), pick = std::move(pick)] {
            if (game::SettingsController* c = s.get()) {
                pick(*c);
            }
        };
        auto& frame = child(b, "Frame").addComponent<engine::SpriteImage>(kPanelLayer + 2);
        frame.rect = UiRect{{0, 0}, {1, 1}, {-3, -3}, {3, 3}};
        frame.color = Color::bytes(12, 16, 26);
        auto& marker = child(b, "Selected").addComponent<engine::SpriteImage>(kPanelLayer + 2);
        marker.rect = UiRect{{0, 0}, {1, 1}, {-7, -7}, {7, 7}};
        marker.color = Color::bytes(255, 208, 64);
        auto& face = child(b, "Face").addComponent<engine::SpriteImage>(kPanelLayer + 2);
        face.rect = UiRect::stretch();
        face.color = kLockedFace;
        addText(child(b, "Label"), caption, 30, rectOf(0.05f, 0, 0.95f, 1), kPanelLayer + 5);
        auto& lock = child(b, "Lock").addComponent<engine::TextureImage>(kPanelLayer + 6);
        lock.texture = padlock();
        lock.rect = UiRect{{1, 0}, {1, 0}, {-34, -10}, {6, 30}};
    };
    GameObject& difficulty = child(card, "Difficulty");
    difficulty.addComponent<engine::UiGroup>(kPanelLayer + 1).rect = rectOf(0.04f, 0.09f, 0.96f, 0.27f);
    addText(child(difficulty, "DifficultyHeader"), "Difficulty", 28, rectOf(0, 0, 1, 0.3f), kPanelLayer + 5);
    const char* names[] = {"Easy", "Normal", "Hard"};
    for (int i = 0; i < 3; ++i) {
        choiceButton(difficulty, std::string("Difficulty") + names[i], names[i], i, 3,
                     [i](game::SettingsController& c) { c.setEnemyDifficulyLevel(i); });
    }
    settings.difficultyParent = &difficulty;

    // Weapons: a header, then one button per projectile picture.
    GameObject& weapons = child(card, "Weapons");
    weapons.addComponent<engine::UiGroup>(kPanelLayer + 1).rect = rectOf(0.04f, 0.28f, 0.96f, 0.46f);
    addText(child(weapons, "WeaponsHeader"), "Weapon", 28, rectOf(0, 0, 1, 0.3f), kPanelLayer + 5);
    const auto pictures = game::weaponPictures();
    for (int i = 0; i < static_cast<int>(pictures.size()); ++i) {
        const float x0 = static_cast<float>(i) / static_cast<float>(pictures.size());
        const float x1 = static_cast<float>(i + 1) / static_cast<float>(pictures.size());
        GameObject& b = child(weapons, "Weapon" + std::to_string(i));
        auto& button = b.addComponent<engine::Button>(kPanelLayer + 2);
        button.rect = UiRect{{x0, 0.36f}, {x1, 0.95f}, {10, 0}, {-10, 0}};
        button.color = Color::bytes(104, 122, 146);
        button.onClick = [s = engine::Ref<game::SettingsController>(&settings), i] {
            if (game::SettingsController* c = s.get()) {
                c->selectWeapon(i);
            }
        };
        auto& picture = child(b, "Picture").addComponent<engine::TextureImage>(kPanelLayer + 3);
        picture.texture = pictures[static_cast<std::size_t>(i)].texture;
        picture.rect = rectOf(0.1f, 0.12f, 0.9f, 0.88f);
        picture.preserveAspect = true;
        auto& lock = child(b, "Lock").addComponent<engine::TextureImage>(kPanelLayer + 6);
        lock.texture = padlock();
        lock.rect = UiRect{{1, 0}, {1, 0}, {-34, -10}, {6, 30}};
    }
    settings.weaponsParent = &weapons;

    // Opponent: how the bot plays, the classic bot first; beside the header, the switch that lets the campaign's
    // later levels bring stronger ones.
    GameObject& opponents = child(card, "Opponents");
    opponents.addComponent<engine::UiGroup>(kPanelLayer + 1).rect = rectOf(0.04f, 0.47f, 0.96f, 0.65f);
    addText(child(opponents, "OpponentsHeader"), "Opponent", 28, rectOf(0, 0, 0.6f, 0.3f), kPanelLayer + 5);
    const char* opponentNames[] = {"Classic", "Tactician", "General", "Marshal"};
    for (int i = 0; i < 4; ++i) {
        choiceButton(opponents, std::string("Opponent") + opponentNames[i], opponentNames[i], i, 4,
                     [i](game::SettingsController& c) { c.selectOpponent(i); });
    }
    settings.opponentsParent = &opponents;
    GameObject& rising = addButton(
        card, "RisingOpponents", "", rectOf(0.62f, 0.466f, 0.96f, 0.512f), kPanelLayer + 3,
        [s = engine::Ref<game::SettingsController>(&settings)] {
            if (game::SettingsController* c = s.get()) {
                c->toggleRisingOpponents();
            }
        },
        Color::bytes(90, 96, 110));
    addText(child(rising, "RisingOpponentsLabel"), "Rising: off", 22, UiRect::stretch(), kPanelLayer + 5);
    settings.risingToggle = &rising;
    addText(child(card, "SettingsHint"), "Locked choices open after a short video", 20,
            rectOf(0.04f, 0.93f, 0.96f, 0.99f), kPanelLayer + 5)
        .color = {0.75f, 0.82f, 0.95f, 1};
    (void)root;
    return card;
}

/// Country names under a bar are left out, so none shows cut by its edge.
void keepLabelsOut(GameObject& bar, mapkit::WorldMap& map) {
    auto& cover = child(bar, "LabelCover").addComponent<game::LabelCoverGroup>();
    cover.rect = UiRect::stretch();
    cover.map = &map;
}

// While the full map is still on its way (a browser's first visit), the campaign screen draws the light one. Its
// countries carry the names, codes and order of the full map's, and a battle takes nothing else from this screen.
std::shared_ptr<const mapkit::MapData> campaignMapData() {
    if (engine::LateAssets::complete()) {
        return nullptr; // the full map
    }
    if (std::shared_ptr<const mapkit::MapData> light = mapkit::WorldMap::lightData()) {
        return light;
    }
    // No light map: the full one where it is already there, else no picture rather than a map that stays empty.
    std::error_code ec;
    if (std::filesystem::exists(mapkit::defaultMapAssetPath(), ec)) {
        return nullptr;
    }
    return std::make_shared<const mapkit::MapData>();
}

// The start control's press goes through a StartWhenLoaded, which holds the battle until its files are in.
void addLateStart(GameObject& control, std::function<void()> start) {
    auto& late = control.addComponent<StartWhenLoaded>();
    auto* button = control.getComponent<engine::Button>();
    late.button = button;
    late.caption = control.getComponentInChildren<engine::Text>();
    late.readyText = late.caption ? late.caption->text : "";
    late.readyColor = button->color;
    late.start = std::move(start);
    button->onClick = [self = engine::Ref<StartWhenLoaded>(&late)] {
        if (StartWhenLoaded* l = self.get()) {
            l->press();
        }
    };
}

} // namespace

void buildChooseCountryScene() {
    engine::Scene& scene = engine::Scene::current();
    buildAds();
    mapkit::WorldMap& map = mapkit::WorldMap::create(campaignMapData());

    GameObject& controllerObject = scene.create("ChooseCountryMainController");
    auto& controller = controllerObject.addComponent<game::ChooseCountryMainController>();
    controller.map = &map;
    engine::Ref<game::ChooseCountryMainController> handle(&controller);

    // The map frames the current region in the band between the top bar and the start control, so no level hides
    // under them.
    map.setScreenInsets(kTopBarHeight, kStartTop + kStartGap);
    auto& tag = scene.create("LevelTag").addComponent<game::LevelTag>();
    tag.map = &map;
    tag.bandTop = kTopBarHeight;
    tag.bandBottom = kStartTop;
    GameObject& topBar = scene.create("TopBar");
    auto& top = topBar.addComponent<engine::TextureImage>();
    top.rect = UiRect{{0, 0}, {1, 0}, {0, 0}, {0, kTopBarHeight}};
    top.color = kBarColor;
    keepLabelsOut(topBar, map);
    GameObject& title = child(topBar, "Title");
    addText(title, "", 32, UiRect{{0, 0}, {0.6f, 1}, {24, 0}, {0, 0}}, engine::layer::kUi + 5, engine::TextAlign::Left)
        .fontStyle = engine::FontStyle::Bold;
    title.addComponent<LevelTitle>();

    GameObject& bottom = scene.create("BottomBar");
    auto& bar = bottom.addComponent<engine::TextureImage>();
    bar.rect = UiRect{{0, 1}, {1, 1}, {0, -kBottomBarHeight}, {0, 0}};
    bar.color = kBottomBarColor; // opaque: the panels cover most of it, and the map under it is only noise
    keepLabelsOut(bottom, map);
    GameObject& own =
        addCountryPanel(bottom, "OwnCountry", "Your country", UiRect{{0, 0}, {1 / 3.0f, 1}, {12, 12}, {-6, -12}});
    GameObject& enemy =
        addCountryPanel(bottom, "EnemyCountry", "Enemy", UiRect{{1 / 3.0f, 0}, {2 / 3.0f, 1}, {6, 12}, {-6, -12}});
    GameObject& next =
        addCountryPanel(bottom, "NextEnemyCountry", "Next enemy", UiRect{{2 / 3.0f, 0}, {1, 1}, {6, 12}, {-12, -12}});
    controller.ownCountryObj = &own;
    controller.enemyCountryObj = &enemy;
    controller.nextEnemyCountryObj = &next;
    addButton(own, "PreviousCountry", "\u2039", UiRect{{0, 0.43f}, {0, 0.43f}, {6, -36}, {52, 36}},
              engine::layer::kUi + 2, [handle] {
                  if (auto* c = handle.get()) {
                      c->previousCountry();
                  }
              });
    addButton(own, "NextCountry", "\u203A", UiRect{{1, 0.43f}, {1, 0.43f}, {-52, -36}, {-6, 36}},
              engine::layer::kUi + 2, [handle] {
                  if (auto* c = handle.get()) {
                      c->nextCountry();
                  }
              });

    // The last battle can be watched again once one is stored whole: its control stands beside the start control,
    // which then moves aside, so that neither covers the level. The replay comes back here.
    const std::vector<std::optional<game::BattleReplay>> replays =
        game::StoredKeys::readBattleReplays(platform::prefs());
    const bool canWatch = !replays.empty() && replays.back();
    GameObject& startBar = scene.create("StartBar");
    auto& startGroup = startBar.addComponent<game::LabelCoverGroup>();
    startGroup.rect = canWatch ? UiRect{{0.5f, 1}, {0.5f, 1}, {-240, -kStartTop}, {40, -250}}
                               : UiRect{{0.5f, 1}, {0.5f, 1}, {-170, -kStartTop}, {170, -250}};
    startGroup.map = &map; // no name shows cut under the control
    GameObject& startControl = addButton(
        startBar, "StartGame", "Start battle \u25B6", UiRect::stretch(), engine::layer::kUi + 2, [] {},
        Color::bytes(46, 160, 84));
    addLateStart(startControl, [handle] {
        if (auto* c = handle.get()) {
            c->startGame();
        }
    });

    // The last battle's recap, under the start control, once a battle has been fought.
    const std::vector<game::BattleRecap> recaps = game::StoredKeys::readBattleRecaps(platform::prefs());
    if (!recaps.empty()) {
        GameObject& last = scene.create("LastBattle");
        auto& shade = last.addComponent<engine::TextureImage>();
        shade.rect = UiRect{{0.5f, 1}, {0.5f, 1}, {-250, -244}, {250, -214}};
        shade.color = Color::bytes(10, 16, 28, 200);
        addText(last, recaps.back().summary(), 17, shade.rect, engine::layer::kUi + 5);
    }

    if (canWatch) {
        GameObject& watch = scene.create("WatchBar");
        auto& watchGroup = watch.addComponent<game::LabelCoverGroup>();
        watchGroup.rect = UiRect{{0.5f, 1}, {0.5f, 1}, {52, -kStartTop}, {240, -250}};
        watchGroup.map = &map;
        GameObject& button = addButton(
            watch, "WatchLastBattle", "Watch last battle", UiRect::stretch(), engine::layer::kUi + 2, [] {},
            Color::bytes(52, 84, 140));
        if (auto* caption = button.getComponentInChildren<engine::Text>()) {
            caption->fontSize = 22;
        }
        addLateStart(button, [] { watchLastBattle(); }); // a replay is a battle: it waits for the full map too
    }

    GameObject& settingsRoot = scene.create("SettingsController");
    settingsRoot.tag = "SettingsController";
    auto& settings = settingsRoot.addComponent<game::SettingsController>();
    GameObject& panel = child(settingsRoot, "SettingsPanel");
    GameObject& card = buildSettings(settingsRoot, settings, panel);
    panel.setActive(false);
    addButton(topBar, "OpenSettings", "\u2699 Settings", UiRect{{1, 0.5f}, {1, 0.5f}, {-208, -28}, {-16, 28}},
              engine::layer::kUi + 2,
              [p = engine::Ref<GameObject>(&panel), c = engine::Ref<GameObject>(&card),
               s = engine::Ref<game::SettingsController>(&settings)] {
                  GameObject* object = p.get();
                  if (!object) {
                      return;
                  }
                  GameObject* cardObject = c.get();
                  game::SettingsController* screen = s.get();
                  if (cardObject && screen && !screen->musicVolumeText.get()) {
                      buildSoundSettings(*cardObject, *screen);
                  }
                  if (cardObject && screen && !screen->battleSpeedText.get()) {
                      buildPlaySettings(*cardObject, *screen);
                  }
                  object->setActive(true);
              });

    CampaignScene parts{map, topBar, controllerObject};
    addCampaignExtras(parts);
}

void addCampaignExtras(CampaignScene& scene) {
    addSoundEffects();
    playSceneMusic(game::MusicTrack::Campaign);
    addCommunityControl(scene.topBar, UiRect{{1, 0.5f}, {1, 0.5f}, {-400, -28}, {-224, 28}}, engine::layer::kUi + 2);
    addFranceMarker(scene.controller);
}

void registerCampaignScene() {
    engine::SceneManager::registerScene("ChooseCountry", buildChooseCountryScene);
}

} // namespace app
