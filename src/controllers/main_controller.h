#pragma once

#include "battle/action_registry.h"
#include "engine/component.h"

namespace game {

class GameInstance;

/// The world battle's controller. For now only its transfer registry: every frame it steps the registered
/// transfers, and every 2 s (first at once) it prunes the finished ones.
class MainController : public engine::Component, public ActionRegistry<WorldBattle> {
public:
    MainController();

    void awake() override;
    void update() override;
    /// A controller that leaves before its transfers are done (forced unload, quit) takes them along, so the
    /// class-wide list keeps no transfer of a scene that no longer exists.
    void onDestroy() override;

protected:
    GameInstance* gameInstance;
};

} // namespace game
