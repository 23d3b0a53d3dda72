/*
 * Computes easing curves and moves object properties along them. Start only queues a tween;
 * Advance ages it, captures its starting value once the delay is over, writes the eased value and
 * gathers the callbacks of finished tweens. A finished tween has its target emptied, the same
 * state as one whose object is gone, so a single sweep removes both before the callbacks run.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Widgets.h"

namespace pw {

float Evaluate(Ease ease, float t) {
    // Only the input is clamped: the Back and Elastic curves leave 0..1 on the way, as InBack does
    // at 0.5 with about -0.088.
    t = Clamp01(t);
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        // Four arcs of one parabola that meet at 1: at t = 1 / 2.75 the first gives 7.5625 /
        // 7.5625 = 1. The later arcs dip to 0.75, 0.9375 and 0.984375.
        case Ease::OutBounce: {
            constexpr float n1 = 7.5625f, d1 = 2.75f;
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
            if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
        case Ease::OutElastic: {
            // The formula gives about 1.0005 at t = 1, so both ends are returned exactly.
            if (t == 0 || t == 1) return t;
            constexpr float c4 = 2 * std::numbers::pi_v<float> / 3;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        }
    }
    return t;
}

static Vec3 Read(GameObject& o, TweenProperty p) {
    switch (p) {
        case TweenProperty::LocalPosition: return o.localPosition;
        case TweenProperty::AnchoredPosition: return {o.rect.anchoredPosition.x, o.rect.anchoredPosition.y, 0};
        case TweenProperty::LocalScale: return o.localScale;
        // A missing CanvasGroup reads as opaque, and Write adds one, so a fade needs no
        // preparation. Alpha travels in x.
        case TweenProperty::GroupAlpha: {
            auto* g = o.GetComponent<CanvasGroup>();
            return {g ? g->alpha : 1, 0, 0};
        }
    }
    return {};
}

static void Write(GameObject& o, TweenProperty p, Vec3 v) {
    switch (p) {
        case TweenProperty::LocalPosition: o.localPosition = v; break;
        case TweenProperty::AnchoredPosition: o.rect.anchoredPosition = {v.x, v.y}; break;
        case TweenProperty::LocalScale: o.localScale = v; break;
        case TweenProperty::GroupAlpha: {
            auto* g = o.GetComponent<CanvasGroup>();
            if (!g) g = o.AddComponent<CanvasGroup>();
            g->alpha = v.x;
            break;
        }
    }
}

void Tweens::Start(GameObject* target, TweenSettings settings) {
    if (!target) return;
    // Tweens already on the same property stay; both write, and the later one in the list wins.
    list.push_back(Active{ObjectRef(target), std::move(settings), {}, 0, false});
}

void Tweens::Kill(GameObject* target) {
    // Callbacks that a running Advance has already gathered have left the list, so they still run.
    std::erase_if(list, [&](const Active& r) { return r.target.get() == target; });
}

void Tweens::Advance(float deltaTime, float unscaledDeltaTime) {
    // Completions may start new tweens; they begin next frame.
    std::vector<std::function<void()>> completed;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Active& r = list[i];
        GameObject* o = r.target.get();
        if (!o) continue;
        r.elapsed += r.settings.ignoreTimeScale ? unscaledDeltaTime : deltaTime;
        // Time beyond the delay counts: with delay 0.5 and elapsed 0.6, the tween begins at t =
        // 0.1.
        float t = r.elapsed - r.settings.delay;
        if (t < 0) continue;
        if (!r.begun) {
            r.begun = true;
            r.from = Read(*o, r.settings.property);
        }
        // A zero duration jumps straight to the end and avoids dividing by zero.
        float u = r.settings.duration > 0 ? Clamp01(t / r.settings.duration) : 1;
        Write(*o, r.settings.property, Lerp(r.from, r.settings.to, Evaluate(r.settings.ease, u)));
        if (u >= 1) {
            if (r.settings.onComplete) completed.push_back(std::move(r.settings.onComplete));
            r.target = ObjectRef();
        }
    }
    std::erase_if(list, [](const Active& r) { return !r.target; });
    // Run last because a callback may call Start, and growing the list would invalidate the
    // reference r held in the loop.
    for (auto& f : completed) f();
}

}  // namespace pw
