/*
 * All the recorder's functions share one optional replay, `current_`, and do nothing to it while
 * it is empty, so callers can note decisions without asking whether a battle is being recorded.
 * `begin` fills it, the notes stamp it with the current tick, and `finish` or `drop` empties it.
 * Events are appended in call order, which keeps the order of decisions within one tick.
 */
#include "controllers/battle_recorder.h"

#include "battle/cell.h"
#include "battle/field_hash.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "state/game_instance.h"

#include <utility>

namespace game {

Cell* cellWithId(const std::vector<engine::Ref<engine::GameObject>>& allCells, int32_t id) {
    for (const auto& handle : allCells) {
        if (Cell* cell = cellOf(handle); cell && cell->id == id) {
            return cell;
        }
    }
    return nullptr;
}

void BattleRecorder::begin(BattleReplay replay) {
    // Comes before the early return, so that an unrecorded battle cannot add its events to the
    // previous one's replay.
    current_.reset();
    if (replaying || GameInstance::TEST_MODE) { // the level capture pictures fields, it fights no battle
        return;
    }
    replay.seed = engine::Random::runSeed();
    replay.stream = engine::Engine::exists() ? engine::Engine::get().sceneStream() : 0;
    replay.startTick = engine::Time::tickCount();
    // Holds unless `clockStarts` later moves it.
    replay.clockTick = replay.startTick;
    if (engine::Scene::exists()) {
        const engine::Camera& camera = engine::Scene::current().camera();
        replay.viewWidth = camera.viewportWidth();
        replay.viewHeight = camera.viewportHeight();
    }
    replay.events.clear();
    current_ = std::move(replay);
}

void BattleRecorder::launch(const Cell& source, const Cell& target, bool late) {
    if (current_) {
        current_->events.push_back({engine::Time::tickCount(),
                                    late ? ReplayEvent::Kind::LateLaunch : ReplayEvent::Kind::Launch,
                                    static_cast<int32_t>(source.id), static_cast<int32_t>(target.id)});
    }
}

void BattleRecorder::clockStarts() {
    if (current_) {
        current_->clockTick = engine::Time::tickCount();
    }
}

void BattleRecorder::draws(std::uint64_t count) {
    // A turn without draws leaves no event; 3 draws are stored as 3 in the field where a launch
    // keeps its target's id.
    if (current_ && count > 0) {
        current_->events.push_back(
            {engine::Time::tickCount(), ReplayEvent::Kind::LateDraws, 0, static_cast<int32_t>(count)});
    }
}

void BattleRecorder::lift(const Cell& base) {
    if (current_) {
        current_->events.push_back(
            {engine::Time::tickCount(), ReplayEvent::Kind::Lift, 0, static_cast<int32_t>(base.id)});
    }
}

std::optional<BattleReplay> BattleRecorder::finish() {
    if (!current_) {
        return std::nullopt;
    }
    current_->endTick = engine::Time::tickCount();
    current_->endHash = fieldHash();
    std::optional<BattleReplay> done = std::move(current_);
    // Moving from an optional leaves it engaged, so without this `recording()` would stay true.
    current_.reset();
    return done;
}

void BattleRecorder::drop() {
    current_.reset();
}

} // namespace game
