#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace engine {
class GameObject;
}

namespace game {

/// Keeps its object alive across scene loads; a later copy (the same scene loaded again) destroys itself, so one
/// such object exists per process.
class DontDestroyOnLoadUnload : public engine::Component {
public:
    /// The object being kept; empty until the first component is created, or once its object is gone.
    static inline engine::Ref<engine::GameObject> obj;

    /// Keeps this object when none is kept, else destroys it.
    void awake() override;
};

} // namespace game
