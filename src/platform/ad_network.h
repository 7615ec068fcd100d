#pragma once

#include "engine/ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

namespace platform {

class Config;

/// How a show ended: the player skipped it, watched it to the end, or the network cannot say.
enum class AdShowState : int32_t { Skipped = 0, Completed = 1, Unknown = 2 };

/// Why an operation of the ad network failed.
enum class AdError : int32_t { NotInitialized, InitializeFailed, InvalidArgument, NoFill, NotLoaded, AlreadyShowing };

/// Told once how initialisation ended.
class AdInitializationListener {
public:
    virtual ~AdInitializationListener() = default;
    virtual void onInitializationComplete() = 0;
    virtual void onInitializationFailed(AdError error, const std::string& message) = 0;
};

/// Told once how a load of a placement ended.
class AdLoadListener {
public:
    virtual ~AdLoadListener() = default;
    virtual void onAdLoaded(const std::string& placementId) = 0;
    virtual void onAdFailedToLoad(const std::string& placementId, AdError error, const std::string& message) = 0;
};

/// Told what became of a show: a failure, or start, any clicks and the completion.
class AdShowListener {
public:
    virtual ~AdShowListener() = default;
    virtual void onShowFailure(const std::string& placementId, AdError error, const std::string& message) = 0;
    virtual void onShowStart(const std::string& placementId) = 0;
    virtual void onShowClick(const std::string& placementId) = 0;
    virtual void onShowComplete(const std::string& placementId, AdShowState state) = 0;
};

/// Settings of the simulated network (read from config.json by fromConfig).
struct AdSettings {
    std::string gameId = "flagfall-local";
    double loadDelaySeconds = 1.5; ///< unscaled seconds from a load to its report
    bool failInitialize = false;   ///< initialisation reports a failure
    bool failLoad = false;         ///< every load reports a failure
    bool autoComplete = false;     ///< a show completes at once without an overlay (headless runs)
    double videoSeconds = 5;       ///< length of a shown advert
    double skipAfterSeconds = 2;   ///< the Skip control appears after this long

    /// "adsGameId", "adsLoadDelaySeconds", "adsFailInitialize", "adsFailLoad", "adsAutoComplete" (default:
    /// `headless`), "adsVideoSeconds"; a bad or negative value keeps the default.
    static AdSettings fromConfig(const Config& config, bool headless);
};

/// A local simulated ad network. Every listener callback is delivered on the main thread between ticks (from the
/// engine's frame service), never inside the call that caused it; a listener that is a component of a destroyed
/// object is not called. A show covers the screen with a modal overlay ("Advertisement", a countdown, Skip after
/// skipAfterSeconds, Close at the end): Skip reports Skipped, Close reports Completed. A loaded placement stays
/// loaded, so it can be shown again without a new load.
class AdNetwork {
public:
    explicit AdNetwork(AdSettings settings = {});
    ~AdNetwork();
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    /// Starts the network; `listener` hears exactly one of complete or failed. An empty game id fails.
    void initialize(const std::string& gameId, bool testMode, AdInitializationListener* listener);
    /// Loads `placementId`; after loadDelaySeconds `listener` hears loaded or failed.
    void load(const std::string& placementId, AdLoadListener* listener);
    /// Shows a loaded placement full-screen, reporting to `listener` when given.
    void show(const std::string& placementId, AdShowListener* listener = nullptr);

    /// Delivers what is due and runs the overlay; the engine calls it once per displayed frame.
    void pump();

    bool initialized() const { return initialized_; }
    bool isLoaded(const std::string& placementId) const { return loaded_.contains(placementId); }
    bool showing() const { return showing_.active; }
    /// The overlay's root object while an advert is shown on screen.
    engine::GameObject* overlay() const;
    /// The overlay's controls, to press from tests.
    void pressSkip();
    void pressClose();
    const AdSettings& settings() const { return settings_; }

private:
    struct Delivery {
        double due;
        engine::ObjectId owner; // the listener's object, when the listener is a component
        std::function<void()> call;
    };
    struct Show {
        bool active = false;
        std::string placementId;
        AdShowListener* listener = nullptr;
        engine::ObjectId owner;
        double start = 0;
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::GameObject> skip;
        engine::Ref<engine::GameObject> close;
        engine::Ref<engine::GameObject> countdown;
    };

    static double now();
    static engine::ObjectId ownerOf(const void* listener, bool isComponent);
    template <class L> void deliver(L* listener, double delay, std::function<void(L&)> call);
    void openOverlay();
    void finishShow(AdShowState state);

    AdSettings settings_;
    bool initializing_ = false;
    bool initialized_ = false;
    bool initializeFailed_ = false;
    std::set<std::string, std::less<>> loaded_;
    std::vector<Delivery> queue_;
    Show showing_;
    std::uint64_t service_ = 0;
};

/// The process-wide network; a default one (no overlay settings read) until the app installs one.
AdNetwork& ads();
void setAds(std::unique_ptr<AdNetwork> network);

} // namespace platform
