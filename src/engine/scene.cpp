/*
 * Owns the game objects of the one scene that may exist and drives their components: waking, early
 * updates, updates, repeating calls and routines. Objects live in reusable slots addressed by slot
 * and serial, so a handle to a freed object resolves to null. A new component is listed by type at
 * once but waits in pending_ until startPending wakes it. Destruction takes three stages:
 * markDestroyed flags an object and its children, sweep runs the callbacks and frees the slots,
 * and buryGraveyard removes the leftover pointers from the lists before the memory goes. Sweeping
 * and unloading are refused while inTick_ is set.
 */
#include "engine/scene.h"

#include "engine/check.h"
#include "engine/colliders.h"
#include "engine/log.h"
#include "engine/renderable.h"
#include "engine/time.h"
#include "engine/ui.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <typeinfo>

namespace engine {

namespace {
Scene* gCurrent = nullptr;
std::uint64_t gNextSerial = 1; // never reused in the process, so stale handles stay stale across scenes
// Slack in seconds for comparing due times, so rounding does not delay something by a tick: a call
// due at 0.3 fires when the clock reads 0.2999999, because 0.2999999 + 0.000001 is past 0.3.
constexpr double kTimeEpsilon = 1e-6;
constexpr int kMaxCatchUpCalls = 16; // a call with a period below one tick fires at most this often in one tick
} // namespace

std::size_t internal::nextTypeKey() {
    // Keys count up from 0, so they can index a vector directly, as ofType does with its key.
    static std::atomic<std::size_t> next{0};
    return next++;
}

GameObject* resolveObject(ObjectId id) {
    return gCurrent ? gCurrent->resolve(id) : nullptr;
}

Scene::Scene() {
    if (gCurrent) {
        // Thrown before gCurrent changes; the destructor does not run for a failed construction,
        // so the existing scene stays current.
        throw std::logic_error("only one Scene may exist at a time");
    }
    gCurrent = this;
}

Scene::~Scene() {
    // Routines go first, while every object still exists, because destroying a coroutine runs the
    // destructors of its locals, which may refer to components. This path does not go through
    // free(), so it makes no onDestroy calls.
    for (auto& slot : slots_) {
        if (slot.object) {
            for (auto& c : slot.object->components_) {
                if (c->routines_) {
                    c->routines_->destroyAll();
                }
            }
        }
    }
    // These lists hold handles of coroutines destroyed above; they are dropped without being
    // resumed.
    nextFrame_.clear();
    endOfFrame_.clear();
    timed_.clear();
    calls_.clear();
    // Children first is not needed: objects own no one; clear the hierarchy links so destructors stay local.
    for (auto& slot : slots_) {
        if (slot.object) {
            slot.object->transform_.children_.clear();
            slot.object->transform_.parent_ = nullptr;
        }
    }
    graveyard_.clear();
    // The cached bucket numbers must go with the buckets, or a lookup from a destructor would
    // index buckets that no longer exist.
    queries_.clear();
    buckets_.clear(); // no lookup by type sees an object that is going
    slots_.clear();
    // Reset last, so destructors run by the clears above can still reach the scene through
    // current().
    gCurrent = nullptr;
}

Scene& Scene::current() {
    ENGINE_CHECK(gCurrent, "Scene::current() with no scene");
    return *gCurrent;
}

bool Scene::exists() {
    return gCurrent != nullptr;
}

GameObject& Scene::create(const std::string& name, Transform* parent) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.object.reset(new GameObject());
    // A reused slot gets a fresh serial. If slot 3 held serial 7 and is refilled with serial 8, an
    // old handle {3, 7} no longer matches and resolves to null.
    slot.serial = gNextSerial++;
    GameObject& object = *slot.object;
    object.id_ = {index, slot.serial};
    object.name = name;
    ++liveObjects_;
    if (parent) {
        object.transform_.setParent(parent, false);
    }
    return object;
}

