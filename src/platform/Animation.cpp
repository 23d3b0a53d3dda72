/*
 * Evaluates keyed curves, writes their values to an object and sends timed events to its
 * components, for two players that work in LateUpdate. Both move their clip time on, call Sample
 * and then FireEvents, so receivers see the pose of that moment, except that events up to a loop's
 * end go out before the wrapped pose is set. Animation plays clips it owns; Animator walks a
 * controller read from JSON and shared through a cache. Either rests its stage when idle, so a
 * change that should move it again has to wake it.
 */
#include "platform/Animation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Sprite.h"
#include "platform/Widgets.h"

namespace pw {

// Outside its keys the curve holds the first or last value, and without keys it gives 0. The
// search takes the first key at or after t, so keys must be in time order; FromJson sorts them,
// while a clip built in code has to arrive sorted.
float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const Keyframe& a = keys[i - 1];
            const Keyframe& b = keys[i];
            float span = b.time - a.time;
            float u = span > 0 ? (t - a.time) / span : 1;
            // Eases in and out: between value 0 at time 0 and value 10 at time 1, t = 0.25 gives
            // the weight 0.0625 * 2.5 = 0.15625, so 1.5625 where a straight line would give 2.5.
            return a.value + (b.value - a.value) * (u * u * (3 - 2 * u));
        }
    }
    return keys.back().value;
}

// A positive length wins even when keys or events lie beyond it. Otherwise the latest key or event
// decides, taking the last key of each curve as its latest. This walks the whole clip, which is
// why Animator keeps the result in State::length.
float AnimationClip::Length() const {
    if (length > 0) return length;
    float l = 0;
    for (auto& c : curves)
        if (!c.keys.empty()) l = std::max(l, c.keys.back().time);
    for (auto& e : events) l = std::max(l, e.time);
    return l;
}

// The pointers belong to the object of the last lookup, so one AlphaTargets must serve one object:
// another with the same component count would not trigger a new lookup. A CanvasGroup takes the
// alpha instead of an Image, while a SpriteRenderer is written in addition to either.
void AlphaTargets::Set(GameObject& target, float a) {
    if (!found || componentsSeen != target.components().size()) {
        found = true;
        componentsSeen = target.components().size();
        sprite = target.GetComponent<SpriteRenderer>();
        group = target.GetComponent<CanvasGroup>();
        image = group ? nullptr : target.GetComponent<Image>();
    }
    if (sprite) sprite->color.a = a;
    if (group) group->alpha = a;
    else if (image) image->color.a = a;
}

// Only properties that have a curve are written; the others keep what the previous clip or other
// code left there. With two curves for one property, the later one wins.
void AnimationClip::Sample(GameObject& target, float t, AlphaTargets& alpha) const {
    for (const AnimationCurve& c : curves) {
        float v = c.Evaluate(t);
        switch (c.property) {
            case AnimProperty::PositionX: target.localPosition.x = v; break;
            case AnimProperty::PositionY: target.localPosition.y = v; break;
            case AnimProperty::ScaleX: target.localScale.x = v; break;
            case AnimProperty::ScaleY: target.localScale.y = v; break;
            case AnimProperty::Rotation: target.localRotation = v; break;
            case AnimProperty::Alpha: alpha.Set(target, v); break;
        }
    }
}

// A failure is reported through `error` alone, and the clip read so far is still returned, so
// callers must test the text. It is never cleared here and has to come in empty. Values of an
// unexpected JSON type can also throw, which LoadController catches for controllers.
AnimationClip AnimationClip::FromJson(const nlohmann::json& j, std::string& error) {
    static const std::unordered_map<std::string, AnimProperty> names = {
        {"position.x", AnimProperty::PositionX}, {"position.y", AnimProperty::PositionY},
        {"scale.x", AnimProperty::ScaleX},       {"scale.y", AnimProperty::ScaleY},
        {"rotation", AnimProperty::Rotation},    {"alpha", AnimProperty::Alpha}};
    AnimationClip clip;
    if (!j.is_object()) {
        error = "a clip must be an object";
        return clip;
    }
    clip.length = Fields::Float(j, "length", 0);
    clip.loop = Fields::Bool(j, "loop", false);
    if (j.contains("curves")) {
        for (const auto& c : j["curves"]) {
            std::string prop = Fields::String(c, "property");
            auto it = names.find(prop);
            if (it == names.end()) {
                error = "unknown animated property \"" + prop + "\"";
                return clip;
            }
            AnimationCurve curve{it->second, {}};
            for (const auto& k : c.value("keys", nlohmann::json::array())) {
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) {
                    error = "a key is [time, value]";
                    return clip;
                }
                curve.keys.push_back({k[0].get<float>(), k[1].get<float>()});
            }
            // Evaluate and Length both rely on this order.
            std::sort(curve.keys.begin(), curve.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
            clip.curves.push_back(std::move(curve));
        }
    }
    if (j.contains("events"))
        for (const auto& e : j["events"]) clip.events.push_back({Fields::Float(e, "time", 0), Fields::String(e, "name")});
    return clip;
}

