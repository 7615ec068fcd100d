#include "engine/engine.h"

#include "engine/colliders.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/renderable.h"
#include "engine/renderer.h"
#include "engine/ui.h"

#include <SDL.h>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {
Engine* gEngine = nullptr;

// Trigger ids pack the object's slot above a 40-bit serial so a contact pair resolves without a search.
constexpr int kSerialBits = 40;
std::uint64_t triggerId(ObjectId id) {
    return (static_cast<std::uint64_t>(id.slot) << kSerialBits) | (id.serial & ((1ULL << kSerialBits) - 1));
}
GameObject* resolveTrigger(const Scene& scene, std::uint64_t packed) {
    GameObject* g = scene.atSlot(static_cast<std::uint32_t>(packed >> kSerialBits));
    constexpr std::uint64_t mask = (1ULL << kSerialBits) - 1;
    return g && (g->id().serial & mask) == (packed & mask) ? g : nullptr;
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
    Time::frame_ = 0;
    Input::reset();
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

Engine::~Engine() {
    scene_.reset();
    renderer_.reset();
    SceneManager::active_.clear();
    SceneManager::pending_.clear();
    gEngine = nullptr;
}

Engine& Engine::get() {
    return *gEngine;
}
bool Engine::exists() {
    return gEngine != nullptr;
}

void Engine::setRenderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = std::move(renderer);
}

bool Engine::frame() {
    if (!started_) {
        started_ = true;
        applySceneLoad(); // a scene asked for before the first frame is built now
    } else {
        double delta = clock_.nextDelta();
        Time::delta_ = delta;
        Time::now_ += delta;
    }
    if (renderer_) {
        scene_->camera().setViewport(renderer_->width(), renderer_->height());
    }
    pumpEvents();
    Input::beginFrame();
    dispatchUiPointer(scene_->camera().viewportWidth(), scene_->camera().viewportHeight());
    dispatchPointerClicks();
    scene_->startPending();
    scene_->runEarlyUpdates();
    scene_->runDueRepeatingCalls();
    scene_->runUpdates();
    dispatchContacts();
    scene_->resumeRoutines(Wake::NextFrame);
    render();
    scene_->resumeRoutines(Wake::EndOfFrame);
    if (endOfFrameHook) {
        endOfFrameHook();
    }
    if (renderer_) {
        renderer_->present();
    }
    scene_->sweep();
    applySceneLoad();
    ++Time::frame_;
    return !quit_;
}

void Engine::pumpEvents() {
    if (config_.headless) {
        return;
    }
    // Mouse coordinates are in window units; the picture may have more pixels (high-DPI screens).
    float density = renderer_ ? renderer_->pixelDensity() : 1.0f;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            PointerEvent p;
            p.type = e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down : PointerEvent::Type::Up;
            p.position = {static_cast<float>(e.button.x) * density, static_cast<float>(e.button.y) * density};
            p.button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            Input::push(p);
            break;
        }
        case SDL_MOUSEMOTION: {
            PointerEvent p;
            p.type = PointerEvent::Type::Move;
            p.position = {static_cast<float>(e.motion.x) * density, static_cast<float>(e.motion.y) * density};
            Input::push(p);
            break;
        }
        default:
            break;
        }
    }
}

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

void Engine::dispatchContacts() {
    const auto& triggers = scene_->triggers();
    circles_.clear();
    for (CircleTrigger* t : triggers) {
        GameObject& g = t->gameObject();
        if (!t->activeAndEnabled()) {
            continue;
        }
        Affine m = t->transform().worldMatrix();
        float scale = std::sqrt(m.a * m.a + m.b * m.b);
        circles_.push_back({triggerId(g.id()), m.tx, m.ty, t->radius * scale});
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
    log::info("scene \"" + name + "\" loaded");
    SceneManager::builders_[name]();
}

} // namespace engine
