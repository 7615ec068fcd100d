/*
 * Checks that the game state is one shared object that cannot be copied, and pins its starting
 * values and the numbers behind its game modes.
 */
#include "state/game_instance.h"

#include <gtest/gtest.h>
#include <type_traits>

namespace game {
namespace {

TEST(GameInstance, GetInstanceCreatesOnceAndKeepsState) {
    GameInstance& first = GameInstance::getInstance();
    // The shared instance outlives this test, so its level is put back at the end; otherwise later
    // tests in the same process would see 13. The checks between do not return early, so the
    // restoring line is reached.
    const int32_t saved = first.currentLevel;
    first.currentLevel = 13;
    GameInstance& second = GameInstance::getInstance();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.currentLevel, 13) << "the second call must not construct a fresh instance";
    first.currentLevel = saved;
}

TEST(GameInstance, CannotBeCopiedAwayFromTheSharedState) {
    // If copying compiled, code that forgot the reference when calling getInstance would change a
    // private copy unnoticed.
    EXPECT_FALSE(std::is_copy_constructible_v<GameInstance>);
    EXPECT_FALSE(std::is_copy_assignable_v<GameInstance>);
}

TEST(GameInstance, FreshInstanceHoldsTheInitialValues) {
    // A local object is used because the shared one may already have been changed by whatever ran
    // before.
    const GameInstance instance;
    EXPECT_EQ(instance.gameMode, GameInstance::GameMode::MULTI_COUNTRY);
    EXPECT_EQ(instance.currentLevel, 0);
    EXPECT_EQ(instance.currentEnemyIndex, 0);
    EXPECT_EQ(instance.amountOfPlayedGames, 0);
    EXPECT_EQ(instance.choosenCountry, nullptr);
    EXPECT_EQ(instance.enemyCountry, nullptr);
    EXPECT_EQ(instance.singleChosenCountry, nullptr);
    EXPECT_FALSE(GameInstance::TEST_MODE);

    const GameSettings& settings = instance.gameSettings;
    EXPECT_EQ(settings.enemyDifficultyLevel, 0);
    EXPECT_EQ(settings.selectedWeapon, 0);
    EXPECT_EQ(settings.enemyInitialAmount, 50);
    EXPECT_EQ(settings.enemyProductionSpeed, 3);
    EXPECT_EQ(settings.enemyMaxAmount, 50);
    EXPECT_EQ(settings.allowedDifficulties, std::vector<int32_t>{0});
    EXPECT_EQ(settings.allowedWeapons, std::vector<int32_t>{0});
}

TEST(GameInstance, GameModeValues) {
    static_assert(std::is_same_v<std::underlying_type_t<GameInstance::GameMode>, int32_t>);
    EXPECT_EQ(static_cast<int32_t>(GameInstance::GameMode::SINGLE_COUNTRY), 0);
    EXPECT_EQ(static_cast<int32_t>(GameInstance::GameMode::MULTI_COUNTRY), 1);
}

} // namespace
} // namespace game
