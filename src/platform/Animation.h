#pragma once
// Keyed animation. An AnimationClip moves properties of its object along curves and fires
// named events at given times (delivered as Component::OnAnimationEvent). `Animation`
// plays clips by name, including clips built at run time; `Animator` is a small state
// machine of clips switched by named triggers, booleans and integers, declared as data.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/GameObject.h"

namespace pw {

enum class AnimProperty { PositionX, PositionY, ScaleX, ScaleY, Rotation, Alpha };

struct Keyframe {
    float time;
    float value;
};

// Keys are joined by smooth curves with flat tangents.
struct AnimationCurve {
    AnimProperty property;
    std::vector<Keyframe> keys;
    float Evaluate(float t) const;
};

class SpriteRenderer;
class CanvasGroup;
class Image;

// The components an alpha curve writes, looked up once. Components are only ever added to
// an object, never taken away one by one, so its component count says whether the
// lookup is still current.
struct AlphaTargets {
    void Set(GameObject& target, float alpha);

private:
    size_t componentsSeen = 0;
    bool found = false;
    SpriteRenderer* sprite = nullptr;
    CanvasGroup* group = nullptr;
    Image* image = nullptr;
};

struct AnimationEvent {
    float time;
    std::string name;
};

struct AnimationClip {
    std::string name;
    float length = 0;  // the last key or event when left 0
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;

    float Length() const;
    // Sets the curves' values on `target` at clip time t.
    void Sample(GameObject& target, float t, AlphaTargets& alpha) const;
    static AnimationClip FromJson(const nlohmann::json& j, std::string& error);
};

// Plays the events between two clip times (from, to] on the object's components.
void FireEvents(const AnimationClip& clip, GameObject& target, float from, float to, bool sendToParent);

class Animation : public Component {
public:
    void AddClip(AnimationClip clip, const std::string& name);
    bool Play(const std::string& name);
    bool IsPlaying() const { return playing != nullptr; }
    void LateUpdate() override;

private:
    std::map<std::string, AnimationClip> clips;
    const AnimationClip* playing = nullptr;
    float clipTime = 0;
    AlphaTargets alphaTargets;
};

class Animator : public Component {
public:
    // The state machine, from a resource path such as "Animators/Piece".
    std::string controller;
    bool unscaledTime = false;
    bool eventsToParent = false;  // a picture child reports to the piece that owns it

    // Transitions are only looked at after a parameter or the state changed.
    void SetTrigger(const std::string& name) {
        triggers.insert(name);
        MarkDirty();
    }
    void ResetTrigger(const std::string& name) { triggers.erase(name); }
    void SetBool(const std::string& name, bool v) {
        bools[name] = v;
        MarkDirty();
    }
    bool GetBool(const std::string& name) const;
    void SetInteger(const std::string& name, int v) {
        ints[name] = v;
        MarkDirty();
    }
    int GetInteger(const std::string& name) const;
    // Jumps to a state by name (also "play a clip by name").
    bool Play(const std::string& state);
    const std::string& CurrentState() const;

    void Configure(const nlohmann::json& fields, LoadContext& ctx) override;
    void Awake() override;
    void LateUpdate() override;

    struct State;
    struct Transition {
        std::string from;  // "any" for every state
        std::string to;
        std::string trigger, boolName, intName;
        bool boolValue = true;
        int intValue = 0;
        // The states the names stand for, looked up once with the controller.
        bool fromAny = true;
        const State* fromState = nullptr;  // null for "any" and for a name no state has
        const State* toState = nullptr;
    };
    struct State {
        AnimationClip clip;
        std::string next;  // entered when a non-looping clip ends
        const std::string* name = nullptr;  // its key in the controller
        const State* nextState = nullptr;
        float length = 0;  // the clip's Length(), which a controller's clips never change
    };
    struct Controller {
        std::map<std::string, State> states;
        std::vector<Transition> transitions;
        std::string start;
    };

private:
    void Enter(const std::string& state);
    void Enter(const State& state);
    bool Allowed(const Transition& t) const;
    // A parameter or the state changed: the transitions need a look at the next pass.
    void MarkDirty() {
        dirty = true;
        WakeStage(Stage::LateUpdate);
    }
    void Advance();
    // Whether further passes would change nothing until a parameter or the state changes.
    bool Resting() const;
    std::shared_ptr<const Controller> machine;
    const State* currentState = nullptr;
    float stateTime = 0;
    bool dirty = true;
    std::set<std::string> triggers;
    std::map<std::string, bool> bools;
    std::map<std::string, int> ints;
    AlphaTargets alphaTargets;
};

}  // namespace pw