GameObject& Scene::instantiate(const ObjectTemplate& objectTemplate, Transform* parent) {
    // Created without a parent and attached only after build has run, so build sees the object as
    // a root.
    GameObject& object = create(objectTemplate.name, nullptr);
    if (objectTemplate.build) {
        objectTemplate.build(object);
    }
    if (parent) {
        object.transform_.setParent(parent, false);
    }
    return object;
}

GameObject* Scene::resolve(ObjectId id) const {
    if (!id || id.slot >= slots_.size()) {
        return nullptr;
    }
    const Slot& slot = slots_[id.slot];
    // An object marked destroyed still resolves until sweep empties its slot; callers that care
    // must check isDestroyed().
    return slot.serial == id.serial ? slot.object.get() : nullptr;
}

// Returns the first match in slot order, which is not creation order once slots are reused.
// Inactive objects are found too, unlike in the tag searches below.
GameObject* Scene::find(const std::string& name) const {
    for (const Slot& slot : slots_) {
        if (slot.object && !slot.object->destroyed_ && slot.object->name == name) {
            return slot.object.get();
        }
    }
    return nullptr;
}

GameObject* Scene::findWithTag(const std::string& tag) const {
    for (const Slot& slot : slots_) {
        if (slot.object && !slot.object->destroyed_ && slot.object->tag == tag && slot.object->activeInHierarchy()) {
            return slot.object.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> found;
    for (const Slot& slot : slots_) {
        if (slot.object && !slot.object->destroyed_ && slot.object->tag == tag && slot.object->activeInHierarchy()) {
            found.push_back(slot.object.get());
        }
    }
    return found;
}

void Scene::destroy(GameObject& object) {
    markDestroyed(object);
}

void Scene::markDestroyed(GameObject& object) {
    // Lets each object enter doomed_ only once, which sweep relies on when it moves the object out
    // of its slot. Children of an object already marked were marked along with it.
    if (object.destroyed_) {
        return;
    }
    object.destroyed_ = true;
    doomed_.push_back(&object);
    for (Transform* child : object.transform_.children_) {
        markDestroyed(child->gameObject());
    }
}

// Needs a fully constructed component: typeid and the dynamic casts below would see only the base
// class if this ran from a base constructor.
void Scene::registerComponent(Component* c) {
    c->order_ = nextComponentOrder_++;
    pending_.push_back(c);
    auto [bucket, made] =
        bucketOf_.try_emplace(std::type_index(typeid(*c)), static_cast<std::uint32_t>(buckets_.size()));
    if (made) {
        buckets_.emplace_back();
    }
    buckets_[bucket->second].members.push_back(c);
    if (auto* r = dynamic_cast<Renderable*>(c)) {
        renderables_[r->sortingLayer()].push_back(r);
        if (auto* ui = dynamic_cast<UiElement*>(r)) {
            uiElements_.push_back(ui);
        }
    }
    if (auto* t = dynamic_cast<CircleTrigger*>(c)) {
        triggers_.push_back(t);
    }
    if (auto* col = dynamic_cast<Collider*>(c)) {
        colliders_.push_back(col);
    }
}

// Finds live components of a type, derived types included, without testing each one. All members
// of a bucket share one exact class, so testing one member settles the whole bucket, and the
// answer is remembered per key in queries_.
std::vector<Component*> Scene::ofType(std::size_t key, bool (*isOfType)(const Component*)) const {
    if (key >= queries_.size()) {
        queries_.resize(key + 1);
    }
    TypeQuery& query = queries_[key];
    auto test = [&](std::uint32_t b) {
        const std::vector<Component*>& members = buckets_[b].members;
        // With no member to test, the bucket stays undecided and is tried again on the next
        // lookup. This happens when a type's components were all buried before this query first
        // saw the bucket.
        if (members.empty()) {
            return false;
        }
        if (isOfType(members.front())) {
            query.matches.push_back(b);
        }
        return true;
    };
    std::erase_if(query.unsure, test);
    // known counts the buckets already examined, so a later lookup looks only at types registered
    // since.
    for (; query.known < buckets_.size(); ++query.known) {
        if (!test(static_cast<std::uint32_t>(query.known))) {
            query.unsure.push_back(static_cast<std::uint32_t>(query.known));
        }
    }
    std::vector<Component*> found;
    for (std::uint32_t b : query.matches) {
        for (Component* c : buckets_[b].members) {
            if (!c->object_->destroyed_) {
                found.push_back(c);
            }
        }
    }
    // Freed slots are reused, so creation order is not slot order: sort into the order of a pass over the slots.
    auto before = [](const Component* a, const Component* b) {
        const std::uint32_t slotA = a->object_->id_.slot;
        const std::uint32_t slotB = b->object_->id_.slot;
        return slotA != slotB ? slotA < slotB : a->order_ < b->order_;
    };
    // Example: A is created in slot 5, then B in the reused slot 2. The bucket holds A, B, but the
    // result must be B, A. Components of one object keep their registration order.
    if (!std::is_sorted(found.begin(), found.end(), before)) {
        std::sort(found.begin(), found.end(), before);
    }
    return found;
}

void Scene::requestEarlyUpdate(Component& c) {
    // Keeps entries unique, so a component asking twice still gets one earlyUpdate per pass.
    if (std::find(early_.begin(), early_.end(), &c) == early_.end()) {
        early_.push_back(&c);
    }
}

void Scene::startPending() {
    if (pending_.empty()) {
        return;
    }
    std::vector<Component*> starting;
    // Swapped out because awake() may create components; those join the emptied pending_ and start
    // at the next call instead of disturbing this loop.
    starting.swap(pending_);
    for (Component* c : starting) {
        if (c->gameObject().isDestroyed()) {
            continue;
        }
        if (!c->gameObject().activeInHierarchy()) {
            pending_.push_back(c); // waits until its object becomes active
            continue;
        }
        if (c->receivesUpdates_) {
            components_.push_back(c);
        }
        if (!c->awoken_) {
            c->awoken_ = true;
            c->awake();
        }
    }
}

void Scene::runEarlyUpdates() {
    // Goes by index and rereads the size, since earlyUpdate may append to the list through
    // requestEarlyUpdate.
    for (std::size_t i = 0; i < early_.size(); ++i) {
        Component* c = early_[i];
        if (c->awoken_ && c->activeAndEnabled()) {
            c->earlyUpdate();
        }
    }
}

void Scene::addRepeatingCall(RepeatingCall call) {
    call.order = nextCallOrder_++;
    calls_.push_back(std::move(call));
}

// Only marks the calls, because runDueRepeatingCalls may be firing and holds indices into the
// list; it or sweep erases them later. A null name cancels all calls of the owner.
void Scene::cancelRepeatingCalls(Component* owner, const std::string* name) {
    for (auto& call : calls_) {
        if (call.owner == owner && (!name || call.name == *name)) {
            call.cancelled = true;
        }
    }
}

bool Scene::hasRepeatingCall(const Component* owner, const std::string& name) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const RepeatingCall& c) { return c.owner == owner && c.name == name && !c.cancelled; });
}

