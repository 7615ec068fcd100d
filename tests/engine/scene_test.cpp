/*
 * Checks the life of objects and components in a scene by stepping a headless engine frame by
 * frame: creation and destruction, repeating calls, routines, hierarchy, scene loads, trigger
 * contacts and lookups by type. A test builds Headless first, fills Scene::current(), runs a
 * number of frames and then compares what its small probe components wrote down. The probes mostly
 * write through pointers to locals of the test, so the results can still be read after the
 * component is gone. Time advances by one fixed tick per frame, 60 to the second, which turns the
 * expected times into frame counts.
 */
#include "engine/colliders.h"
#include "engine/engine.h"
#include "engine/scene.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

/// A headless engine with no picture, one tick per displayed frame.
struct Headless {
    Engine engine{EngineConfig{.headless = true, .render = false, .fixedDt = kTickSeconds}};
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.frame();
        }
    }
};

// The count lives outside the component, so a test can read it after the object has been swept.
struct Counter : Component {
    int* updates;
    explicit Counter(int* u) : updates(u) {}
    void update() override { ++*updates; }
};

struct Recorder : Component {
    std::vector<double> calls;
    void awake() override { invokeRepeating("tick", &Recorder::tick, 1.0f, 0.6f); }
    void tick() { calls.push_back(Time::timePrecise()); }
};

} // namespace

TEST(Scene, HandleIsNullOnceTheObjectIsSwept) {
    Headless h;
    GameObject& g = Scene::current().create("thing");
    Ref<GameObject> ref(g);
    auto& counter = g.addComponent<Counter>(new int(0));
    Ref<Counter> componentRef(counter);
    h.frames(1);
    ASSERT_TRUE(ref);
    destroy(g);
    EXPECT_TRUE(ref) << "destroy takes effect at the end of the frame";
    // The component is still there because the sweep comes at the end of a frame. After the next
    // frame `counter` would dangle, so the pointer has to be read now.
    delete counter.updates;
    h.frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(componentRef);
    // A new object in the same slot does not revive the old handle.
    Scene::current().create("other");
    EXPECT_FALSE(ref);
}

// Creation order matters here: the victim comes before the spawner, so it gets its one update in
// the frame in which the spawner destroys it.
TEST(Scene, ObjectsMadeDuringUpdateStartNextFrameAndDestroyedOnesStopAfterTheFrame) {
    Headless h;
    int spawnedUpdates = 0;
    int victimUpdates = 0;
    GameObject& victim = Scene::current().create("victim");
    victim.addComponent<Counter>(&victimUpdates);

    struct Spawner : Component {
        int* spawnedUpdates;
        GameObject* victim;
        bool done = false;
        void update() override {
            if (done) {
                return;
            }
            // Without this flag a later update would spawn again and use `victim` after the sweep
            // has removed it.
            done = true;
            Scene::current().create("spawned").addComponent<Counter>(spawnedUpdates);
            destroy(*victim);
        }
    };
    auto& spawner = Scene::current().create("spawner").addComponent<Spawner>();
    // The pointers can be filled in after addComponent because update does not run before the next
    // frame.
    spawner.spawnedUpdates = &spawnedUpdates;
    spawner.victim = &victim;

    h.frames(1);
    EXPECT_EQ(spawnedUpdates, 0) << "a new object starts on the next frame";
    EXPECT_EQ(victimUpdates, 1) << "the victim was made first, so it updated before being destroyed";
    h.frames(2);
    // Two frames give exactly two updates, so the spawned object misses only the frame it was made
    // in.
    EXPECT_EQ(spawnedUpdates, 2);
    EXPECT_EQ(victimUpdates, 1);
    EXPECT_EQ(Scene::current().find("victim"), nullptr);
}

TEST(Scene, RepeatingCallFirstAfterItsDelayThenEveryPeriod) {
    Headless h;
    auto& r = Scene::current().create("r").addComponent<Recorder>();
    h.frames(1); // creation handler runs at t = 0
    h.frames(200);
    // The 201 ticks end at t = 200 / 60, about 3.33. That covers calls at 1.0, 1.6, 2.2 and 2.8,
    // while the fifth at 3.4 is just out of reach, so fewer frames would break this check.
    ASSERT_GE(r.calls.size(), 4u);
    EXPECT_NEAR(r.calls[0], 1.0, 1e-9);
    for (std::size_t i = 1; i < r.calls.size(); ++i) {
        // The float 0.6f is about 2.4e-8 away from 0.6, more than the tolerance allows. The
        // recorded times therefore have to sit on the ticks, 36 apart, and cannot be sums of the
        // float period.
        EXPECT_NEAR(r.calls[i] - r.calls[i - 1], 0.6, 1e-9) << "call " << i;
    }
}

