#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

#include <functional>
#include <string>

namespace engine {
class Button;
class Text;
} // namespace engine

namespace app {

/// The campaign screen's start control while the battle's files are still on their way (a browser's first visit
/// fetches them while the player looks at the campaign screen): its caption shows how much is in, a press is kept,
/// and the battle starts once everything is there, never on part of it. With nothing on its way the control starts
/// the battle at once and looks as it always does.
class StartWhenLoaded : public engine::Component {
public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> caption;
    std::string readyText; ///< the caption once everything is in
    engine::Color readyColor;
    std::function<void()> start; ///< starts the battle

    /// The control's press: starts the battle now when everything is in, else as soon as it is.
    void press();
    /// True after a press while files were still coming.
    bool waiting() const { return waiting_; }
    void awake() override;
    void update() override;

    static constexpr engine::Color kLoadingColor{0.32f, 0.42f, 0.36f, 1};

private:
    void show();
    bool waiting_ = false;
    bool loading_ = false; // the caption shows the progress
};

} // namespace app