// The start is excluded and the end included, so adjoining passes share no event: one at 0.2 fires
// in (0.1, 0.2] and not again in (0.2, 0.3]. Callers pass -1 as `from` to include events at time
// 0. Events go out in the clip's list order, which need not be time order.
void FireEvents(const AnimationClip& clip, GameObject& target, float from, float to, bool sendToParent) {
    for (const AnimationEvent& e : clip.events) {
        if (e.time > from && e.time <= to) {
            GameObject* receiver = sendToParent && target.parent() ? target.parent() : &target;
            // The receiver may add components while handling; index rather than iterate.
            for (size_t i = 0; i < receiver->components().size(); ++i) receiver->components()[i]->OnAnimationEvent(e.name);
        }
    }
}

void Animation::AddClip(AnimationClip clip, const std::string& name) {
    clip.name = name;
    clips[name] = std::move(clip);
}

// Starts from time 0 even if the same clip is already playing. An unknown name returns false and
// leaves the current clip running.
bool Animation::Play(const std::string& name) {
    auto it = clips.find(name);
    if (it == clips.end()) return false;
    playing = &it->second;
    clipTime = 0;
    // LateUpdate rests this stage once nothing plays, so without the wake a new clip would stay on
    // its first pose.
    WakeStage(Stage::LateUpdate);
    playing->Sample(*gameObject(), 0, alphaTargets);
    FireEvents(*playing, *gameObject(), -1, 0, false);
    return true;
}

void Animation::LateUpdate() {
    if (!playing) {
        RestStage(Stage::LateUpdate);
        return;
    }
    const AnimationClip* clip = playing;
    float before = clipTime;
    clipTime += world().engine().clock().deltaTime;
    float length = clip->Length();
    if (clip->loop && length > 0) {
        if (clipTime >= length) {
            FireEvents(*clip, *gameObject(), before, length, false);
            clipTime -= length;
            before = -1;
        }
        clip->Sample(*gameObject(), clipTime, alphaTargets);
        FireEvents(*clip, *gameObject(), before, clipTime, false);
        return;
    }
    float t = std::min(clipTime, length);
    clip->Sample(*gameObject(), t, alphaTargets);
    // Cleared before the events go out, so a receiver that calls Play on the last event keeps its
    // new clip.
    if (clipTime >= length) playing = nullptr;
    FireEvents(*clip, *gameObject(), before, t, false);
}

static std::shared_ptr<const Animator::Controller> ReadController(Resources& res, const std::string& path);

// Controllers are shared by every animator that names them. A controller file of the wrong
// shape leaves its animators without one; the library's type errors stop here.
static std::shared_ptr<const Animator::Controller> LoadController(Resources& res, const std::string& path) {
    try {
        return ReadController(res, path);
    } catch (const nlohmann::json::exception& failure) {
        Log::Error(path + ": not a usable animator controller: " + failure.what());
        return nullptr;
    }
}

