#include "engine/engine.h"

#include "engine/audio.h"
#include "engine/check.h"
#include "engine/colliders.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/notice.h"
#include "engine/random.h"
#include "engine/renderable.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/scene_access.h"
#include "engine/ui.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace engine {

namespace {
Engine* gEngine = nullptr;

// Trigger ids pack the object's serial above its slot: the broad phase reports new contacts sorted by id, so
// contacts of one tick reach the objects in their creation order, whatever slots earlier scenes or objects that take
// no part in the rules (effects drawn only in a window) left free. The slot resolves a pair without a search.
constexpr int kSlotBits = 24;
constexpr std::uint64_t kSlotMask = (1ULL << kSlotBits) - 1;
std::uint64_t triggerId(ObjectId id) {
    return (id.serial << kSlotBits) | (static_cast<std::uint64_t>(id.slot) & kSlotMask);
}
GameObject* resolveTrigger(const Scene& scene, std::uint64_t packed) {
    GameObject* g = scene.atSlot(static_cast<std::uint32_t>(packed & kSlotMask));
    constexpr std::uint64_t serialMask = (1ULL << (64 - kSlotBits)) - 1;
    return g && (g->id().serial & serialMask) == (packed >> kSlotBits) ? g : nullptr;
}
} // namespace

void SceneManager::registerScene(const std::string& name, Builder builder) {
    builders_[name] = std::move(builder);
}
bool SceneManager::has(const std::string& name) {
    return builders_.contains(name);
}
void SceneManager::loadScene(const std::string& name) {
    if (!has(name)) {
        log::error("no scene named \"" + name + "\"");
        return;
    }
    pending_ = name;
}
const std::string& SceneManager::activeScene() {
    return active_;
}
const std::string& SceneManager::pendingScene() {
    return pending_;
}
std::string SceneManager::takePending() {
    std::string name;
    name.swap(pending_);
    return name;
}
void SceneManager::clearRegistry() {
    builders_.clear();
    active_.clear();
    pending_.clear();
}

Engine::Engine(EngineConfig config) : config_(std::move(config)), clock_(config_.fixedDt) {
    if (gEngine) {
        throw std::logic_error("only one Engine may exist at a time");
    }
    gEngine = this;
    Time::now_ = 0;
    Time::delta_ = 0;
    Time::tick_ = 0;
    Time::frame_ = 0;
    Time::unscaledNow_ = 0;
    Time::unscaledDelta_ = 0;
    Time::scale_ = 1;
    Input::reset();
    Audio::setMusicPaused(false); // a new engine starts focused
    scene_ = std::make_unique<Scene>();
    if (config_.render && config_.headless) {
        std::string error;
        renderer_ = Renderer::createHeadless(config_.width, config_.height, error);
        if (!renderer_) {
            log::error("headless renderer failed: " + error);
        }
    }
    scene_->camera().setViewport(config_.width, config_.height);
}

// gEngine is cleared last, so exists() still holds while scene and renderer are torn down.
// Builders stay registered for a later engine.
Engine::~Engine() {
    scene_.reset();
    renderer_.reset();
    SceneManager::active_.clear();
    SceneManager::pending_.clear();
    gEngine = nullptr;
}

Engine& Engine::get() {
    ENGINE_CHECK(gEngine, "Engine::get() with no engine");
    return *gEngine;
}
bool Engine::exists() {
    return gEngine != nullptr;
}

void Engine::setRenderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = std::move(renderer);
}

// Keys count up from 1 and are not reused, so an old key cannot remove a newer service.
std::uint64_t Engine::addFrameService(std::function<void()> service) {
    const std::uint64_t key = nextFrameService_++;
    frameServices_.emplace(key, std::move(service));
    return key;
}

void Engine::removeFrameService(std::uint64_t key) {
    frameServices_.erase(key);
}

void Engine::setFocused(bool focused) {
    if (focused == focused_) {
        return;
    }
    focused_ = focused;
    Audio::setMusicPaused(!focused); // the music holds with the game
    log::info(focused ? "window focused: the game goes on" : "window lost focus: the game pauses");
}

double Engine::effectiveTimeScale() const {
    return focused_ && !ticksHeld() ? Time::timeScale() : 0.0;
}

std::uint64_t Engine::holdClock() {
    const std::uint64_t key = nextClockHold_++;
    clockHolds_.push_back(key);
    return key;
}

void Engine::releaseClock(std::uint64_t key) {
    std::erase(clockHolds_, key);
}