TEST(Scene, RepeatingCallNeverFiresAfterItsComponentIsDestroyed) {
    Headless h;
    struct Ticker : Component {
        int* fired;
        void awake() override { invokeRepeating("tick", &Ticker::tick, 1.0f, 0.6f); }
        void tick() { ++*fired; }
    };
    struct Assassin : Component {
        GameObject* victim;
        // The long period makes this strike once within the 5 seconds of the test; a second strike
        // would use a victim already swept.
        void awake() override { invokeRepeating("strike", &Assassin::strike, 1.0f, 100.0f); }
        void strike() { destroy(*victim); }
    };
    int fired = 0;
    GameObject& victim = Scene::current().create("victim");
    // The assassin's call is registered first, so at t = 1.0 it runs before the victim's call of the same time.
    auto& assassin = Scene::current().create("assassin").addComponent<Assassin>();
    assassin.victim = &victim;
    victim.addComponent<Ticker>().fired = &fired;
    // Left alone, the ticker would be called seven times in these 300 ticks, from 1.0 to 4.6. A
    // count of 0 shows that even the call due in the same tick as the strike is dropped, although
    // the victim is only marked at that moment.
    h.frames(300);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(Scene::current().find("victim"), nullptr);
}

TEST(Scene, CancelInvokeStopsOneCallByName) {
    Headless h;
    auto& r = Scene::current().create("r").addComponent<Recorder>();
    // The frame is needed first: awake registers the call, and before that there is nothing to
    // cancel.
    h.frames(1);
    EXPECT_TRUE(r.isInvoking("tick"));
    r.cancelInvoke("tick");
    // These frames reach t = 1.67, past the calls that were due at 1.0 and 1.6.
    h.frames(100);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_FALSE(r.isInvoking("tick"));
}

// A disabled component keeps its repeating call but gets no calls; enabled again, it is called on its old beat, with
// no catch-up for the calls it missed.
TEST(Scene, RepeatingCallSkipsItsComponentWhileDisabled) {
    Headless h;
    auto& r = Scene::current().create("r").addComponent<Recorder>();
    h.frames(1); // the call is set up at t = 0: due at 1.0, 1.6, 2.2, ...
    r.enabled = false;
    h.frames(150); // to t = 2.5
    EXPECT_TRUE(r.calls.empty()) << "three calls fell due while disabled";
    EXPECT_TRUE(r.isInvoking("tick"));
    r.enabled = true;
    h.frames(60); // to t = 3.5
    ASSERT_EQ(r.calls.size(), 2u);
    // 2.8 is 1.0 + 3 * 0.6, the first beat after enabling at t = 2.5. A schedule started afresh at
    // that moment would give 3.1 instead.
    EXPECT_NEAR(r.calls[0], 2.8, 1e-9);
    EXPECT_NEAR(r.calls[1], 3.4, 1e-9);
}

namespace {
// Writes down the frame in which each stage of the routine resumes. The log is a member, so the
// routine writes into its component and must not run on after the component is gone.
struct Waiter : Component {
    std::vector<std::pair<std::string, std::uint64_t>> log;
    Routine run() {
        log.emplace_back("start", Time::frameCount());
        co_await nextFrame();
        log.emplace_back("next", Time::frameCount());
        co_await seconds(0.1);
        log.emplace_back("delay", Time::frameCount());
        co_await endOfFrame();
        log.emplace_back("end", Time::frameCount());
    }
    void awake() override { startRoutine(run()); }
};
} // namespace

