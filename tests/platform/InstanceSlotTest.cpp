#include <gtest/gtest.h>

#include <memory>

#include "platform/InstanceSlot.h"

namespace {

struct Player {
    static Player* Instance;
    pw::InstanceSlot<Player> slot{Instance};
    void Wake() { slot.Claim(this); }
};
Player* Player::Instance = nullptr;

// Scenes overlap while one replaces the other: the newer owner's claim must survive the
// older one going.
TEST(InstanceSlotTest, AnOwnerClearsTheFieldOnlyWhileItStillHoldsIt) {
    auto first = std::make_unique<Player>();
    first->Wake();
    EXPECT_EQ(Player::Instance, first.get());

    auto second = std::make_unique<Player>();
    second->Wake();
    first.reset();
    EXPECT_EQ(Player::Instance, second.get());

    second->slot.Release();
    EXPECT_EQ(Player::Instance, nullptr);
    second->Wake();
    second.reset();
    EXPECT_EQ(Player::Instance, nullptr);
}

}  // namespace
