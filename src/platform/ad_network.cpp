/*
 * Simulates an advert network inside the game: it initialises, loads placements and shows a timed
 * full-screen overlay, with no outside service involved. Requests do their checks at once and put
 * their outcome for the listener in a queue of timed deliveries. The pump, registered as a frame
 * service, hands out what has come due and then updates the overlay of a running show from the
 * elapsed time. Control runs from initialize to load to show, and show refuses a placement whose
 * load has not yet been pumped through. Every end of a show passes through finishShow, which
 * clears the shared show record before queueing the completion.
 */
#include "platform/ad_network.h"

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "platform/config.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The slot lives inside a function, so it is built on first use whatever order static objects
// start in. Both ads() and setAds() work on this one pointer.
std::unique_ptr<AdNetwork>& installed() {
    static std::unique_ptr<AdNetwork> network;
    return network;
}

// Parts of the overlay sit at fixed offsets from this layer: backdrop 0, card 1, buttons 2 and
// text 3. A new part needs an offset that fits this order.
constexpr int kLayer = engine::layer::kOverlay;

engine::Text& addText(engine::GameObject& parent, const std::string& name, const std::string& text, float size,
                      engine::UiRect rect) {
    engine::GameObject& object = engine::Scene::current().create(name, &parent.transform());
    auto& label = object.addComponent<engine::Text>(kLayer + 3);
    label.text = text;
    label.fontSize = size;
    label.color = {1, 1, 1, 1};
    label.rect = rect;
    return label;
}

engine::GameObject& addButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                              engine::UiRect rect, engine::Color color, std::function<void()> onClick) {
    engine::GameObject& object = engine::Scene::current().create(name, &parent.transform());
    auto& button = object.addComponent<engine::Button>(kLayer + 2);
    button.rect = rect;
    button.color = color;
    button.onClick = std::move(onClick);
    addText(object, name + "Label", caption, 30, engine::UiRect::stretch()).fontStyle = engine::FontStyle::Bold;
    return object;
}

} // namespace

AdSettings AdSettings::fromConfig(const Config& config, bool headless) {
    AdSettings s;
    s.gameId = config.getString("adsGameId", s.gameId);
    // Written as !(v >= 0) so that NaN, which fails every comparison, is caught along with
    // negatives; isfinite then catches infinity. For example -1 for the load delay logs a warning
    // and gives 1.5.
    auto seconds = [&](const char* key, double fallback) {
        const double v = config.getNumber(key, fallback);
        if (!(v >= 0) || !std::isfinite(v)) {
            engine::log::warn(std::string("Setting \"") + key + "\" must be zero or more seconds; using the default");
            return fallback;
        }
        return v;
    };
    s.loadDelaySeconds = seconds("adsLoadDelaySeconds", s.loadDelaySeconds);
    s.videoSeconds = seconds("adsVideoSeconds", s.videoSeconds);
    s.failInitialize = config.getBool("adsFailInitialize", s.failInitialize);
    s.failLoad = config.getBool("adsFailLoad", s.failLoad);
    // The fallback here is the headless flag, not the struct's own default, so a headless run
    // completes shows without an overlay unless the config says otherwise.
    s.autoComplete = config.getBool("adsAutoComplete", headless);
    return s;
}

AdNetwork::AdNetwork(AdSettings settings) : settings_(std::move(settings)) {
    // The service holds a raw pointer to this object, so the registration must not outlive it; the
    // id is kept for the destructor to remove it.
    service_ = engine::Engine::addFrameService([this] { pump(); });
}

AdNetwork::~AdNetwork() {
    // Unregistered first, so no frame can pump a network that is being torn down. Reports still in
    // the queue are dropped with it.
    engine::Engine::removeFrameService(service_);
    // The overlay is persistent and its buttons call back into this object, so it has to go too.
    // The scene is checked because it may already be gone.
    if (engine::GameObject* root = overlay(); root && engine::Scene::exists()) {
        engine::Scene::current().destroy(*root);
    }
    if (showing_.active) {
        engine::Audio::setMusicCovered(false);
    }
}