namespace {
// Each half of a scene change, as a share of the whole fade; the cover eases in and out.
constexpr double kFadeHalf = 0.5;
// A stalled frame (the load itself, a busy machine) moves the fade on by at most this much, so the new scene is
// never uncovered in one jump.
constexpr double kFadeMaxStep = 1.0 / 30.0;
const Color kCoverColor{0.03f, 0.05f, 0.09f, 1};
float ease(double t) {
    const double c = std::clamp(t, 0.0, 1.0);
    return static_cast<float>(c * c * (3 - 2 * c));
}
} // namespace

float Engine::sceneCover() const {
    const double half = config_.sceneFadeSeconds * kFadeHalf;
    switch (fade_.phase) {
    case Fade::Phase::Out:
        return ease(fade_.seconds / half);
    case Fade::Phase::Covered:
        return 1;
    case Fade::Phase::In:
        return 1 - ease(fade_.seconds / half);
    case Fade::Phase::None:
        break;
    }
    return 0;
}

void Engine::beginFadeOut() {
    fade_ = {Fade::Phase::Out, 0};
}

void Engine::advanceFade(double realSeconds) {
    if (fade_.phase == Fade::Phase::None) {
        return;
    }
    if (fade_.phase == Fade::Phase::Covered) {
        // The last frame showed the full cover: the load's stall, however long, shows no change.
        applySceneLoad();
        fade_ = {Fade::Phase::In, 0};
        return;
    }
    fade_.seconds += std::min(realSeconds, kFadeMaxStep);
    if (fade_.seconds < config_.sceneFadeSeconds * kFadeHalf) {
        return;
    }
    fade_ = fade_.phase == Fade::Phase::Out ? Fade{Fade::Phase::Covered, 0} : Fade{};
}

void Engine::afterTickLoad() {
    if (SceneManager::pending_.empty() || fadingOut()) {
        return;
    }
    if (loadGate) {
        std::string next = loadGate(SceneManager::pending_);
        if (next.empty() || !SceneManager::has(next)) {
            log::info("the load of scene \"" + SceneManager::pending_ + "\" was withdrawn");
            SceneManager::pending_.clear();
            return;
        }
        SceneManager::pending_ = std::move(next);
    }
    if (config_.sceneFadeSeconds > 0 && renderer_) {
        beginFadeOut();
    } else {
        applySceneLoad();
    }
}

bool Engine::frame() {
    double real = clock_.nextDelta() + stall_;
    stall_ = 0;
    Time::unscaledDelta_ = real;
    Time::unscaledNow_ += real;
    if (!started_) {
        started_ = true;
        applySceneLoad(); // a scene asked for before the first frame is built now; its first picture is no change
        accumulator_ += real * effectiveTimeScale();
        accumulator_ = std::max(accumulator_, kTickSeconds); // the first picture shows a started scene
    } else {
        advanceFade(real);
        accumulator_ += real * effectiveTimeScale();
    }
    pumpEvents();
    if (renderer_) {
        scene_->camera().setViewport(renderer_->width(), renderer_->height());
    }
    if (fadingOut()) {
        // The old scene is on its way out: what the player does now is meant for no one.
        Input::framePointers_.clear();
        Input::frameKeys_.clear();
    }
    dispatchUiPointer(Input::beginFrame(), scene_->camera().viewportWidth(), scene_->camera().viewportHeight());
    Input::endFrame(Time::tick_);
    if (!frameServices_.empty()) {
        auto services = frameServices_; // a service may add or remove services
        for (auto& [key, service] : services) {
            if (frameServices_.contains(key)) {
                service();
            }
        }
    }

    // A hair of slack so that a step of exactly one tick, summed in floating point, still counts as one.
    constexpr double kSlack = 1e-9;
    int ran = 0;
    if (clockHeld()) {
        afterTickLoad(); // a load asked for while no tick can run (a control pressed during a hold) still goes
    }
    while (accumulator_ + kSlack >= kTickSeconds && ran < kMaxTicksPerFrame && !quit_ && !ticksHeld()) {
        if (config_.maxTicks && Time::tick_ >= config_.maxTicks) {
            break;
        }
        accumulator_ -= kTickSeconds;
        runTick();
        ++ran;
    }
    // Ticks that were due when a hold began wait for its end: after it they fall among the displayed frames as
    // they would have without it.
    if (!ticksHeld() && accumulator_ + kSlack >= kTickSeconds) {
        if (ran == kMaxTicksPerFrame && !backlogLogged_) {
            backlogLogged_ = true;
            log::info("the simulation fell behind; the backlog is dropped and the game slows down");
        }
        accumulator_ = std::fmod(accumulator_, kTickSeconds);
    }

    render();
    internal::SceneAccess::resumeRoutines(*scene_, Wake::EndOfFrame);
    if (endOfFrameHook) {
        endOfFrameHook();
    }
    if (renderer_) {
        renderer_->present();
    }
    ++Time::frame_;
    bool ticksDone = config_.maxTicks && Time::tick_ >= config_.maxTicks;
    return !quit_ && !ticksDone;
}

