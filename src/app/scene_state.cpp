/*
 * Builds a JSON snapshot of the running scene by reading its live components, without changing
 * them. sceneState fetches the scene and its camera once, then fills the object section by
 * section; the two helpers turn transfers and a battle recap into JSON. Positions and sizes on
 * screen go through the camera to pixels and are then divided by the caller's ratio. The result
 * screen is looked up before the buttons, because one of them is renamed after it. Some keys
 * appear only when the scene has something to report, so readers must test for them.
 */
#include "app/scene_state.h"

#include "battle/action_registry.h"
#include "battle/bullet.h"
#include "battle/cell.h"
#include "battle/full_action.h"
#include "controllers/fair_start.h"
#include "controllers/result_screen.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "state/game_instance.h"

#include <cmath>
#include <string>

namespace app {

namespace {

// ActionRegistry keeps a separate list for each battle type, so this is instantiated once per type
// and appends to the shared array. A transfer whose source or target reference is null stays in
// the list, with "" as that base's name.
template <class Battle> void addTransfers(nlohmann::json& list) {
    for (const auto& action : game::ActionRegistry<Battle>::actionList) {
        const game::Cell* from = action->fromCell.get();
        const game::Cell* to = action->toCell.get();
        list.push_back({{"from", from ? from->gameObject().name : ""},
                        {"to", to ? to->gameObject().name : ""},
                        {"owner", action->fromPlayerNumber},
                        {"inTravel", action->amountInTravel},
                        {"left", action->amountLeft}});
    }
}

nlohmann::json recapJson(const game::BattleRecap& recap) {
    return {{"title", recap.title()},           {"won", recap.won},
            {"seconds", recap.seconds},         {"playerCaptured", recap.playerCaptured},
            {"botCaptured", recap.botCaptured}, {"playerSent", recap.playerSent},
            {"botSent", recap.botSent},         {"playerLanded", recap.playerLanded},
            {"botLanded", recap.botLanded},     {"largestTransfer", recap.largestTransfer},
            {"largestBy", recap.largestBy}};
}

} // namespace

nlohmann::json sceneState(double pixelsPerUnit) {
    nlohmann::json state = nlohmann::json::object();
    // Without an engine the result is an empty object, lacking even "scene" and "tick".
    if (!engine::Engine::exists()) {
        return state;
    }
    // A zero, negative or NaN ratio counts as 1, which keeps the divisions below meaningful. With
    // a ratio of 2, a base at pixel 300 is reported at 150.
    const float unit = pixelsPerUnit > 0 ? static_cast<float>(pixelsPerUnit) : 1.0f;
    engine::Engine& engine = engine::Engine::get();
    engine::Scene& scene = engine.scene();
    const engine::Camera& camera = scene.camera();
    state["scene"] = engine::SceneManager::activeScene();
    state["tick"] = engine::Time::tickCount();
    state["width"] = camera.viewportWidth();
    state["height"] = camera.viewportHeight();

    nlohmann::json bases = nlohmann::json::array();
    for (game::Cell* cell : scene.componentsOfType<game::Cell>()) {
        const engine::Vec2 at = camera.worldToScreen(cell->picturePosition());
        const engine::SpriteRenderer* disc = cell->planetSprite.get();
        // Half the sprite's width, scaled to the screen: width 2, scale -0.5 and 100 pixels per
        // unit give 2 * 0.5 * 0.5 * 100 = 50 pixels. The absolute value keeps a mirrored base's
        // radius positive; a base without a disc reports 0.
        const float radius =
            disc ? disc->size.x * 0.5f * std::abs(cell->transform().lossyScale().x) * camera.pixelsPerUnit() : 0;
        bases.push_back({{"name", cell->gameObject().name},
                         {"owner", cell->playerNumber},
                         {"amount", cell->amount},
                         {"x", at.x / unit},
                         {"y", at.y / unit},
                         {"radius", radius / unit}});
    }
    state["bases"] = std::move(bases);
    nlohmann::json transfers = nlohmann::json::array();
    addTransfers<game::WorldBattle>(transfers);
    addTransfers<game::ProvinceBattle>(transfers);
    state["transfers"] = std::move(transfers);
    state["projectiles"] = scene.componentsOfType<game::Bullet>().size();

    auto results = scene.componentsOfType<game::ResultScreen>();
    const game::ResultScreen* result = results.empty() ? nullptr : results.front();
    // The screen's active buttons by object name, at their centres, so a test can tap "StartGame"; the result
    // panel's button is "Continue".
    nlohmann::json controls = nlohmann::json::object();
    for (engine::UiElement* element : scene.uiElements()) {
        auto* button = dynamic_cast<engine::Button*>(element);
        if (!button || !button->activeAndEnabled()) {
            continue;
        }
        const auto r = button->screenRect(camera.viewportWidth(), camera.viewportHeight());
        const bool isContinue = result && result->continueButton.get() == button;
        // The result button is recognised by pointer, whatever its object is called. Names are the
        // keys, so of two active buttons sharing a name the later one's entry remains.
        controls[isContinue ? std::string("Continue") : button->gameObject().name] = {
            {"x", r.center().x / unit},
            {"y", r.center().y / unit},
            {"width", (r.right - r.left) / unit},
            {"height", (r.bottom - r.top) / unit}};
    }
    state["controls"] = std::move(controls);

    auto starts = scene.componentsOfType<game::FairStart>();
    if (!starts.empty()) {
        const game::FairStart& start = *starts.front();
        state["startCount"] = {
            {"counting", start.counting()}, {"started", start.started()}, {"shown", start.shownCount()}};
    }
    // A result screen can exist before it has anything to show; until then the "result" key is
    // absent.
    if (result && result->shown()) {
        nlohmann::json panel = recapJson(result->recap());
        panel["waitingForContinue"] = result->waitingForContinue();
        panel["continuePressed"] = result->continueRequested();
        state["result"] = std::move(panel);
    }
    state["campaign"] = {{"level", game::GameInstance::getInstance().currentLevel}};
    return state;
}

} // namespace app