double AdNetwork::now() {
    return engine::Time::unscaledTime();
}

// Queues one report for a listener; a null listener means nobody asked, and nothing is queued. If
// the listener is also a component, the id of its object is recorded now, so that pump can later
// drop the call without touching the listener. Any other listener is held by raw pointer alone and
// must stay alive until its report is delivered.
template <class L> void AdNetwork::deliver(L* listener, double delay, std::function<void(L&)> call) {
    if (!listener) {
        return;
    }
    engine::ObjectId owner;
    if (auto* component = dynamic_cast<engine::Component*>(listener)) {
        owner = component->gameObject().id();
    }
    queue_.push_back({now() + delay, owner, [listener, call = std::move(call)] { call(*listener); }});
}

void AdNetwork::initialize(const std::string& gameId, bool testMode, AdInitializationListener* listener) {
    engine::log::info("Ad network: initialising with game id \"" + gameId + "\"" + (testMode ? " (test adverts)" : ""));
    // A repeated call reports success without looking at the new game id. After a failure neither
    // flag is set, so a later call gets a fresh try.
    if (initialized_ || initializing_) {
        deliver<AdInitializationListener>(listener, 0,
                                          [](AdInitializationListener& l) { l.onInitializationComplete(); });
        return;
    }
    if (gameId.empty() || settings_.failInitialize) {
        initializeFailed_ = true;
        // An empty id takes precedence: with failInitialize also set, the listener still hears
        // InvalidArgument.
        const AdError error = gameId.empty() ? AdError::InvalidArgument : AdError::InitializeFailed;
        const std::string message = gameId.empty() ? "no game id" : "initialisation failed (adsFailInitialize)";
        deliver<AdInitializationListener>(
            listener, 0, [error, message](AdInitializationListener& l) { l.onInitializationFailed(error, message); });
        return;
    }
    initializing_ = true;
    initializeFailed_ = false;
    // The network is ready at once; the report still arrives between ticks.
    initialized_ = true;
    deliver<AdInitializationListener>(listener, 0, [](AdInitializationListener& l) { l.onInitializationComplete(); });
}

void AdNetwork::load(const std::string& placementId, AdLoadListener* listener) {
    if (!initialized_) {
        deliver<AdLoadListener>(listener, 0, [placementId](AdLoadListener& l) {
            l.onAdFailedToLoad(placementId, AdError::NotInitialized, "the ad network is not initialised");
        });
        return;
    }
    // The outcome is fixed when the load is requested; the delay only postpones when it takes
    // effect.
    const bool fail = settings_.failLoad || placementId.empty();
    const double delay = settings_.loadDelaySeconds;
    // This entry has no owner, so the placement becomes loaded even if the listener's object is
    // destroyed meanwhile. It is queued ahead of the report, and pump keeps that order for equal
    // times, so onAdLoaded already finds isLoaded true. With the default 1.5 seconds, a load at
    // 10.0 takes effect in the first pump from 11.5 on.
    queue_.push_back({now() + delay, {}, [this, placementId, fail] {
                          if (!fail) {
                              loaded_.insert(placementId);
                          }
                      }});
    deliver<AdLoadListener>(listener, delay, [placementId, fail](AdLoadListener& l) {
        if (fail) {
            l.onAdFailedToLoad(placementId, AdError::NoFill,
                               placementId.empty() ? "no placement id given" : "no advert available (adsFailLoad)");
        } else {
            l.onAdLoaded(placementId);
        }
    });
}