TEST(Scene, RoutinesResumeNextFrameAfterADelayAndAtEndOfFrame) {
    Headless h;
    auto& w = Scene::current().create("w").addComponent<Waiter>();
    // The last entries are due in frame 6, so twelve frames, numbered 0 to 11, leave room for a
    // late one to show its wrong number.
    h.frames(12);
    ASSERT_EQ(w.log.size(), 4u);
    EXPECT_EQ(w.log[0].second, 0u);
    EXPECT_EQ(w.log[1].second, 0u) << "resumed in the same tick's next-frame phase: it started in update";
    EXPECT_EQ(w.log[2].second, 6u) << "0.1 s at 60 ticks per second";
    // Waiting for the end of the frame resumes within the frame that is running, so the number
    // stays at 6.
    EXPECT_EQ(w.log[3].second, 6u);
}

TEST(Scene, RoutineDiesWithItsComponent) {
    Headless h;
    GameObject& g = Scene::current().create("w");
    auto& w = g.addComponent<Waiter>();
    h.frames(1);
    // Valid only until the sweep, as it refers into the component. For that reason the check after
    // the last frames looks at the object count and not at the log.
    auto& log = w.log;
    // After one frame the routine has written `start` and `next` and waits in its 0.1 s delay, so
    // it is destroyed while suspended. The 20 frames below run well past the moment at which it
    // would have resumed.
    ASSERT_EQ(log.size(), 2u);
    destroy(g);
    h.frames(20); // would crash or write freed memory if the routine outlived its component
    EXPECT_EQ(Scene::current().objectCount(), 0u);
}

TEST(Scene, LookupsFollowHierarchyOrderAndSkipInactiveUnlessAsked) {
    Headless h;
    Scene& s = Scene::current();
    GameObject& root = s.create("root");
    GameObject& a = s.create("a", &root.transform());
    GameObject& a1 = s.create("a1", &a.transform());
    GameObject& b = s.create("b", &root.transform());
    int u = 0;
    // Added in the order a1, b, a, which differs from the hierarchy order a, a1, b. A lookup that
    // returned components in the order of adding would fail below.
    auto& ca1 = a1.addComponent<Counter>(&u);
    auto& cb = b.addComponent<Counter>(&u);
    auto& ca = a.addComponent<Counter>(&u);
    a.setActive(false);

    // Switching a off hides its own counter and that of its child a1, so b's is the first one
    // left. Passing true brings both back.
    EXPECT_EQ(root.getComponentInChildren<Counter>(), &cb);
    EXPECT_EQ(root.getComponentInChildren<Counter>(true), &ca);
    auto all = root.getComponentsInChildren<Counter>(true);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], &ca);
    EXPECT_EQ(all[1], &ca1);
    EXPECT_EQ(all[2], &cb);
    EXPECT_EQ(root.getComponentsInChildren<Counter>().size(), 1u);
    EXPECT_EQ(root.transform().child(1), &b.transform());

    a.tag = "Panel";
    EXPECT_EQ(s.findWithTag("Panel"), nullptr) << "inactive objects are not found by tag";
    a.setActive(true);
    EXPECT_EQ(s.findWithTag("Panel"), &a);
}

TEST(Scene, LoadTakesEffectAfterTheFrameAndKeepsPersistentObjects) {
    Headless h;
    int builds = 0;
    // The builders hold references to locals of this test, so the registry has to be cleared
    // before the test returns.
    SceneManager::registerScene("One", [&] {
        Scene::current().create("fromOne");
        ++builds;
    });
    SceneManager::registerScene("Two", [&] {
        Scene::current().create("fromTwo");
        ++builds;
    });
    SceneManager::loadScene("One");
    h.frames(1);
    GameObject* keeper = &Scene::current().create("keeper");
    keeper->persistent = true;
    // The child is not marked persistent itself; it is kept only because its parent is.
    GameObject& child = Scene::current().create("keeperChild", &keeper->transform());
    Ref<GameObject> childRef(child);

    struct Loader : Component {
        bool* sawOneAfterAsking;
        // Runs once: the loader is not persistent, so it goes away with the old scene at the end
        // of the frame in which it asks.
        void update() override {
            SceneManager::loadScene("Two");
            *sawOneAfterAsking = Scene::current().find("fromOne") != nullptr;
        }
    };
    bool sawOne = false;
    Scene::current().create("loader").addComponent<Loader>().sawOneAfterAsking = &sawOne;
    h.frames(1); // asks for the load; it happens at the end of this frame
    EXPECT_TRUE(sawOne) << "the old scene stays for the rest of the frame";
    EXPECT_EQ(SceneManager::activeScene(), "Two");
    EXPECT_EQ(Scene::current().find("fromOne"), nullptr);
    EXPECT_NE(Scene::current().find("fromTwo"), nullptr);
    EXPECT_NE(Scene::current().find("keeper"), nullptr);
    EXPECT_TRUE(childRef) << "children of a persistent object go with it";
    SceneManager::clearRegistry();
}

