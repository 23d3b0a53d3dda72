#pragma once
// The start screen's controls: trial play, which starts a level without an account, and
// the back key, which leaves the game from here. Signing in and registering join it with
// the online layer.

#include "platform/GameObject.h"

class UserControl : public pw::Component {
public:
    pw::ObjectRef loading;   // shown when the level starts loading
    pw::ObjectRef trialBtn;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;
    void Update() override;

    void TrialPlayGame();
};