void AdNetwork::show(const std::string& placementId, AdShowListener* listener) {
    // A refusal only logs and reports; it leaves the show record alone, so an advert already on
    // screen carries on undisturbed.
    auto fail = [&](AdError error, const std::string& message) {
        engine::log::info("Ad network: cannot show \"" + placementId + "\": " + message);
        deliver<AdShowListener>(listener, 0, [placementId, error, message](AdShowListener& l) {
            l.onShowFailure(placementId, error, message);
        });
    };
    if (!initialized_) {
        return fail(AdError::NotInitialized, "the ad network is not initialised");
    }
    if (showing_.active) {
        return fail(AdError::AlreadyShowing, "another advert is on screen");
    }
    if (!isLoaded(placementId)) {
        return fail(AdError::NotLoaded, "the placement is not loaded");
    }
    showing_ = Show{};
    showing_.active = true;
    showing_.placementId = placementId;
    showing_.listener = listener;
    showing_.start = now();
    if (auto* component = dynamic_cast<engine::Component*>(listener)) {
        showing_.owner = component->gameObject().id();
    }
    // Queued before anything can end the show, so the start comes ahead of the completion even
    // when autoComplete or a lacking scene finishes it right here.
    deliver<AdShowListener>(listener, 0, [placementId](AdShowListener& l) { l.onShowStart(placementId); });
    if (settings_.autoComplete) {
        finishShow(AdShowState::Completed);
        return;
    }
    openOverlay();
}

void AdNetwork::openOverlay() {
    // With no scene there is nowhere to put the overlay, so the show ends as Unknown instead of
    // staying active for good.
    if (!engine::Scene::exists()) {
        finishShow(AdShowState::Unknown);
        return;
    }
    engine::Scene& scene = engine::Scene::current();
    engine::Audio::setMusicCovered(true); // an advert has the sound: the game's music holds until it ends
    engine::GameObject& root = scene.create("AdOverlay");
    root.persistent = true; // a scene load under the advert does not end it
    auto& backdrop = root.addComponent<engine::TextureImage>(kLayer);
    backdrop.rect = engine::UiRect::stretch();
    backdrop.color = {0.02f, 0.02f, 0.05f, 0.94f};
    backdrop.modal = true;

    engine::GameObject& card = scene.create("AdCard", &root.transform());
    auto& body = card.addComponent<engine::Button>(kLayer + 1);
    body.rect = engine::UiRect{{0.08f, 0.14f}, {0.92f, 0.86f}, {0, 0}, {0, 0}};
    body.color = engine::Color::bytes(38, 84, 140);
    body.pressedColor = {1, 1, 1, 1};
    body.onClick = [this] {
        if (showing_.active) {
            // The id is copied because the show may have ended, and its record been cleared, by
            // the time the click is delivered.
            const std::string id = showing_.placementId;
            deliver<AdShowListener>(showing_.listener, 0, [id](AdShowListener& l) { l.onShowClick(id); });
        }
    };
    addText(card, "AdTitle", "Advertisement", 44, engine::UiRect{{0.05f, 0.06f}, {0.95f, 0.24f}, {0, 0}, {0, 0}})
        .fontStyle = engine::FontStyle::Bold;
    addText(card, "AdBody", "A simulated advert of the local ad network", 26,
            engine::UiRect{{0.05f, 0.28f}, {0.95f, 0.4f}, {0, 0}, {0, 0}})
        .color = {0.85f, 0.9f, 1, 1};
    engine::Text& countdown =
        addText(card, "AdCountdown", "", 96, engine::UiRect{{0.05f, 0.45f}, {0.95f, 0.85f}, {0, 0}, {0, 0}});
    showing_.countdown = &countdown.gameObject();
    engine::GameObject& skip =
        addButton(root, "AdSkip", "Skip \u203A", engine::UiRect::at({1, 1}, {-124, -56}, {200, 72}),
                  engine::Color::bytes(70, 70, 78), [this] { pressSkip(); });
    // Both controls start hidden; pump alone decides from the clock when each one appears.
    skip.setActive(false);
    engine::GameObject& close =
        addButton(root, "AdClose", "Close \u2715", engine::UiRect::at({1, 0}, {-124, 56}, {200, 72}),
                  engine::Color::bytes(60, 140, 80), [this] { pressClose(); });
    close.setActive(false);
    showing_.root = &root;
    showing_.skip = &skip;
    showing_.close = &close;
    pump(); // the first picture already shows the countdown
}

engine::GameObject* AdNetwork::overlay() const {
    return showing_.root.get();
}