static std::shared_ptr<const Animator::Controller> ReadController(Resources& res, const std::string& path) {
    static std::unordered_map<std::string, std::shared_ptr<const Animator::Controller>> cache;
    // The resource root is part of the key, so the same path under another root is a separate
    // controller. Only controllers read successfully are stored; a failed one is tried again for
    // the next animator that names it.
    auto cached = cache.find(res.root().string() + "|" + path);
    if (cached != cache.end()) return cached->second;
    auto machine = std::make_shared<Animator::Controller>();
    const nlohmann::json* j = res.Json(path);
    if (!j) return nullptr;
    if (!j->is_object()) {
        Log::Error(path + ": an animator controller must be an object");
        return nullptr;
    }
    std::string error;
    const nlohmann::json states = j->value("states", nlohmann::json::object());
    for (auto& [name, st] : states.items()) {
        Animator::State state;
        // A state without a clip gets an empty one of length 0.
        state.clip = AnimationClip::FromJson(st.value("clip", nlohmann::json::object()), error);
        state.clip.name = name;
        state.next = Fields::String(st, "next");
        if (!error.empty()) {
            Log::Error(path + ": state \"" + name + "\": " + error);
            return nullptr;
        }
        machine->states[name] = std::move(state);
    }
    for (const auto& t : j->value("transitions", nlohmann::json::array())) {
        Animator::Transition tr;
        tr.from = Fields::String(t, "from", "any");
        tr.to = Fields::String(t, "to");
        tr.trigger = Fields::String(t, "trigger");
        tr.boolName = Fields::String(t, "bool");
        tr.boolValue = Fields::Bool(t, "value", true);
        tr.intName = Fields::String(t, "int");
        tr.intValue = Fields::Int(t, "equals", 0);
        // An unknown target rejects the whole controller, which lets toState be looked up below
        // without a check. An unknown `from` is accepted: its fromState stays null and never
        // equals a current state.
        if (!machine->states.count(tr.to)) {
            Log::Error(path + ": a transition leads to the unknown state \"" + tr.to + "\"");
            return nullptr;
        }
        machine->transitions.push_back(std::move(tr));
    }
    // Without a "start" the first state in the map's sorted order is used, not the first one in
    // the file.
    machine->start = Fields::String(*j, "start", machine->states.empty() ? "" : machine->states.begin()->first);
    // The map's nodes stay where they are, so states can point at each other.
    for (auto& [name, state] : machine->states) {
        state.name = &name;
        state.length = state.clip.Length();
        auto next = machine->states.find(state.next);
        // A missing or unknown `next` gives null, and the state then holds its last frame.
        state.nextState = state.next.empty() || next == machine->states.end() ? nullptr : &next->second;
    }
    for (Animator::Transition& tr : machine->transitions) {
        auto from = machine->states.find(tr.from);
        tr.fromAny = tr.from == "any";
        tr.fromState = tr.fromAny || from == machine->states.end() ? nullptr : &from->second;
        tr.toState = &machine->states.find(tr.to)->second;
    }
    cache[res.root().string() + "|" + path] = machine;
    return machine;
}

// A plain string is a short form that names the controller and leaves both options as they are.
void Animator::Configure(const nlohmann::json& fields, LoadContext& ctx) {
    if (fields.is_string()) {
        controller = fields.get<std::string>();
        return;
    }
    controller = Fields::String(fields, "controller");
    unscaledTime = Fields::Bool(fields, "unscaledTime", false);
    eventsToParent = Fields::Bool(fields, "eventsToParent", false);
    (void)ctx;
}

// If no state is entered here, because there is no controller or its start names no state, the
// animator stays idle. With a loaded controller, Play can still enter a state later.
void Animator::Awake() {
    if (controller.empty()) return;
    machine = LoadController(world().engine().resources(), controller);
    if (!machine) {
        Log::Error("animator of \"" + gameObject()->name + "\": no usable controller \"" + controller + "\"");
        return;
    }
    if (!machine->start.empty()) Enter(machine->start);
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools.find(name);
    return it != bools.end() && it->second;
}

int Animator::GetInteger(const std::string& name) const {
    auto it = ints.find(name);
    return it == ints.end() ? 0 : it->second;
}

const std::string& Animator::CurrentState() const {
    static const std::string none;
    return currentState ? *currentState->name : none;
}

bool Animator::Play(const std::string& state) {
    if (!machine || !machine->states.count(state)) return false;
    Enter(state);
    return true;
}

void Animator::Enter(const std::string& state) {
    auto it = machine->states.find(state);
    if (it == machine->states.end()) return;
    Enter(it->second);
}