void Engine::runTick() {
    using internal::SceneAccess;
    Time::now_ = static_cast<double>(Time::tick_) * kTickSeconds;
    Time::delta_ = kTickSeconds;
    Input::beginTick(Time::tick_);
    Scene& scene = *scene_;
    SceneAccess::beginTick(scene);
    dispatchPointerClicks();
    SceneAccess::startPending(scene);
    SceneAccess::runEarlyUpdates(scene);
    SceneAccess::runDueRepeatingCalls(scene);
    SceneAccess::runUpdates(scene);
    dispatchContacts();
    SceneAccess::resumeRoutines(scene, Wake::NextFrame);
    SceneAccess::endTick(scene);
    scene.sweep();
    ++Time::tick_;
    afterTickLoad();
}

void Engine::pumpEvents() {
    if (config_.headless) {
        return;
    }
    // Mouse coordinates are in window units; the picture may have more pixels (high-DPI screens).
    float density = renderer_ ? renderer_->pixelDensity() : 1.0f;
    // Touches and mouse must end in the same picture pixels: a touch at x = 0.5 on a 1280 pixel
    // wide picture is 640, a mouse at 100 with density 2 is 200.
    float pixelsWide = renderer_ ? static_cast<float>(renderer_->width()) : 0.0f;
    float pixelsHigh = renderer_ ? static_cast<float>(renderer_->height()) : 0.0f;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                setFocused(false);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                setFocused(true);
                break;
            default:
                break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            setFocused(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setFocused(true);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) {
                break; // the finger events below carry touches; one pointer, never two
            }
            PointerEvent p;
            p.type = e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down : PointerEvent::Type::Up;
            p.position = {static_cast<float>(e.button.x) * density, static_cast<float>(e.button.y) * density};
            p.button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            Input::push(p);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            PointerEvent p;
            p.type = PointerEvent::Type::Move;
            p.position = {static_cast<float>(e.motion.x) * density, static_cast<float>(e.motion.y) * density};
            Input::push(p);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) {
                break; // a mouse seen as a touch (some platforms do that): the mouse events carry it
            }
            // The first finger down is the pointer until it lifts; other fingers are ignored.
            if (e.type == SDL_FINGERDOWN && !touching_) {
                touching_ = true;
                activeFinger_ = e.tfinger.fingerId;
            } else if (!touching_ || e.tfinger.fingerId != activeFinger_) {
                break;
            }
            PointerEvent p;
            p.type = e.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                     : e.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                              : PointerEvent::Type::Move;
            p.position = {e.tfinger.x * pixelsWide, e.tfinger.y * pixelsHigh}; // SDL gives 0..1 of the window
            Input::push(p);
            // Cleared after the Up is pushed. A second finger still resting on the screen does not
            // take over; a new press does.
            if (e.type == SDL_FINGERUP) {
                touching_ = false;
            }
            break;
        }
        case SDL_KEYDOWN: {
            // Without this, a held F11 would keep switching the window back and forth.
            if (e.key.repeat) {
                break;
            }
            switch (e.key.keysym.sym) {
            case SDLK_F11:
                toggleFullscreen();
                break;
            case SDLK_ESCAPE:
                Input::push(KeyEvent{KeyEvent::Key::Escape});
                break;
            case SDLK_p:
                Input::push(KeyEvent{KeyEvent::Key::P});
                break;
            case SDLK_TAB:
                Input::push(KeyEvent{KeyEvent::Key::Tab});
                break;
            default:
                break;
            }
            break;
        }
        default:
            break;
        }
    }
}

// SDL_WINDOW_FULLSCREEN_DESKTOP includes the plain fullscreen bit, so the mask test is true in
// either fullscreen mode; 0 asks for a window again.
void Engine::toggleFullscreen() {
    SDL_Window* window = renderer_ ? renderer_->window() : nullptr;
    if (!window) {
        return;
    }
    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        log::error(std::string("fullscreen could not be toggled: ") + SDL_GetError());
    }
}

