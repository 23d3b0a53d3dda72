#pragma once
// A plain screen button that is not part of a pop-up panel: the settings, play and pause
// buttons, and the lives on the start screen that offer the life shop. Which one it is comes from the scene data ("action"), resolved once.

#include "platform/GameObject.h"

class GUIEvents : public pw::Component {
public:
    enum class Action { Settings, Play, Pause, BuyLifeShop };
    Action action = Action::Pause;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;

    void Settings();
    void Play();
    void Pause();
    void BuyLifeShop();
};
