/*
 * Holds back a start action until the late assets are complete, remembering a press made earlier
 * and showing progress meanwhile. A press and the per-frame update share the waiting flag, and
 * whichever finds the assets complete runs the action.
 */
#include "app/late_start.h"

#include "engine/late_assets.h"
#include "engine/ui.h"

#include <cmath>

namespace app {

void StartWhenLoaded::press() {
    if (engine::LateAssets::complete()) {
        waiting_ = false;
        if (start) {
            start();
        }
        return;
    }
    waiting_ = true;
    show();
}

void StartWhenLoaded::awake() {
    show();
}

void StartWhenLoaded::update() {
    if (engine::LateAssets::complete() && waiting_) {
        // Cleared before the action runs, so one early press starts it once.
        waiting_ = false;
        show();
        if (start) {
            start();
        }
        return;
    }
    show();
}

void StartWhenLoaded::show() {
    engine::Text* text = caption.get();
    engine::Button* control = button.get();
    const bool loading = !engine::LateAssets::complete();
    // The remembered flag lets one more pass through after loading ends, which restores the ready
    // caption and colour.
    if (!loading && !loading_) {
        return; // as built: nothing to change
    }
    loading_ = loading;
    if (control) {
        control->color = loading ? kLoadingColor : readyColor;
    }
    if (text) {
        // Rounded down, so 0.996 shows 99% and not 100%.
        const int percent = static_cast<int>(std::floor(engine::LateAssets::fraction() * 100));
        text->text = !loading ? readyText
                              : (waiting_ ? "Starting soon\u2026 " : "Loading\u2026 ") + std::to_string(percent) + "%";
    }
}

} // namespace app