namespace {
// Writes `self<other`, so one contact told to both sides gives two different entries, and their
// order shows which side was told first.
struct ContactLog : Component {
    std::vector<std::string>* log;
    void onTriggerEnter(GameObject& other) override { log->push_back(gameObject().name + "<" + other.name); }
};
} // namespace

TEST(Scene, TriggerPairReportedOnceToBothSides) {
    Headless h;
    std::vector<std::string> log;
    auto make = [&](const std::string& name, float x) -> GameObject& {
        GameObject& g = Scene::current().create(name);
        g.transform().localPosition = {x, 0, 0};
        // Two circles of radius 0.5 overlap when their centres are less than 1.0 apart: a distance
        // of 3 gives no contact, 0.9 and 0.5 do.
        g.addComponent<CircleTrigger>().radius = 0.5f;
        g.addComponent<ContactLog>().log = &log;
        return g;
    };
    GameObject& a = make("a", 0);
    GameObject& b = make("b", 3);
    h.frames(2);
    EXPECT_TRUE(log.empty());
    b.transform().localPosition = {0.9f, 0, 0};
    h.frames(1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "a<b");
    EXPECT_EQ(log[1], "b<a");
    h.frames(5);
    EXPECT_EQ(log.size(), 2u) << "no second report while they still overlap";
    b.transform().localPosition = {3, 0, 0};
    // This frame lets the separation be noticed. Moving straight from 0.9 to 0.5 would be one
    // lasting overlap and bring no new report.
    h.frames(1);
    b.transform().localPosition = {0.5f, 0, 0};
    h.frames(1);
    EXPECT_EQ(log.size(), 4u) << "a new overlap after separating is a new entry";
    (void)a;
}

TEST(Scene, DestroyedObjectTakesPartInNoFurtherContact) {
    Headless h;
    std::vector<std::string> log;
    struct Killer : Component {
        std::vector<std::string>* log;
        // The handler destroys its own object, yet the other side of the same pair still gets its
        // call. Destruction rules out later pairs, not the second half of the current one.
        void onTriggerEnter(GameObject& other) override {
            log->push_back(gameObject().name + "<" + other.name);
            destroy(gameObject());
        }
    };
    for (auto [name, x] : {std::pair{"a", 0.0f}, {"b", 0.5f}, {"c", -0.5f}}) {
        GameObject& g = Scene::current().create(name);
        g.transform().localPosition = {x, 0, 0};
        // With radius 0.3 the reach is 0.6: a is 0.5 away from both b and c, while b and c are 1.0
        // apart.
        g.addComponent<CircleTrigger>().radius = 0.3f;
        g.addComponent<Killer>().log = &log;
    }
    h.frames(2);
    // a touches b and c; b and c do not touch. The first pair (a, b) destroys both, so c survives.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "a<b");
    EXPECT_EQ(log[1], "b<a");
    EXPECT_NE(Scene::current().find("c"), nullptr);
}

TEST(Scene, ContactsOfOneTickFollowCreationOrderNotSlots) {
    Headless h;
    std::vector<std::string> log;
    struct Killer : Component {
        std::vector<std::string>* log;
        void onTriggerEnter(GameObject& other) override {
            log->push_back(gameObject().name + "<" + other.name);
            destroy(gameObject());
        }
    };
    // Two freed slots are handed out again last-freed first, so the older object sits in the higher slot.
    GameObject& x0 = Scene::current().create("x0");
    GameObject& x1 = Scene::current().create("x1");
    Scene::current().destroy(x0);
    Scene::current().destroy(x1);
    // The sweep in this frame frees both slots, x0's before x1's. `older` then takes the slot of
    // x1 and `younger` the lower one of x0.
    h.frames(1);
    auto make = [&](const char* name, float x) -> GameObject& {
        GameObject& g = Scene::current().create(name);
        g.transform().localPosition = {x, 0, 0};
        g.addComponent<CircleTrigger>().radius = 0.3f;
        g.addComponent<Killer>().log = &log;
        return g;
    };
    GameObject& older = make("older", 0.5f);
    GameObject& younger = make("younger", -0.5f);
    make("middle", 0);
    ASSERT_GT(older.id().slot, younger.id().slot) << "the case needs the older object in the higher slot";
    h.frames(2);
    // The middle one touches both in the same tick; its contact with the older one comes first and takes it.
    ASSERT_EQ(log.size(), 2u);
    // Going by slots, `younger` would meet the middle object first and `older` would survive. The
    // expected entry holds only if pairs are ordered by creation.
    EXPECT_EQ(log[0], "older<middle");
    EXPECT_NE(Scene::current().find("younger"), nullptr);
}