// Moves everything that waits for a clock time: with a shift of 3, a call due at 12 becomes due at
// 15. Routines waiting for a frame have no time to move.
void Scene::shiftSchedule(double seconds) {
    for (RepeatingCall& call : calls_) {
        call.due += seconds;
    }
    for (Waiting& wait : timed_) {
        wait.at += seconds;
    }
}

void Scene::runDueRepeatingCalls() {
    double now = Time::timePrecise() + kTimeEpsilon;
    std::vector<std::size_t> due;
    // Each round fires a due call once, so short periods catch up in time order with other calls.
    // A period of 0.01 in a tick of 0.05 takes about five rounds; what exceeds the limit stays due
    // for the next tick.
    for (int round = 0; round < kMaxCatchUpCalls; ++round) {
        // Due calls in due order. Calls are only appended or marked cancelled while firing, so indices hold; a call
        // added while firing waits for the next tick.
        due.clear();
        for (std::size_t i = 0; i < calls_.size(); ++i) {
            if (!calls_[i].cancelled && calls_[i].due <= now) {
                due.push_back(i);
            }
        }
        if (due.empty()) {
            break;
        }
        std::sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
            return calls_[a].due != calls_[b].due ? calls_[a].due < calls_[b].due : calls_[a].order < calls_[b].order;
        });
        for (std::size_t i : due) {
            RepeatingCall& call = calls_[i];
            if (call.cancelled) {
                continue; // cancelled by a call that fired before it
            }
            // Advanced before firing, as the reference may dangle afterwards, and also for a
            // disabled owner, so missed calls do not pile up until it is enabled. Without a
            // positive period the next due time lies a billion seconds off.
            call.due += call.period > 0 ? call.period : 1e9;
            if (call.owner->enabled && !call.owner->gameObject().isDestroyed()) {
                auto fn = call.fn; // firing may append calls and so move the list under it
                fn();
            }
        }
    }
    std::erase_if(calls_, [](const RepeatingCall& c) { return c.cancelled; });
}

