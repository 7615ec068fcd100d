/*
 * Uses the static obj as a claim: the first awake fills it, and a repeated awake on the same
 * object changes nothing.
 */
#include "presentation/dont_destroy_on_load_unload.h"

#include "engine/game_object.h"
#include "engine/scene.h"

namespace game {

void DontDestroyOnLoadUnload::awake() {
    if (!obj) {
        obj = &gameObject();
        gameObject().persistent = true;
    } else if (obj.get() != &gameObject()) {
        engine::Scene::current().destroy(gameObject());
    }
}

} // namespace game