TEST(Scene, HierarchyActivityFollowsParentsAndReparenting) {
    Headless h;
    Scene& s = Scene::current();
    GameObject& hidden = s.create("hidden");
    GameObject& shown = s.create("shown");
    GameObject& child = s.create("child", &hidden.transform());
    GameObject& grandchild = s.create("grandchild", &child.transform());
    int updates = 0;
    grandchild.addComponent<Counter>(&updates);
    hidden.setActive(false);
    EXPECT_FALSE(grandchild.activeInHierarchy());
    // An object's own flag is untouched by an inactive parent; only the combined state changes.
    EXPECT_TRUE(grandchild.activeSelf());
    h.frames(2);
    EXPECT_EQ(updates, 0) << "an object under an inactive parent neither starts nor updates";
    // Only `child` is moved, but the state of the whole branch has to be worked out anew, down to
    // the grandchild that carries the counter.
    child.transform().setParent(&shown.transform());
    EXPECT_TRUE(grandchild.activeInHierarchy());
    h.frames(2);
    EXPECT_EQ(updates, 2);
    shown.setActive(false);
    h.frames(1);
    EXPECT_EQ(updates, 2);
}

namespace {
// The types form a small tree, with Ring under Circle and Circle and Square under Shape, so a
// lookup by a base has to gather several concrete types and still return them in one order.
struct Shape : Component {};
struct Circle : Shape {};
struct Square : Shape {};
struct Ring : Circle {};
/// A second base beside Component, so a lookup by it casts across the hierarchy.
struct Noted {
    virtual ~Noted() = default;
};
struct Label : Component, Noted {};

/// What a lookup by type returned before the scene kept an index: a pass over the slots, skipping objects marked
/// destroyed, each object's components in the order they were added.
template <class T> std::vector<T*> scanSlots(const Scene& s) {
    std::vector<T*> found;
    // The bound has to exceed every slot in use. The largest test makes at most 8 objects in each
    // of 400 steps plus its hook, 3201 in all, so 4096 suffices even if no slot were reused.
    for (std::uint32_t slot = 0; slot < 4096; ++slot) {
        if (GameObject* object = s.atSlot(slot); object && !object->isDestroyed()) {
            object->getComponents(found);
        }
    }
    return found;
}

// Compares pointers as well as their order. Noted covers the cast to a second base, and Component
// covers the list that takes in every type at once.
void expectSameAsScan(const Scene& s) {
    EXPECT_EQ(s.componentsOfType<Shape>(), scanSlots<Shape>(s));
    EXPECT_EQ(s.componentsOfType<Circle>(), scanSlots<Circle>(s));
    EXPECT_EQ(s.componentsOfType<Ring>(), scanSlots<Ring>(s));
    EXPECT_EQ(s.componentsOfType<Square>(), scanSlots<Square>(s));
    EXPECT_EQ(s.componentsOfType<Noted>(), scanSlots<Noted>(s));
    EXPECT_EQ(s.componentsOfType<Component>(), scanSlots<Component>(s));
}

/// Runs a callback from its update, to change the scene inside a tick.
struct Hook : Component {
    std::function<void()> onUpdate;
    void update() override {
        // The callback is assigned after the component is added, and calling an empty
        // std::function throws.
        if (onUpdate) {
            onUpdate();
        }
    }
};
} // namespace