// A click needs a Down and an Up of button 0 on the same object. pressedCollider_ is a member
// because the two can fall in different ticks, and holds an id so that an object destroyed in
// between leaves no dangling pointer.
void Engine::dispatchPointerClicks() {
    for (const PointerEvent& e : Input::events()) {
        if (e.overUi || e.button != 0 || e.type == PointerEvent::Type::Move) {
            continue;
        }
        auto hit = raycast(scene_->camera().screenPointToRay(e.position));
        if (e.type == PointerEvent::Type::Down) {
            pressedCollider_ = hit ? hit->object->id() : ObjectId{};
            continue;
        }
        if (hit && hit->object->id() == pressedCollider_) {
            for (auto& c : hit->object->components()) {
                c->onPointerClick();
            }
        }
        pressedCollider_ = {};
    }
}

// A disabled trigger drops out of the list and its pairs are forgotten, so onTriggerEnter() is
// called again if it overlaps once enabled.
void Engine::dispatchContacts() {
    const auto& triggers = scene_->triggers();
    circles_.clear();
    for (CircleTrigger* t : triggers) {
        GameObject& g = t->gameObject();
        if (!t->activeAndEnabled()) {
            continue;
        }
        Affine m = t->transform().worldMatrix();
        // The scale of a matrix made of rotation and uniform scaling: a = 3 and b = 4 give 5, so a
        // radius of 2 becomes 10.
        float scale = std::sqrt(m.a * m.a + m.b * m.b);
        circles_.push_back({triggerId(g.id()), m.tx, m.ty, t->radius * scale, t->group});
    }
    const auto& entered = contacts_.update(circles_);
    for (const ContactPair& pair : entered) {
        GameObject* a = resolveTrigger(*scene_, pair.a);
        GameObject* b = resolveTrigger(*scene_, pair.b);
        // An object destroyed earlier in this frame (a projectile that landed or was already shot down) takes part
        // in no further contact, so one unit is never counted twice.
        if (!a || !b || a->isDestroyed() || b->isDestroyed()) {
            continue;
        }
        // The destroyed check is made once per pair, so b's components are told even when a
        // handler of a has just destroyed one of them.
        for (auto& c : a->components()) {
            c->onTriggerEnter(*b);
        }
        for (auto& c : b->components()) {
            c->onTriggerEnter(*a);
        }
    }
}

void Engine::render() {
    if (!renderer_) {
        return;
    }
    renderer_->beginFrame(clearColor);
    for (auto& [layer, list] : scene_->renderables()) {
        for (Renderable* r : list) {
            if (r->activeAndEnabled()) {
                r->render(*renderer_, scene_->camera());
            }
        }
    }
    if (const float cover = sceneCover(); cover > 0) {
        const Vec2 size{static_cast<float>(renderer_->width()), static_cast<float>(renderer_->height())};
        renderer_->drawRect({0, 0}, size, nullptr, {kCoverColor.r, kCoverColor.g, kCoverColor.b, cover});
    }
    notice::draw(*renderer_); // over the scene, so no scene can hide it
    renderer_->endFrame();
}

bool Engine::capture(const std::string& path) {
    if (!renderer_) {
        log::error("no picture to capture: rendering is off");
        return false;
    }
    std::string error;
    if (!renderer_->capturePng(path, error)) {
        log::error("screen capture to " + path + " failed: " + error);
        return false;
    }
    return true;
}

void Engine::applySceneLoad() {
    if (SceneManager::pending_.empty()) {
        return;
    }
    std::string name = SceneManager::pending_;
    SceneManager::pending_.clear();
    scene_->unloadNonPersistent();
    contacts_.clear();
    SceneManager::active_ = name;
    // Every load starts its own random stream, so a battle's draws depend on the seed and nothing before it.
    sceneStream_ = sceneLoads_;
    if (nextLoad_) {
        const LoadStart start = *nextLoad_;
        nextLoad_.reset();
        if (start.tick) {
            const double shift = (static_cast<double>(*start.tick) - static_cast<double>(Time::tick_)) * kTickSeconds;
            scene_->shiftSchedule(shift);
            Time::tick_ = *start.tick;
            Time::now_ = static_cast<double>(Time::tick_) * kTickSeconds;
            log::info("the game clock moves to tick " + std::to_string(Time::tick_));
        }
        if (start.seed) {
            Random::seed(*start.seed);
        }
        if (start.stream) {
            sceneStream_ = *start.stream;
        }
    }
    Random::beginStream(sceneStream_);
    log::info("scene \"" + name + "\" loaded (random stream " + std::to_string(sceneStream_) + " of seed " +
              std::to_string(Random::runSeed()) + ")");
    ++sceneLoads_;
    SceneManager::builders_[name]();
    Resources::trimUnused(); // pictures only the old scene used
}

} // namespace engine
