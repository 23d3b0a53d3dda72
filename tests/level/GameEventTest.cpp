#include <gtest/gtest.h>

#include "level/GameEvent.h"

TEST(GameEventTest, CallsInRegistrationOrderAndForgetsRemovedCallbacks) {
    GameEvent e;
    std::string calls;
    e.Fire();  // nobody listens: nothing happens
    int a = e.Add([&] { calls += "a"; });
    e.Add([&] { calls += "b"; });
    int self = 0;
    self = e.Add([&] {
        calls += "c";
        e.Remove(self);  // a listener may leave while being called
    });
    e.Fire();
    e.Remove(a);
    e.Fire();
    EXPECT_EQ(calls, "abcb");
}
