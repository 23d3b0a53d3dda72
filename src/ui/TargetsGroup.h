#pragma once
// The row of goal icons on the level screen. It shows the goals of the level in play, one icon
// a goal in the goal list's order, and links each goal to its icon so what the goal collects
// flies there. Rebuilt whenever a level is entered; its icons go when it is disabled.

#include <string>
#include <vector>

#include "level/GameEvent.h"
#include "platform/GameObject.h"

class TargetIcon;

class TargetsGroup : public pw::Component {
public:
    std::string iconPrefab = "Prefabs/TargetIcon";
    float spacing = 110;  // canvas units between icon centres
    std::vector<pw::Ref<TargetIcon>> TargetIcons;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void OnEnable() override;
    void OnDisable() override;

    // Makes one icon for each goal of the level in play.
    void ShowTargets();
    void Clear();

private:
    GameEvent::Subscription entered;
};