// Marks the animator dirty so that the next pass checks the transitions leaving the new state. The
// events come last because a receiver may call Play and enter yet another state, which must not be
// overwritten here.
void Animator::Enter(const State& state) {
    currentState = &state;
    stateTime = 0;
    MarkDirty();
    if (!currentState->clip.curves.empty()) currentState->clip.Sample(*gameObject(), 0, alphaTargets);
    FireEvents(currentState->clip, *gameObject(), -1, 0, eventsToParent);
}

// Only the first condition present counts, in the order trigger, bool, integer; a transition with
// none is never taken. An "any" transition into the current state needs a trigger, since a bool
// that stays true would otherwise restart the state on every pass.
bool Animator::Allowed(const Transition& t) const {
    if (t.fromAny ? t.toState == currentState && t.trigger.empty() : t.fromState != currentState) return false;
    if (!t.trigger.empty()) return !triggers.empty() && triggers.count(t.trigger) > 0;
    if (!t.boolName.empty()) return GetBool(t.boolName) == t.boolValue;
    if (!t.intName.empty()) return GetInteger(t.intName) == t.intValue;
    return false;
}

void Animator::LateUpdate() {
    Advance();
    // Most animators rest most of the time: a piece in its still idle, a spent effect.
    if (Resting()) RestStage(Stage::LateUpdate);
}

// A set dirty flag keeps the animator awake, including one set by Enter or by an event receiver
// during the pass just made.
bool Animator::Resting() const {
    if (dirty) return false;
    if (!machine || !currentState) return true;
    const AnimationClip& clip = currentState->clip;
    if (clip.loop && clip.curves.empty() && clip.events.empty()) return true;
    if (clip.loop && currentState->length > 0) return false;
    return stateTime >= currentState->length;
}

void Animator::Advance() {
    if (!machine || !currentState) return;
    if (dirty) {
        // Cleared before the loop because Enter sets it again. At most one transition is taken
        // here per pass, the first allowed one in file order, so a chain of two needs two passes.
        dirty = false;
        for (const Transition& t : machine->transitions) {
            if (Allowed(t)) {
                // A trigger is used up only by the transition that takes it; otherwise it stays
                // set until one does or ResetTrigger removes it. Erasing before Enter keeps a
                // trigger that a receiver sets again during the entry events.
                if (!t.trigger.empty()) triggers.erase(t.trigger);
                Enter(*t.toState);
                break;
            }
        }
    }
    const Clock& clock = world().engine().clock();
    float dt = unscaledTime ? clock.unscaledDeltaTime : clock.deltaTime;
    if (dt <= 0) return;
    // Read after the transitions, so a state entered above already moves on by this frame's time.
    const AnimationClip& clip = currentState->clip;
    // A resting loop with nothing to move or announce costs nothing.
    if (clip.loop && clip.curves.empty() && clip.events.empty()) return;
    const float length = currentState->length;
    float before = stateTime;
    stateTime += dt;
    if (clip.loop && length > 0) {
        if (stateTime >= length) {
            FireEvents(clip, *gameObject(), before, length, eventsToParent);
            // A frame may span several loops: with length 0.5, going from 0.4 by 0.8 reaches 1.2
            // and leaves about 0.2. Events after 0.4 up to 0.5 fire above, then those from the
            // start up to 0.2 fire below.
            stateTime = std::fmod(stateTime, length);
            before = -1;
        }
        if (!clip.curves.empty()) clip.Sample(*gameObject(), stateTime, alphaTargets);
        FireEvents(clip, *gameObject(), before, stateTime, eventsToParent);
        return;
    }
    if (before >= length) return;  // resting on the last frame
    float t = std::min(stateTime, length);
    if (!clip.curves.empty()) clip.Sample(*gameObject(), t, alphaTargets);
    const State* was = currentState;
    FireEvents(clip, *gameObject(), before, t, eventsToParent);
    // A receiver may have changed the state during the events, and its choice wins over `next`.
    // The time test covers a receiver that restarted the same state, as stateTime is then back at
    // 0.
    if (stateTime >= length && currentState == was && was->nextState) Enter(*was->nextState);
}

}  // namespace pw
