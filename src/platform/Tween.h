#pragma once
// Tweens: a property of an object moves from one value to another over game time with an
// easing curve, after an optional delay, then calls back. A tween whose object is destroyed
// ends silently.

#include <functional>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Math.h"

namespace pw {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InBack, OutBack, InOutBack, OutBounce, OutElastic };

float Evaluate(Ease ease, float t);

enum class TweenProperty { LocalPosition, AnchoredPosition, LocalScale, GroupAlpha };

struct TweenSettings {
    TweenProperty property = TweenProperty::LocalPosition;
    Vec3 to;
    float duration = 0.3f;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    bool ignoreTimeScale = false;  // menus keep moving while the game is paused
    std::function<void()> onComplete;
};

class Tweens {
public:
    // Starts from the property's value when the delay ends.
    void Start(GameObject* target, TweenSettings settings);
    // Removes the tweens of that object without calling their completions.
    void Kill(GameObject* target);
    void Advance(float deltaTime, float unscaledDeltaTime);
    size_t Running() const { return list.size(); }
    void Clear() { list.clear(); }

private:
    struct Active {
        ObjectRef target;
        TweenSettings settings;
        Vec3 from;
        float elapsed = 0;
        bool begun = false;
    };
    std::vector<Active> list;
};

}  // namespace pw
