/*
 * Checks that a signal's handler stops when its owner is destroyed or its connection is reset, and
 * that a connection may be ended after its signal is gone.
 */
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/signal.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct Listener : engine::Component {
    engine::Signal<int>::Connection connection;
};

TEST(Signal, ConnectionsEndWithTheirOwnerAndMayOutliveTheList) {
    engine::Scene scene;
    auto list = std::make_unique<engine::Signal<int>>();
    int calls = 0;
    auto& owner = scene.create("owner").addComponent<Listener>();
    owner.connection = list->connect(owner, [&](int) { ++calls; });
    auto& kept = scene.create("kept").addComponent<Listener>();
    // Adds 10 where the other handler adds 1, so the total shows who ran: 11 for both, then 21 and
    // 31 for this one alone.
    kept.connection = list->connect(kept, [&](int) { calls += 10; });
    (*list)(1);
    EXPECT_EQ(calls, 11);

    scene.destroy(owner.gameObject()); // marked: from now on its handler is skipped, before the sweep
    (*list)(2);
    EXPECT_EQ(calls, 21);
    scene.sweep();
    (*list)(3);
    EXPECT_EQ(calls, 31);

    kept.connection.reset();
    (*list)(4);
    EXPECT_EQ(calls, 31);
    EXPECT_EQ(list->size(), 0u);

    auto scoped = std::make_unique<engine::Signal<int>::Connection>(list->connect([&](int) { ++calls; }));
    list.reset();
    scoped.reset(); // the list is gone: ending the connection does nothing
    EXPECT_EQ(calls, 31);
}

} // namespace
