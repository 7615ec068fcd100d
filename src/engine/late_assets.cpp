#include "engine/late_assets.h"

#include "engine/resources.h"

#include <algorithm>

namespace engine {

namespace {

struct Arrival {
    bool complete = true;
    float fraction = 1;
};

Arrival& arrival() {
    static Arrival a;
    return a;
}

} // namespace

void LateAssets::setProgress(float fraction) {
    arrival().complete = false;
    // NaN falls to 0, as the page reports nothing sensible before the first bytes.
    arrival().fraction = fraction > 0 ? std::min(fraction, 1.0f) : 0.0f;
}

void LateAssets::setComplete() {
    const bool was = arrival().complete;
    arrival() = Arrival{};
    if (!was) {
        Resources::forgetMisses();
    }
}

bool LateAssets::complete() {
    return arrival().complete;
}

float LateAssets::fraction() {
    return arrival().complete ? 1.0f : arrival().fraction;
}

} // namespace engine
