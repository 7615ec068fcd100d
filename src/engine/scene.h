#pragma once

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/routine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Renderable;
class UiElement;
class CircleTrigger;
class Collider;
namespace internal {
struct SceneAccess;
std::size_t nextTypeKey();
/// A small number for each type asked about, the same for the whole process.
template <class T> std::size_t typeKey() {
    static const std::size_t key = nextTypeKey();
    return key;
}
} // namespace internal

/// What instantiate() copies: a named builder that sets up a fresh object and its children. Templates live outside
/// the scene; every instance gets the template's name.
struct ObjectTemplate {
    std::string name;
    std::function<void(GameObject&)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

/// The live objects of the process, in one slot map. Loading a scene destroys every object not marked persistent.
/// Its tick phases (creation handlers, repeating calls, updates, routines) are the engine's; see scene_access.h.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene of the running engine; exactly one exists at a time.
    static Scene& current();
    static bool exists();

    GameObject& create(const std::string& name, Transform* parent = nullptr);
    GameObject& instantiate(const ObjectTemplate& objectTemplate, Transform* parent = nullptr);
    /// Marks the object and its descendants; they are removed at the end of the tick.
    void destroy(GameObject& object);

    GameObject* resolve(ObjectId id) const;
    /// The object in a slot, whatever its serial (for packed ids that carry part of the serial).
    GameObject* atSlot(std::uint32_t slot) const { return slot < slots_.size() ? slots_[slot].object.get() : nullptr; }
    GameObject* find(const std::string& name) const;
    GameObject* findWithTag(const std::string& tag) const;
    std::vector<GameObject*> findAllWithTag(const std::string& tag) const;
    std::size_t objectCount() const { return liveObjects_; }

    Camera& camera() { return camera_; }

    /// Removes destroyed objects. Refused inside a tick (objects are removed only between ticks).
    void sweep();
    /// Destroys every non-persistent object at once. Refused inside a tick.
    void unloadNonPersistent();
    /// True while the engine runs a tick's phases.
    bool inTick() const { return inTick_; }
    /// Moves every repeating call and timed routine wait `seconds` later on the game clock (earlier when negative),
    /// so each keeps its distance from now when the engine moves its clock (a replay started at its own tick).
    void shiftSchedule(double seconds);

    const std::vector<CircleTrigger*>& triggers() const { return triggers_; }
    const std::vector<Collider*>& colliders() const { return colliders_; }
    const std::map<int, std::vector<Renderable*>>& renderables() const { return renderables_; }
    /// The UI elements, in creation order; destroyed ones stay listed until compaction (test activeAndEnabled()).
    const std::vector<UiElement*>& uiElements() const { return uiElements_; }

    /// Makes `c` get earlyUpdate() every tick (the map's pointer dispatch).
    void requestEarlyUpdate(Component& c);

    /// Every component of type T (or derived from it) on an object not marked destroyed, whether active or enabled:
    /// by object slot, then in the object's component order (the same for the same sequence of creations). Costs
    /// what it returns: the components are indexed by their exact type as they are added.
    template <class T> std::vector<T*> componentsOfType() const {
        std::vector<Component*> all = ofType(internal::typeKey<T>(), isA<T>);
        std::vector<T*> found;
        found.reserve(all.size());
        for (Component* c : all) {
            // Every candidate is a T, so a plain cast does where the hierarchy allows one.
            if constexpr (requires { static_cast<T*>(c); }) {
                found.push_back(static_cast<T*>(c));
            } else {
                found.push_back(dynamic_cast<T*>(c));
            }
        }
        return found;
    }

private:
    friend class GameObject;
    friend struct internal::SceneAccess;
    struct RepeatingCall {
        Component* owner;
        std::string name;
        std::function<void()> fn;
        double due;
        double period;
        std::uint64_t order;
        bool cancelled = false;
    };
    // Tick phases, run by the engine through SceneAccess in this order.
    void startPending();    // creation handlers of components made before this tick
    void runEarlyUpdates(); // pointer dispatch of components that asked for it
    void runDueRepeatingCalls();
    void runUpdates();
    void resumeRoutines(Wake phase); // NextFrame also resumes timed waits that are due
    // What components and routines register.
    void addRepeatingCall(RepeatingCall call);
    void cancelRepeatingCalls(Component* owner, const std::string* name);
    bool hasRepeatingCall(const Component* owner, const std::string& name) const;
    void scheduleRoutine(std::coroutine_handle<Routine::promise_type> h, Wake wake, double at);

    struct Slot {
        std::unique_ptr<GameObject> object;
        std::uint64_t serial = 0;
    };
    struct Waiting {
        std::coroutine_handle<Routine::promise_type> handle;
        std::weak_ptr<RoutineOwner> owner;
        double at;
    };

    /// The components of one exact dynamic type, in creation order; destroyed ones stay until compaction.
    struct TypeBucket {
        std::vector<Component*> members;
    };
    /// Which buckets hold components of one asked-for type. A bucket's type never changes, so it is tested once, on
    /// one of its members; one that was empty when asked is tested again once it has members.
    struct TypeQuery {
        std::vector<std::uint32_t> matches;
        std::vector<std::uint32_t> unsure; // empty when asked
        std::size_t known = 0;             // buckets [0, known) are in matches, in unsure or of another type
    };
    template <class T> static bool isA(const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }
    std::vector<Component*> ofType(std::size_t key, bool (*isOfType)(const Component*)) const;

    void registerComponent(Component* c);
    void markDestroyed(GameObject& object);
    void free(GameObject& object);
    void resumeList(std::vector<Waiting>& list);
    void buryGraveyard();

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::size_t liveObjects_ = 0;
    std::vector<Component*> components_; // creation order, started
    std::vector<Component*> pending_;    // made since the last frame start
    std::vector<Component*> early_;
    std::vector<GameObject*> doomed_;
    std::vector<std::unique_ptr<GameObject>> graveyard_; // swept, still listed until the next compaction
    std::size_t graveyardComponents_ = 0;
    std::vector<CircleTrigger*> triggers_;
    std::vector<Collider*> colliders_;
    std::map<int, std::vector<Renderable*>> renderables_;
    std::vector<UiElement*> uiElements_;
    std::vector<TypeBucket> buckets_;
    std::unordered_map<std::type_index, std::uint32_t> bucketOf_;
    mutable std::vector<TypeQuery> queries_; // by typeKey; filled as types are asked for
    std::vector<RepeatingCall> calls_;
    std::uint64_t nextCallOrder_ = 0;
    std::uint64_t nextComponentOrder_ = 0;
    std::vector<Waiting> nextFrame_;
    std::vector<Waiting> endOfFrame_;
    std::vector<Waiting> timed_;
    Camera camera_;
    bool inTick_ = false;
};

/// Shorthands on the current scene.
inline GameObject& instantiate(const ObjectTemplate& t, Transform* parent = nullptr) {
    return Scene::current().instantiate(t, parent);
}
inline void destroy(GameObject& object) {
    Scene::current().destroy(object);
}
inline GameObject* findWithTag(const std::string& tag) {
    return Scene::current().findWithTag(tag);
}

} // namespace engine
