#pragma once
// Sits on the field container and tells the level controller when the fly-in has landed.

#include <string_view>

#include "level/LevelManager.h"
#include "platform/GameObject.h"

class GameFieldAnim : public pw::Component {
public:
    void OnAnimationEvent(std::string_view name) override {
        if (name == "EndAnimGamField") EndAnimGamField();
    }
    void EndAnimGamField() {
        if (LevelManager::THIS) LevelManager::THIS->EndAnimGamField();
    }
};
