#pragma once
// A "play again" control of the level screen: starts the level in play afresh, or offers
// lives when none are left. The "game" scene's level controller prepares its level when it
// starts, so a restart by reloading the scene needs nothing of this.

#include "platform/GameObject.h"

class RestartLevel : public pw::Component {
public:
    void Start() override;
    void StartGame();
    void BuyLifeShop();
};