void Scene::runUpdates() {
    // The list only grows at tick start, so indices stay valid while updates spawn and destroy objects.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c->activeAndEnabled()) {
            if (!c->awoken_) {
                c->awoken_ = true;
                c->awake();
            }
            c->update();
        }
    }
}

void Scene::scheduleRoutine(std::coroutine_handle<Routine::promise_type> h, Wake wake, double at) {
    // Keeps the owner as a weak pointer, so a wait does not keep it alive and its handle is not
    // resumed once the owner is gone.
    Waiting w{h, h.promise().owner, at};
    switch (wake) {
    case Wake::NextFrame:
        nextFrame_.push_back(w);
        break;
    case Wake::EndOfFrame:
        endOfFrame_.push_back(w);
        break;
    case Wake::Time:
        timed_.push_back(w);
        break;
    }
}

void Scene::resumeList(std::vector<Waiting>& list) {
    std::vector<Waiting> now;
    // A resumed routine that waits for the same phase again joins the emptied list and so waits
    // for the next pass; otherwise it would be resumed again in this one.
    now.swap(list);
    for (Waiting& w : now) {
        if (auto owner = w.owner.lock()) {
            owner->resume(w.handle);
        }
    }
}

void Scene::resumeRoutines(Wake phase) {
    if (phase == Wake::EndOfFrame) {
        resumeList(endOfFrame_);
        return;
    }
    double now = Time::timePrecise() + kTimeEpsilon;
    std::vector<Waiting> due;
    // Due waits are taken out before any routine resumes, so a routine that starts a zero-second
    // wait now continues at the next call, not in this one.
    std::erase_if(timed_, [&](const Waiting& w) {
        if (w.at <= now) {
            due.push_back(w);
            return true;
        }
        return false;
    });
    resumeList(nextFrame_);
    for (Waiting& w : due) {
        if (auto owner = w.owner.lock()) {
            owner->resume(w.handle);
        }
    }
}

void Scene::free(GameObject& object) {
    // All onDestroy callbacks run before anything is cancelled, so calls or routines they start on
    // this object are ended below as well.
    for (auto& c : object.components_) {
        c->onDestroy();
    }
    for (auto& c : object.components_) {
        cancelRepeatingCalls(c.get(), nullptr);
        if (c->routines_) {
            c->routines_->destroyAll();
        }
    }
}