TEST(SceneComponentsOfType, FollowSlotsThenEachObjectsOrderAcrossTypes) {
    Headless h;
    Scene& s = Scene::current();
    GameObject& a = s.create("a");
    GameObject& b = s.create("b");
    auto& aCircle = a.addComponent<Circle>();
    auto& bShape = b.addComponent<Shape>();
    auto& aLabel = a.addComponent<Label>();
    auto& aSquare = a.addComponent<Square>();
    auto& aRing = a.addComponent<Ring>(); // added last, yet listed before b's: a holds the earlier slot
    a.setActive(false);
    bShape.enabled = false;

    EXPECT_EQ(s.componentsOfType<Shape>(), (std::vector<Shape*>{&aCircle, &aSquare, &aRing, &bShape}))
        << "inactive objects and disabled components are listed too";
    EXPECT_EQ(s.componentsOfType<Circle>(), (std::vector<Circle*>{&aCircle, &aRing}));
    EXPECT_EQ(s.componentsOfType<Ring>(), (std::vector<Ring*>{&aRing}));
    EXPECT_EQ(s.componentsOfType<Noted>(), (std::vector<Noted*>{&aLabel}));
    EXPECT_EQ(s.componentsOfType<Component>(), (std::vector<Component*>{&aCircle, &aLabel, &aSquare, &aRing, &bShape}));

    destroy(a);
    EXPECT_EQ(s.componentsOfType<Shape>(), (std::vector<Shape*>{&bShape})) << "gone as soon as it is marked";
    // Sweeping is what frees a's slot. Without this frame c would get a new slot behind b, and the
    // slot check below would fail.
    h.frames(1);
    // The newest object takes the freed first slot, so it comes first: the order of the slots, not of creation.
    GameObject& c = s.create("c");
    auto& cSquare = c.addComponent<Square>();
    ASSERT_EQ(c.id().slot, 0u);
    EXPECT_EQ(s.componentsOfType<Shape>(), (std::vector<Shape*>{&cSquare, &bShape}));
    EXPECT_TRUE(s.componentsOfType<Circle>().empty());
    expectSameAsScan(s);
}

TEST(SceneComponentsOfType, TypesAskedForBeforeTheyExistOrAfterTheirLastOneWent) {
    Headless h;
    Scene& s = Scene::current();
    // Asked for while no Ring exists, so an empty answer kept from this call must not hide the
    // ring added next.
    EXPECT_TRUE(s.componentsOfType<Ring>().empty());
    auto& ring = s.create("ring").addComponent<Ring>();
    EXPECT_EQ(s.componentsOfType<Ring>(), (std::vector<Ring*>{&ring})) << "a type that appears after being asked for";

    // Every component gone and compacted away before Shape and Circle are first asked for: the lists of Ring and
    // Square are empty then, and what joins them later must still be told apart.
    s.create("square").addComponent<Square>();
    s.unloadNonPersistent(); // destroys, sweeps and compacts at once
    EXPECT_TRUE(s.componentsOfType<Shape>().empty());
    EXPECT_TRUE(s.componentsOfType<Circle>().empty());
    auto& square = s.create("square").addComponent<Square>();
    auto& laterRing = s.create("ring").addComponent<Ring>();
    EXPECT_EQ(s.componentsOfType<Circle>(), (std::vector<Circle*>{&laterRing}));
    EXPECT_EQ(s.componentsOfType<Square>(), (std::vector<Square*>{&square}));
    // The earlier ring and square had slots 0 and 1. The slot freed last is handed out first, so
    // the new square gets 1 and the new ring gets 0, which puts the ring in front.
    EXPECT_EQ(s.componentsOfType<Shape>(), (std::vector<Shape*>{&laterRing, &square}))
        << "the second object took the lower slot";
    expectSameAsScan(s);
}

TEST(SceneComponentsOfType, ComponentsAddedDuringATickAndFromTemplatesAreListedAtOnce) {
    Headless h;
    Scene& s = Scene::current();
    const ObjectTemplate shapes{"shapes", [](GameObject& o) {
                                    o.addComponent<Square>();
                                    Scene::current().create("inner", &o.transform()).addComponent<Ring>();
                                    o.addComponent<Label>();
                                }};
    std::vector<std::size_t> seen;
    auto& hook = s.create("hook").addComponent<Hook>();
    hook.onUpdate = [&] {
        // Limits the work to three updates; the fourth frame changes nothing and lets the last
        // objects settle before the final checks.
        if (seen.size() < 3) {
            instantiate(shapes);
            s.create("loose").addComponent<Circle>();
            seen.push_back(s.componentsOfType<Shape>().size());
            expectSameAsScan(s);
        }
    };
    h.frames(4);
    // Each round adds three shapes: the template's Square, the Ring on its inner child and the
    // loose Circle. Label is no Shape and is not counted.
    EXPECT_EQ(seen, (std::vector<std::size_t>{3, 6, 9}));
    auto squares = s.componentsOfType<Square>();
    ASSERT_EQ(squares.size(), 3u);
    for (Square* square : squares) {
        EXPECT_EQ(square->gameObject().name, "shapes") << "instances carry the template's name";
        ASSERT_EQ(square->gameObject().transform().childCount(), 1u);
    }
    expectSameAsScan(s);
}

