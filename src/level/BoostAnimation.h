#pragma once
// On a tap boost's effect ("Prefabs/Effects/bomb", "Prefabs/Effects/random_color_item"): the
// effect's own animation times the boost. Its "ShowEffect" event shows the burst on the cell,
// its "OnFinished <boost>" event makes the boost act there; a moment later the cascade starts
// and the effect goes. The level controller creates the effect and gives it the cell.

#include <string_view>

#include "core/BoostType.h"
#include "platform/GameObject.h"
#include "platform/Task.h"

class Square;

class BoostAnimation : public pw::Component {
public:
    pw::Ref<Square> square;  // the cell the boost acts on

    // An effect without its own animation has nothing to wait for: it acts at once.
    void Start() override;
    void ShowEffect();
    void OnFinished(BoostType boost);
    void OnAnimationEvent(std::string_view name) override;

private:
    pw::Task FinishCor();
    bool finished = false;
};