void Scene::sweep() {
    if (inTick_) {
        ENGINE_CHECK(!inTick_, "Scene::sweep() inside a tick");
        log::error("a sweep inside a tick was refused; destroyed objects go at the end of the tick");
        return;
    }
    if (!doomed_.empty()) {
        std::vector<GameObject*> doomed;
        // Objects destroyed by an onDestroy callback land in the emptied doomed_ and go at the
        // next sweep.
        doomed.swap(doomed_);
        for (GameObject* object : doomed) {
            free(*object);
        }
        // Links are cut only after every callback has run, so onDestroy still sees the hierarchy
        // and can resolve the other doomed objects.
        for (GameObject* object : doomed) {
            object->transform_.detach();
            object->transform_.children_.clear();
        }
        // The slot is free at once, so handles resolve to null; the memory waits in the graveyard until the
        // component lists are compacted, which every pass already skips destroyed entries of.
        for (GameObject* object : doomed) {
            std::uint32_t index = object->id_.slot;
            graveyardComponents_ += object->components_.size();
            graveyard_.push_back(std::move(slots_[index].object));
            slots_[index].serial = 0;
            freeSlots_.push_back(index);
            --liveObjects_;
        }
        std::erase_if(calls_, [](const RepeatingCall& c) { return c.cancelled; });
    }
    // Estimates the cost of compaction. With 1000 listed entries, burying starts at 125 dead
    // components, since 125 × 8 reaches 1000.
    std::size_t listed = components_.size() + triggers_.size() + colliders_.size() + pending_.size();
    for (auto& [layer, list] : renderables_) {
        listed += list.size();
    }
    // Compacting costs a pass over every list, so it waits until the dead are a fair share of them.
    if (graveyardComponents_ > 0 && graveyardComponents_ * 8 >= listed) {
        buryGraveyard();
    }
}

void Scene::buryGraveyard() {
    // The lists are filtered by pointer against a sorted list of the dead, so compaction does not touch every
    // live object's memory (thousands of projectiles) just to learn that it is still alive.
    std::vector<const Component*> dead;
    dead.reserve(graveyardComponents_);
    for (auto& object : graveyard_) {
        for (auto& c : object->components_) {
            dead.push_back(c.get());
        }
    }
    std::sort(dead.begin(), dead.end());
    auto isDead = [&dead](const Component* c) { return std::binary_search(dead.begin(), dead.end(), c); };
    std::erase_if(components_, isDead);
    std::erase_if(pending_, isDead);
    std::erase_if(early_, isDead);
    std::erase_if(triggers_, [&](CircleTrigger* t) { return isDead(t); });
    std::erase_if(colliders_, [&](Collider* t) { return isDead(t); });
    for (auto& [layer, list] : renderables_) {
        std::erase_if(list, [&](Renderable* r) { return isDead(r); });
    }
    std::erase_if(uiElements_, [&](UiElement* u) { return isDead(u); });
    // Emptied buckets stay in place, because bucketOf_ and the cached queries refer to them by
    // position.
    for (TypeBucket& bucket : buckets_) {
        std::erase_if(bucket.members, isDead);
    }
    // Must come after all the filtering above: until then the lists still point into this memory.
    graveyard_.clear();
    graveyardComponents_ = 0;
}

void Scene::unloadNonPersistent() {
    if (inTick_) {
        ENGINE_CHECK(!inTick_, "Scene::unloadNonPersistent() inside a tick");
        log::error("an unload inside a tick was refused; load a scene instead, it takes effect after the tick");
        return;
    }
    for (Slot& slot : slots_) {
        if (!slot.object || slot.object->destroyed_) {
            continue;
        }
        bool keep = false;
        // Walks from the object itself up to the root, so a persistent ancestor keeps its whole
        // subtree. A persistent child does not save its parent, and is marked along with it.
        for (const Transform* t = &slot.object->transform_; t; t = t->parent()) {
            keep = keep || t->gameObject().persistent;
        }
        if (!keep) {
            markDestroyed(*slot.object);
        }
    }
    sweep();
    // Forces the compaction that sweep may have put off, so the unloaded objects' memory is
    // released now whatever their share of the lists.
    buryGraveyard();
}

} // namespace engine