TEST(SceneComponentsOfType, MatchesASlotScanThroughCreationsDestructionsAndSweeps) {
    // A seeded mix of everything that changes the lists, inside ticks and between them, checked after each step
    // against a pass over the slots. Enough objects die that the lists are compacted many times on the way.
    Headless h;
    Scene& s = Scene::current();
    // The standard fixes the output of mt19937 for a seed, and the plain remainder keeps the picks
    // the same with each library, which a uniform_int_distribution would not promise. An added or
    // removed pick changes the whole run after it.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Handles, not pointers, because objects in the list get swept while it still names them. Dead
    // entries stay in and simply give null.
    std::vector<Ref<GameObject>> objects;
    // Gives up after eight tries, so null is possible even while live objects exist, and callers
    // have to allow for it. An object marked destroyed but not yet swept still has a handle that
    // works, hence the second test.
    auto anyLive = [&]() -> GameObject* {
        for (int tries = 0; tries < 8 && !objects.empty(); ++tries) {
            GameObject* o = objects[static_cast<std::size_t>(pick(static_cast<int>(objects.size())))].get();
            if (o && !o->isDestroyed()) {
                return o;
            }
        }
        return nullptr;
    };
    auto addSome = [&](GameObject& o) {
        for (int i = pick(4); i > 0; --i) {
            switch (pick(5)) {
            case 0:
                o.addComponent<Shape>();
                break;
            case 1:
                o.addComponent<Circle>();
                break;
            case 2:
                o.addComponent<Square>();
                break;
            case 3:
                o.addComponent<Ring>();
                break;
            default:
                o.addComponent<Label>();
                break;
            }
        }
    };
    // The child is not entered in `objects`, so the steps below reach it only through its parent.
    const ObjectTemplate pair{"pair", [&](GameObject& o) {
                                  addSome(o);
                                  addSome(Scene::current().create("pairChild", &o.transform()));
                              }};
    auto change = [&] {
        // Two cases in six create an object and one destroys, which lets the scene grow while
        // slots keep being freed and reused.
        switch (pick(6)) {
        case 0:
        case 1: {
            GameObject* parent = pick(3) == 0 ? anyLive() : nullptr;
            GameObject& o = s.create("o", parent ? &parent->transform() : nullptr);
            addSome(o);
            objects.emplace_back(o);
            break;
        }
        case 2:
            objects.emplace_back(instantiate(pair));
            break;
        case 3:
            if (GameObject* o = anyLive()) {
                addSome(*o);
            }
            break;
        case 4:
            if (GameObject* o = anyLive()) {
                // Must leave the lists unchanged, since inactive objects are listed too.
                o->setActive(pick(2) == 0);
            }
            break;
        default:
            if (GameObject* o = anyLive()) {
                destroy(*o);
            }
            break;
        }
    };
    // Kept out of `objects` and without a parent, so no random step picks it for destruction or
    // switches it off, and changes inside ticks go on to the end.
    auto& hook = s.create("hook").addComponent<Hook>();
    hook.onUpdate = [&] {
        for (int i = pick(4); i > 0; --i) {
            change();
        }
        // Checked in the middle of a tick, when objects may be marked destroyed but not yet swept.
        expectSameAsScan(s);
    };
    // Stops at the first mismatch, so the step named in the trace is the one that caused it.
    for (int step = 0; step < 400 && !HasFailure(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        change();
        expectSameAsScan(s);
        // A frame runs in about half of the steps, so several destructions can pile up before a
        // single sweep.
        if (pick(2) == 0) {
            h.frames(1);
            expectSameAsScan(s);
        }
    }
    EXPECT_GT(s.componentsOfType<Shape>().size(), 20u) << "the mix should leave a crowd to compare";
}
