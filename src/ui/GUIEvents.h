#pragma once
// A plain screen button that is not part of a pop-up panel: the settings, play and pause
// buttons, the lives on the start screen that offer the life shop, and the start screen's
// way to the level map. Which one it is comes from the scene data ("action"), resolved once.

#include "platform/GameObject.h"

class GUIEvents : public pw::Component {
public:
    enum class Action { Settings, Play, Pause, BuyLifeShop, Map };
    Action action = Action::Pause;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;

    void Settings();
    void Play();
    void Pause();
    void BuyLifeShop();
    // Opens the level screen on the map: as a guest unless signed in, and for a signed-in
    // player only with a heart to spend, as Play.
    void Map();
};
