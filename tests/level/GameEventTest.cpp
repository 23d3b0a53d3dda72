#include <gtest/gtest.h>

#include <optional>

#include "level/GameEvent.h"

TEST(GameEventTest, CallsInRegistrationOrderAndForgetsRemovedCallbacks) {
    GameEvent e;
    std::string calls;
    e.Fire();  // nobody listens: nothing happens
    std::optional<GameEvent::Subscription> a = e.Add([&] { calls += "a"; });
    GameEvent::Subscription b = e.Add([&] { calls += "b"; });
    GameEvent::Subscription self;
    self = e.Add([&] {
        calls += "c";
        self.Cancel();  // a listener may leave while being called
    });
    e.Fire();
    a.reset();
    e.Fire();
    EXPECT_EQ(calls, "abcb");
}

TEST(GameEventTest, AListenerThatGoesIsNotCalledAgain) {
    GameEvent e;
    int calls = 0;
    {
        GameEvent::Subscription listening = e.Add([&] { ++calls; });
        e.Fire();
        // Moving the subscription keeps the callback; the moved-from one removes nothing.
        GameEvent::Subscription moved = std::move(listening);
        e.Fire();
        EXPECT_EQ(e.Count(), 1u);
    }
    e.Fire();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(e.Count(), 0u);
}
