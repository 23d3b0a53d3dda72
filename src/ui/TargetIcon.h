#pragma once
// One goal's icon on the level screen: the goal's picture, how many remain, and a check once
// the goal is done or a cross once the level is lost without it. The group that made it says
// which goal of the level in play it shows; collected pieces fly to it.

#include <string>

#include "platform/GameObject.h"

struct TargetObject;

namespace pw {
class Image;
class Text;
}  // namespace pw

class TargetIcon : public pw::Component {
public:
    // Entry 0 the check, entry 1 the cross.
    std::string checkUncheck[2] = {"check", "cross"};
    int count = 0;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;
    void Update() override;

    // Shows goal `index` of the level controller's goals.
    void SetTarget(int index);
    // The goal shown, or nullptr when the level in play has no such goal.
    TargetObject* target() const;
    void SetCheck();
    void SetFailed();
    void SetContinue();
    // What remains of the goal, as the count text shows it; empty without a goal.
    std::string GetCount() const;

private:
    void FindParts();

    pw::Ref<pw::Image> imageRenderer;
    pw::Ref<pw::Text> textObj;
    pw::ObjectRef checkObject;
    int goalIndex = -1;
    bool scoreGoal = false;
};