void AdNetwork::pressSkip() {
    engine::GameObject* skip = showing_.skip.get();
    // The button and direct callers share this path, so a press while the control is hidden does
    // nothing: by default that is before 2 seconds and once the video has run out.
    if (showing_.active && skip && skip->activeSelf()) {
        finishShow(AdShowState::Skipped);
    }
}

void AdNetwork::pressClose() {
    engine::GameObject* close = showing_.close.get();
    if (showing_.active && close && close->activeSelf()) {
        finishShow(AdShowState::Completed);
    }
}

void AdNetwork::finishShow(AdShowState state) {
    // Makes a second ending harmless, so onShowComplete is queued once per show.
    if (!showing_.active) {
        return;
    }
    // Copied out first, since resetting the record below wipes both. With the record cleared
    // before the report is delivered, a listener can start the next show from inside
    // onShowComplete.
    const std::string id = showing_.placementId;
    AdShowListener* listener = showing_.listener;
    if (engine::GameObject* root = showing_.root.get(); root && engine::Scene::exists()) {
        engine::Scene::current().destroy(*root);
    }
    showing_ = Show{};
    engine::Audio::setMusicCovered(false);
    engine::log::info("Ad network: \"" + id + "\" ended " +
                      (state == AdShowState::Skipped     ? "skipped"
                       : state == AdShowState::Completed ? "completed"
                                                         : "in an unknown state"));
    deliver<AdShowListener>(listener, 0, [id, state](AdShowListener& l) { l.onShowComplete(id, state); });
}

void AdNetwork::pump() {
    if (!queue_.empty()) {
        // The tiny slack lets a delivery through when rounding leaves its due time a hair above
        // the current time.
        const double t = now() + 1e-9;
        std::vector<Delivery> due;
        std::vector<Delivery> later;
        for (Delivery& d : queue_) {
            (d.due <= t ? due : later).push_back(std::move(d));
        }
        // The remainder is put back before any call runs, so what a callback queues lands in the
        // new queue and not in the list being walked.
        queue_ = std::move(later);
        // Stable, so deliveries with equal times keep the order they were queued in; load and show
        // both rely on this.
        std::stable_sort(due.begin(), due.end(), [](const Delivery& a, const Delivery& b) { return a.due < b.due; });
        for (Delivery& d : due) {
            if (d.owner) {
                const engine::GameObject* object = engine::resolveObject(d.owner);
                if (!object || object->isDestroyed()) {
                    continue; // its component is gone
                }
            }
            d.call(); // may queue more: they wait for the next pump
        }
    }
    if (!showing_.active || settings_.autoComplete) {
        return;
    }
    if (!showing_.root) {
        finishShow(AdShowState::Unknown); // the overlay was taken away under the advert
        return;
    }
    // With the default 5 second video and skip after 2: at 1.2 seconds 3.8 are left and the
    // countdown shows 4 with no control; from 2.0 Skip is shown; at 5.0 Skip gives way to Close. A
    // video no longer than skipAfterSeconds never offers Skip.
    const double elapsed = now() - showing_.start;
    const double left = settings_.videoSeconds - elapsed;
    if (engine::GameObject* skip = showing_.skip.get()) {
        skip->setActive(elapsed >= settings_.skipAfterSeconds && left > 0);
    }
    if (engine::GameObject* close = showing_.close.get()) {
        close->setActive(left <= 0);
    }
    if (engine::GameObject* countdown = showing_.countdown.get()) {
        if (auto* text = countdown->getComponent<engine::Text>()) {
            text->text = left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) : "Thanks for watching";
            text->fontSize = left > 0 ? 96 : 48;
        }
    }
}

AdNetwork& ads() {
    auto& network = installed();
    if (!network) {
        // This fallback uses the built-in settings; values from the config apply only to a network
        // made with them and installed through setAds.
        network = std::make_unique<AdNetwork>();
    }
    return *network;
}

void setAds(std::unique_ptr<AdNetwork> network) {
    // Replacing destroys the previous network, which takes down its overlay and frame service, so
    // references obtained earlier from ads() must not be kept across this call. Passing null
    // empties the slot, and the next ads() builds a default network.
    installed() = std::move(network);
}

} // namespace platform
