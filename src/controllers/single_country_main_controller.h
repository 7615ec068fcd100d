#pragma once

#include "battle/action_registry.h"
#include "engine/component.h"

namespace game {

class GameInstance;

/// The province battle's controller. For now only its transfer registry, kept apart from the world battle's:
/// every frame it steps the registered transfers, and every 2 s (first at once) it prunes the finished ones.
class SingleCountryMainController : public engine::Component, public ActionRegistry<ProvinceBattle> {
public:
    /// Also fetches the game instance.
    void awake() override;
    void update() override;
    /// A controller that leaves before its transfers are done (forced unload, quit) takes them along.
    void onDestroy() override;

protected:
    GameInstance* gameInstance = nullptr;
};

} // namespace game
