#pragma once
// The score bar of the level screen: a slider that fills toward the third star, with the
// three star marks standing where their thresholds fall along it. One per level screen,
// reachable through Instance while it is enabled.

#include <vector>

#include "platform/GameObject.h"
#include "platform/InstanceSlot.h"

class ProgressBarScript : public pw::Component {
public:
    static ProgressBarScript* Instance;

    pw::ObjectRef slider;              // the filled part, anchored at its left end
    float maxWidth = 1;                // a full bar, as a fraction of the slider's width
    std::vector<pw::ObjectRef> stars;  // three marks; each one's first child is its "earned" light

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void OnEnable() override;
    void OnDisable() override;

    // Empties the bar, then places the star marks for the level's thresholds.
    void InitBar();
    void UpdateDisplay(float x);
    void AddValue(float x);
    // A full bar empties itself and answers true.
    bool IsFull();
    void ResetBar();
    void PrepareStars();
    // Lights the marks of the first `count` stars, the ones the score has earned.
    void ShowEarned(int count);
    float Fill() const { return fill; }

private:
    float fill = 0;
    float sliderWidth = -1;  // the slider's width in the scene, read the first time it is drawn full
    pw::InstanceSlot<ProgressBarScript> instance{Instance};
};
