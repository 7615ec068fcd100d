/*
 * Restores the stored choices into the shared GameInstance settings, then handles each press by
 * changing the setting, storing it and redrawing the controls it affects. Difficulty, weapon and
 * opponent follow one pattern: a value in its allowed list is selected, any other asks for a
 * rewarded video, and the matching unlock method extends the list and selects again. Sound and
 * play settings live in this object's own copies, while the lists, choices and owner palette live
 * in GameInstance. The draw methods only read state, so they can be repeated at will.
 */
#include "screens/settings_controller.h"

#include "ads/rewarded_video_ads.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "platform/prefs_store.h"
#include "state/game_instance.h"
#include "state/owner_palette.h"
#include "state/stored_keys.h"

#include <algorithm>
#include <array>
#include <string>

namespace game {

namespace {

// Enemy parameters that one difficulty level stands for; applyDifficultyParameters copies them
// into the settings.
struct Difficulty {
    int32_t initialAmount, productionSpeed, maxAmount;
};
// Indexed by difficulty level: level 1 gives an initial amount of 80, a production speed of 4 and
// a maximum of 80. The array's size is also the bound that applyDifficultyParameters checks, so a
// new row is accepted without further changes there.
constexpr std::array<Difficulty, 3> kDifficulties{{{50, 3, 50}, {80, 4, 80}, {80, 5, 100}}};

const engine::Color kUnlockedFace = engine::Color::bytes(0x49, 0x8F, 0xC8);   // "#498FC8"
const engine::Color kSelectedWeapon = engine::Color::bytes(0x00, 0x00, 0x98); // "#000098"
const engine::Color kWhite = engine::Color::bytes(0xFF, 0xFF, 0xFF);

bool contains(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Lives outside the controller, so the warning is logged once per run even though each new
// settings screen runs awake again.
bool missingAdsLogged = false;

/// The first text of a button among its active objects, judged inside the button: the screen may be hidden while
/// it is drawn.
engine::Text* firstActiveText(engine::GameObject& object) {
    // Looks at the object's own flag only, not at its parents'. An inactive object hides its whole
    // subtree from the search.
    if (!object.activeSelf()) {
        return nullptr;
    }
    if (auto* text = object.getComponent<engine::Text>()) {
        return text;
    }
    // Depth first in sibling order: a text deep inside the first child wins over one directly on
    // the second child.
    for (engine::Transform* child : object.transform().children()) {
        if (engine::Text* text = firstActiveText(child->gameObject())) {
            return text;
        }
    }
    return nullptr;
}

} // namespace

// Button positions double as the values they select, so the order of children under a parent must
// match the numbering of difficulties, weapons and opponents. A missing parent gives an empty
// list, which makes the loops of the draw methods do nothing.
std::vector<engine::GameObject*> SettingsController::buttonsOf(engine::GameObject* parent) {
    std::vector<engine::GameObject*> buttons;
    if (!parent) {
        return buttons;
    }
    const auto& children = parent->transform().children();
    // Starts at 1 to skip the header: child 1 becomes button 0, child 3 becomes button 2. With no
    // children the loop doesn't run.
    for (std::size_t i = 1; i < children.size(); ++i) {
        buttons.push_back(&children[i]->gameObject());
    }
    return buttons;
}

void SettingsController::awake() {
    // Must come first: the loading steps and draw methods below reach the settings through this
    // pointer.
    gameInstance = &GameInstance::getInstance();
    engine::GameObject* ads = engine::Scene::current().findWithTag("Ads");
    adsController = ads;
    // Without this component a press on a locked item does nothing, while unlocked items can still
    // be selected.
    rewardedAds = ads ? ads->getComponent<RewardedVideoAds>() : nullptr;
    if (!rewardedAds && !missingAdsLogged) {
        missingAdsLogged = true;
        engine::log::warn("Settings screen: no \"Ads\" object with rewarded videos; locked items cannot be unlocked");
    }
    GameSettings& settings = gameInstance->gameSettings;
    platform::PrefsStore& store = platform::prefs();
    // Stored values that cannot be used are logged by the reader and leave the settings as they are.
    StoredKeys::readAllowedDifficulties(store, settings.allowedDifficulties);
    if (const auto level = StoredKeys::readEnemyDifficultyLevel(store)) {
        settings.enemyDifficultyLevel = *level;
        // The battle reads only the parameters, so a restored level brings its own.
        applyDifficultyParameters(settings.enemyDifficultyLevel);
    }
    StoredKeys::readAllowedWeapons(store, settings.allowedWeapons);
    if (const auto weapon = StoredKeys::readSelectedWeapon(store)) {
        settings.selectedWeapon = *weapon;
    }
    StoredKeys::readAllowedOpponents(store, settings.allowedOpponents);
    // An opponent that is not unlocked (a hand-edited save) plays as the classic bot.
    if (const auto opponent = StoredKeys::readOpponentLevel(store)) {
        // Needs the allowed list read just above. With a list of 0 and 1, a stored 2 becomes 0 for
        // this run; the stored value itself isn't rewritten here.
        settings.opponentLevel = contains(settings.allowedOpponents, *opponent) ? *opponent : 0;
    }
    if (const auto rising = StoredKeys::readRisingOpponents(store)) {
        settings.risingOpponents = *rising != 0;
    }
    // Drawing waits until all lists and choices are loaded, since it reads both. In each group the
    // unlocked look is applied before the selection is marked.
    drawOpponents();
    drawLockedDifficulties();
    highlightSelectedDifficulty();
    drawLockedWeapons();
    highlightSelectedWeapon();
    // The values are applied as well as shown, so the stored volumes and mute take effect as the
    // screen is created.
    sound_ = SoundSettings::read(store);
    sound_.apply();
    drawSound();
    drawOwnerPalette();
    play_ = PlaySettings::read(store);
    drawPlay();
}

// The normalised speed is what gets stored and shown, not the argument: a call with 3 stores the
// normal speed.
void SettingsController::setBattleSpeed(int32_t speed) {
    play_.battleSpeed = speed == PlaySettings::kFastSpeed ? PlaySettings::kFastSpeed : PlaySettings::kNormalSpeed;
    StoredKeys::storeBattleSpeed(platform::prefs(), play_.battleSpeed);
    drawPlay();
}

void SettingsController::setInputStyle(InputStyle style) {
    play_.inputStyle = style;
    StoredKeys::storeInputStyle(platform::prefs(), static_cast<int32_t>(style));
    drawPlay();
}

void SettingsController::drawPlay() {
    if (engine::Text* text = battleSpeedText.get()) {
        text->text = "\u00D7" + std::to_string(play_.battleSpeed);
    }
    if (engine::Text* text = inputStyleText.get()) {
        text->text = play_.tapsSelect() ? "Drag + tap" : "Drag only";
    }
}

// Clamped once, before use, so the mixer, the store and the caption get the same number. A step of
// 10 up from 95 arrives as 105 and ends as 100.
void SettingsController::setMusicVolume(int32_t percent) {
    sound_.musicVolume = std::clamp(percent, 0, 100);
    sound_.apply();
    StoredKeys::storeMusicVolume(platform::prefs(), sound_.musicVolume);
    drawSound();
}

void SettingsController::setEffectsVolume(int32_t percent) {
    sound_.effectsVolume = std::clamp(percent, 0, 100);
    sound_.apply();
    StoredKeys::storeEffectsVolume(platform::prefs(), sound_.effectsVolume);
    drawSound();
}

// Leaves both volumes as they are, so turning the sound back on returns to the percentages still
// shown.
void SettingsController::setMuted(bool muted) {
    sound_.muted = muted;
    sound_.apply();
    StoredKeys::storeSoundMuted(platform::prefs(), muted);
    drawSound();
}

void SettingsController::drawSound() {
    if (engine::Text* text = musicVolumeText.get()) {
        text->text = std::to_string(sound_.musicVolume) + "%";
    }
    if (engine::Text* text = effectsVolumeText.get()) {
        text->text = std::to_string(sound_.effectsVolume) + "%";
    }
    if (engine::Text* text = muteText.get()) {
        text->text = sound_.muted ? "Sound off" : "Sound on";
    }
}

// Goes through getInstance() instead of the field set in awake, as does drawOwnerPalette, so
// neither depends on awake having run.
void SettingsController::nextOwnerPalette() {
    GameSettings& settings = GameInstance::getInstance().gameSettings;
    settings.ownerPalette = nextPalette(settings.ownerPalette);
    StoredKeys::storeOwnerPalette(platform::prefs(), settings.ownerPalette);
    drawOwnerPalette();
}

void SettingsController::drawOwnerPalette() {
    if (engine::Text* text = paletteText.get()) {
        text->text = std::string(paletteCaption(GameInstance::getInstance().gameSettings.ownerPalette));
    }
}

// The bounds check protects the table index. A level outside the table keeps the parameters that
// were set before, so they then belong to an earlier choice or to the defaults.
void SettingsController::applyDifficultyParameters(int32_t level) {
    if (level < 0 || level >= static_cast<int32_t>(kDifficulties.size())) {
        return;
    }
    GameSettings& settings = gameInstance->gameSettings;
    const Difficulty& d = kDifficulties[static_cast<std::size_t>(level)];
    settings.enemyInitialAmount = d.initialAmount;
    settings.enemyProductionSpeed = d.productionSpeed;
    settings.enemyMaxAmount = d.maxAmount;
}

// The allowed list alone decides between selecting and asking for a video. For a locked level
// nothing changes here: the selection, its parameters and the store stay as they were until
// unlockDifficulty is called.
void SettingsController::setEnemyDifficulyLevel(int32_t level) {
    GameSettings& settings = gameInstance->gameSettings;
    if (contains(settings.allowedDifficulties, level)) {
        settings.enemyDifficultyLevel = level;
        applyDifficultyParameters(level);
        highlightSelectedDifficulty();
        StoredKeys::storeEnemyDifficultyLevel(platform::prefs(), level);
    } else if (RewardedVideoAds* ads = rewardedAds.get()) {
        ads->ShowRewardedVideoDifficulty(level);
    }
}

// The level must be in the list before setEnemyDifficulyLevel runs, or that call would take the
// locked branch and ask for another video. The redraw afterwards removes the lock, which selecting
// alone doesn't do.
void SettingsController::unlockDifficulty(int32_t difficultyLevelToUnlock) {
    GameSettings& settings = gameInstance->gameSettings;
    settings.allowedDifficulties.push_back(difficultyLevelToUnlock);
    StoredKeys::storeAllowedDifficulties(platform::prefs(), settings.allowedDifficulties);
    setEnemyDifficulyLevel(difficultyLevelToUnlock);
    drawDifficulties();
}

// Only the highlight is redrawn, since choosing an unlocked weapon changes no lock.
void SettingsController::selectWeapon(int32_t weapon) {
    GameSettings& settings = gameInstance->gameSettings;
    if (contains(settings.allowedWeapons, weapon)) {
        settings.selectedWeapon = weapon;
        highlightSelectedWeapon();
        StoredKeys::storeSelectedWeapon(platform::prefs(), weapon);
    } else if (RewardedVideoAds* ads = rewardedAds.get()) {
        ads->ShowRewardedVideoWeapon(weapon);
    }
}

// Same order as unlockDifficulty: extend the list, store it, select, then redraw to clear the
// lock.
void SettingsController::unlockWeapon(int32_t weaponToUnlock) {
    GameSettings& settings = gameInstance->gameSettings;
    settings.allowedWeapons.push_back(weaponToUnlock);
    StoredKeys::storeAllowedWeapons(platform::prefs(), settings.allowedWeapons);
    selectWeapon(weaponToUnlock);
    drawWeapons();
}

// Redraws through drawOpponents, which covers locks, selection mark and the rising switch in one
// pass.
void SettingsController::selectOpponent(int32_t opponent) {
    GameSettings& settings = gameInstance->gameSettings;
    if (contains(settings.allowedOpponents, opponent)) {
        settings.opponentLevel = opponent;
        drawOpponents();
        StoredKeys::storeOpponentLevel(platform::prefs(), opponent);
    } else if (RewardedVideoAds* ads = rewardedAds.get()) {
        ads->ShowRewardedVideoOpponent(opponent);
    }
}

// The list grows before the selection for the same reason as in unlockDifficulty.
void SettingsController::unlockOpponent(int32_t opponentToUnlock) {
    GameSettings& settings = gameInstance->gameSettings;
    settings.allowedOpponents.push_back(opponentToUnlock);
    StoredKeys::storeAllowedOpponents(platform::prefs(), settings.allowedOpponents);
    selectOpponent(opponentToUnlock);
    drawOpponents();
}

// Changes only the switch; the selected opponent stays as it is.
void SettingsController::toggleRisingOpponents() {
    GameSettings& settings = gameInstance->gameSettings;
    settings.risingOpponents = !settings.risingOpponents;
    StoredKeys::storeRisingOpponents(platform::prefs(), settings.risingOpponents);
    drawOpponents();
}

// Unlocked buttons are found through the allowed list, and no step here puts a lock back. The
// locked look therefore has to come from scene setup.
void SettingsController::drawOpponents() {
    const GameSettings& settings = gameInstance->gameSettings;
    const auto buttons = buttonsOf(opponentsParent.get());
    for (int32_t v : settings.allowedOpponents) {
        // The list comes from the store and may hold values without a button, and the parent may
        // be empty; both are skipped.
        if (v >= 0 && v < static_cast<int32_t>(buttons.size())) {
            makeButtonEnabled(*buttons[static_cast<std::size_t>(v)]);
        }
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Relies on the order of sprites inside a button: index 1 is the selection mark. Every
        // button is visited, so the previous choice loses its mark when the new one gets it.
        const auto sprites = buttons[i]->getComponentsInChildren<engine::SpriteImage>(true);
        if (sprites.size() > 1) {
            sprites[1]->gameObject().setActive(static_cast<int32_t>(i) == settings.opponentLevel);
        }
    }
    if (engine::GameObject* toggle = risingToggle.get()) {
        if (engine::Text* label = firstActiveText(*toggle)) {
            label->text = settings.risingOpponents ? "Rising: on" : "Rising: off";
        }
    }
}

void SettingsController::drawDifficulties() {
    drawLockedDifficulties();
    highlightSelectedDifficulty();
}

void SettingsController::drawWeapons() {
    drawLockedWeapons();
    highlightSelectedWeapon();
}

void SettingsController::drawLockedDifficulties() {
    const auto buttons = buttonsOf(difficultyParent.get());
    for (int32_t v : gameInstance->gameSettings.allowedDifficulties) {
        // A stored value that names no button is kept in the list and skipped here.
        if (v >= 0 && v < static_cast<int32_t>(buttons.size())) {
            makeButtonEnabled(*buttons[static_cast<std::size_t>(v)]);
        }
    }
}

// Compares each button's position with the selected level. If the level names no button, all marks
// are switched off.
void SettingsController::highlightSelectedDifficulty() {
    const auto buttons = buttonsOf(difficultyParent.get());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto sprites = buttons[i]->getComponentsInChildren<engine::SpriteImage>(true);
        if (sprites.size() > 1) {
            sprites[1]->gameObject().setActive(static_cast<int32_t>(i) ==
                                               gameInstance->gameSettings.enemyDifficultyLevel);
        }
    }
}

// Serves difficulty and opponent buttons alike, so both kinds must share one layout: sprite 2 is
// the face to recolour, and the first texture image is the lock. Parts a button lacks are skipped.
void SettingsController::makeButtonEnabled(engine::GameObject& difficultyButton) {
    if (engine::Text* label = firstActiveText(difficultyButton)) {
        label->fontStyle = engine::FontStyle::BoldAndSmallCaps;
    }
    const auto sprites = difficultyButton.getComponentsInChildren<engine::SpriteImage>(true);
    if (sprites.size() > 2) {
        sprites[2]->color = kUnlockedFace;
    }
    // Disables the image component alone; its object stays active.
    if (auto* lock = difficultyButton.getComponentInChildren<engine::TextureImage>(true)) {
        lock->enabled = false;
    }
}

void SettingsController::drawLockedWeapons() {
    const auto buttons = buttonsOf(weaponsParent.get());
    for (int32_t w : gameInstance->gameSettings.allowedWeapons) {
        if (w >= 0 && w < static_cast<int32_t>(buttons.size())) {
            makeWeaponButtonEnabled(*buttons[static_cast<std::size_t>(w)]);
        }
    }
}

// Marks the choice by tinting the button's first texture image, not by switching an object as the
// other groups do. It has to run after drawLockedWeapons, which turns the pictures of unlocked
// weapons white and would wipe the tint.
void SettingsController::highlightSelectedWeapon() {
    const auto buttons = buttonsOf(weaponsParent.get());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (auto* picture = buttons[i]->getComponentInChildren<engine::TextureImage>(true)) {
            picture->color =
                static_cast<int32_t>(i) == gameInstance->gameSettings.selectedWeapon ? kSelectedWeapon : kWhite;
        }
    }
}

// The layout differs from difficulty buttons: here the first texture image is the weapon's picture
// and the second is the lock. Adding an image ahead of them would shift both roles.
void SettingsController::makeWeaponButtonEnabled(engine::GameObject& weaponButton) {
    const auto images = weaponButton.getComponentsInChildren<engine::TextureImage>(true);
    if (!images.empty()) {
        images[0]->color = kWhite;
    }
    if (images.size() > 1) {
        images[1]->enabled = false;
    }
}

} // namespace game
