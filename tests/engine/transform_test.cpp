/*
 * Checks the conversion between local and world placement, and what changing the parent does to
 * it. The tests build small hierarchies, set local values, and compare the world values with
 * numbers worked out by hand. World placement is the local position scaled, then turned, then
 * moved by the parent, and setting a world position or keeping it across a new parent runs those
 * steps backwards. No frame is run, so the results have to be right as soon as a value is set.
 */
#include "engine/engine.h"
#include "engine/scene.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Transform, ChildFollowsParentPositionRotationAndScale) {
    Engine e{EngineConfig{.headless = true, .render = false}};
    Scene& s = Scene::current();
    GameObject& parent = s.create("parent");
    parent.transform().localPosition = {10, 5, 0};
    parent.transform().localRotation = 90;
    parent.transform().localScale = {2, 2, 1};
    GameObject& child = s.create("child", &parent.transform());
    child.transform().localPosition = {1, 0, -0.2f};
    // The offset (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and moved by (10, 5),
    // which gives (10, 7).
    expectNear(child.transform().position(), {10, 7, -0.2f});
    EXPECT_NEAR(child.transform().rotation(), 90, 1e-3);
    // Setting the world origin has to undo the parent: (-10, -5) turned back is (-5, 10), and
    // halved it is (-2.5, 5) as the local position.
    child.transform().setPosition({0, 0, 0});
    expectNear(child.transform().position(), {0, 0, 0});
}

TEST(Transform, TurnedParentTurnsItsChildrenOffsetsEveryWay) {
    Engine e{EngineConfig{.headless = true, .render = false}};
    Scene& s = Scene::current();
    struct Case {
        float parentRotation;
        Vec3 local;
        Vec3 world;
    };
    // Positive angles turn counterclockwise, so 90 degrees takes (0, 1) to (-1, 0). At 45 degrees
    // (1, 1) keeps its length of 1.41421 and ends up on the y axis.
    const Case cases[] = {
        {90, {0, 1, 0}, {-1, 0, 0}},   {90, {1, 0, 0}, {0, 1, 0}},        {-90, {0, 1, 0}, {1, 0, 0}},
        {180, {2, 1, 0}, {-2, -1, 0}}, {45, {1, 1, 0}, {0, 1.41421f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parentRotation);
        // Each case adds another object named "parent" to the same scene. The checks use
        // references and never look up by name, so the repeats do not matter.
        GameObject& parent = s.create("parent");
        parent.transform().localRotation = c.parentRotation;
        GameObject& child = s.create("child", &parent.transform());
        child.transform().localPosition = c.local;
        expectNear(child.transform().position(), c.world);
        // And back: a world position set on the child reads back through the turn.
        child.transform().setPosition(c.world);
        expectNear(child.transform().localPosition, c.local);
    }
}

TEST(Transform, ReparentingKeepsWorldPlacement) {
    Engine e{EngineConfig{.headless = true, .render = false}};
    Scene& s = Scene::current();
    struct Case {
        const char* name;
        Vec3 parentPos;
        float parentRot;
        Vec3 parentScale;
    };
    const Case cases[] = {
        {"uniform", {3, -2, 0}, 0, {2, 2, 1}},
        {"non-uniform", {3, -2, 0}, 0, {3, 0.5f, 1}},
        {"non-uniform and turned", {-4, 1, 0.5f}, 30, {2, 0.25f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& parent = s.create("parent");
        parent.transform().localPosition = c.parentPos;
        parent.transform().localRotation = c.parentRot;
        parent.transform().localScale = c.parentScale;
        GameObject& thing = s.create("thing");
        thing.transform().localPosition = {1.5f, 2.5f, -0.2f};
        thing.transform().localRotation = 0;
        thing.transform().localScale = {0.5f, 0.5f, 1};
        // The second argument asks to keep the world placement, so the local values are
        // recomputed. In the uniform case the local position becomes (-0.75, 2.25) and the local
        // scale 0.25.
        thing.transform().setParent(&parent.transform(), true);
        expectNear(thing.transform().position(), {1.5f, 2.5f, -0.2f});
        // Under a parent that is both turned and unevenly scaled, no local rotation and scale can
        // give back the old shape, because the parent skews its children. Only the position can be
        // kept exactly there.
        if (c.parentRot == 0) {
            expectNear(thing.transform().lossyScale(), {0.5f, 0.5f, 1});
            EXPECT_NEAR(thing.transform().rotation(), 0, 1e-3);
        }
        // And back to the root.
        thing.transform().setParent(nullptr, true);
        expectNear(thing.transform().localPosition, {1.5f, 2.5f, -0.2f});
    }
}

TEST(Transform, ChildrenKeepSiblingOrderAndRefuseCycles) {
    Engine e{EngineConfig{.headless = true, .render = false}};
    Scene& s = Scene::current();
    GameObject& root = s.create("root");
    GameObject& a = s.create("a", &root.transform());
    GameObject& b = s.create("b", &root.transform());
    GameObject& c = s.create("c", &root.transform());
    b.transform().setParent(&a.transform());
    // Coming back to root puts b at the end of the children, not in its old place, so the order
    // becomes a, c, b.
    b.transform().setParent(&root.transform());
    ASSERT_EQ(root.transform().childCount(), 3u);
    EXPECT_EQ(root.transform().child(0), &a.transform());
    EXPECT_EQ(root.transform().child(1), &c.transform());
    EXPECT_EQ(root.transform().child(2), &b.transform());
    // The refusal ends the process with a message containing "cycle". The death check runs the
    // call in a child process, so the hierarchy here is left as it was.
    EXPECT_DEATH(root.transform().setParent(&a.transform()), "cycle");
}
