/*
 * Plays clips and animator controllers on an engine that each test steps by hand, then checks the
 * animated value, the current state and the events fired. A clip is either built in code and
 * handed to Animation, or read by Animator from a JSON controller in a temporary folder. Each test
 * moves time with Advance or RunFrame, so its checks depend on the sum of the steps before them.
 * EventLog sits on the object that receives the events and keeps their names in order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace {

struct EventLog : pw::Component {
    std::vector<std::string> events;
    // The name arrives as a view, so the log stores a string of its own that can be read after the
    // call.
    void OnAnimationEvent(std::string_view name) override { events.emplace_back(name); }
};

TEST(AnimationTest, ARunTimeClipMovesAlongItsKeysAndFiresItsEventOnce) {
    pw::Engine engine{pw::EngineOptions{}};
    pw::GameObject* field = engine.world().CreateObject("field");
    auto* log = field->AddComponent<EventLog>();
    auto* anim = field->AddComponent<pw::Animation>();
    pw::AnimationClip clip;
    // Each key is a time and a value: 15 at the start, -0.2 at 0.7 s and 0 at 0.8 s.
    clip.curves.push_back({pw::AnimProperty::PositionX, {{0, 15}, {0.7f, -0.2f}, {0.8f, 0}}});
    // The event lies at 1 s, after the last key, so the clip has to run on past its curve for the
    // event to fire.
    clip.events.push_back({1, "EndAnimGamField"});
    anim->AddClip(clip, "appear");
    ASSERT_TRUE(anim->Play("appear"));
    // Halfway to the second key. Only the bounds 0 and 15 are checked, which leaves the shape of
    // the easing between keys open.
    engine.Advance(0.35);
    EXPECT_GT(field->localPosition.x, 0);
    EXPECT_LT(field->localPosition.x, 15);
    engine.Advance(0.35);
    EXPECT_NEAR(field->localPosition.x, -0.2f, 0.05f);  // the overshoot before settling
    EXPECT_TRUE(log->events.empty());
    // The clip has now had 1.05 s, past the last key at 0.8 and the event at 1.
    engine.Advance(0.35);
    EXPECT_FLOAT_EQ(field->localPosition.x, 0);
    EXPECT_EQ(log->events, (std::vector<std::string>{"EndAnimGamField"}));
    // Another full second shows that the clip does not loop and fire its event again.
    engine.Advance(1);
    EXPECT_EQ(log->events.size(), 1u);
}

TEST(AnimationTest, AnAnimatorSwitchesOnTriggersBoolsAndClipEnds) {
    auto dir = std::filesystem::temp_directory_path() / ("pw-anim-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Animators");
    // The controller is named "Animators/Piece" below, without the folder or the .json ending; the
    // engine's third option supplies the folder. "appear" ends with its last key and event at 0.3
    // s, and its "next" leads back to "idle" without a transition.
    std::ofstream(dir / "Animators" / "Piece.json") << R"({
      "start": "idle",
      "states": {
        "idle": { "clip": { "length": 1, "loop": true } },
        "appear": { "clip": { "curves": [ { "property": "scale.x", "keys": [[0, 0], [0.3, 1]] } ],
                              "events": [ { "time": 0.3, "name": "SetAppeared" } ] }, "next": "idle" },
        "package_idle": { "clip": { "length": 1, "loop": true } }
      },
      "transitions": [
        { "from": "any", "to": "appear", "trigger": "appear" },
        { "from": "idle", "to": "package_idle", "bool": "package_idle", "value": true }
      ] })";
    {
        pw::Engine engine{pw::EngineOptions{true, "", dir.string()}};
        // The animator goes on the child and the log on its parent, so events are recorded only if
        // eventsToParent passes them up.
        pw::GameObject* sprite = engine.world().CreateObject("Sprite", engine.world().CreateObject("item"));
        auto* log = sprite->parent()->AddComponent<EventLog>();
        auto* animator = sprite->AddComponent<pw::Animator>();
        animator->controller = "Animators/Piece";
        animator->eventsToParent = true;
        // Waking happened on AddComponent, before the controller was named: start it now.
        animator->Awake();
        EXPECT_EQ(animator->CurrentState(), "idle");
        animator->SetTrigger("appear");
        // A trigger is only noted when it is set; the state changes in the next frame.
        engine.RunFrame();
        EXPECT_EQ(animator->CurrentState(), "appear");
        // 0.4 s outlasts the 0.3 s clip, so the scale has reached 1, the event has fired and the
        // animator is back in "idle".
        engine.Advance(0.4);
        EXPECT_FLOAT_EQ(sprite->localScale.x, 1);
        EXPECT_EQ(log->events, (std::vector<std::string>{"SetAppeared"}));
        EXPECT_EQ(animator->CurrentState(), "idle");
        // This transition starts from "idle" alone, so it can apply only because the clip's end
        // has already led back there.
        animator->SetBool("package_idle", true);
        engine.RunFrame();
        EXPECT_EQ(animator->CurrentState(), "package_idle");
    }
    std::filesystem::remove_all(dir);
}

TEST(AnimationTest, AnAnimatorAtRestWakesOnATriggerAndFadesWhatTheObjectHasNow) {
    auto dir = std::filesystem::temp_directory_path() / ("pw-anim-rest-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Animators");
    // "still" has no clip at all, and "fade" names no next state, so the animator stays in "fade"
    // once its clip is over. The "any" transition with a trigger has to start it again from there.
    std::ofstream(dir / "Animators" / "Fade.json") << R"({
      "start": "still",
      "states": {
        "still": {},
        "fade": { "clip": { "curves": [ { "property": "alpha", "keys": [[0, 1], [0.5, 0]] } ],
                            "events": [ { "time": 0.5, "name": "Faded" } ] } }
      },
      "transitions": [ { "from": "any", "to": "fade", "trigger": "fade" } ] })";
    {
        pw::Engine engine{pw::EngineOptions{true, "", dir.string()}};
        pw::GameObject* badge = engine.world().CreateObject("badge");
        auto* log = badge->AddComponent<EventLog>();
        auto* image = badge->AddComponent<pw::Image>();
        auto* animator = badge->AddComponent<pw::Animator>();
        animator->controller = "Animators/Fade";
        animator->Awake();
        animator->SetTrigger("fade");
        // 0.6 s is past the last key at 0.5 s, so the image, the only thing with an alpha so far,
        // ends at 0.
        engine.Advance(0.6);
        EXPECT_FLOAT_EQ(image->color.a, 0);
        // Long after the clip ended, a group added to the object takes the next fade.
        engine.Advance(2);
        // The group did not exist when the animator woke or when it first faded. What the alpha
        // curve drives must therefore be looked up again for each fade and not kept from an
        // earlier one.
        auto* group = badge->AddComponent<pw::CanvasGroup>();
        animator->SetTrigger("fade");
        engine.Advance(0.25);
        // 0.25 s is half of the fade, so alpha is about 0.5; the tolerance allows for time moving
        // in frames.
        EXPECT_NEAR(group->alpha, 0.5f, 0.1f);
        // The group takes the curve in place of the image. Were the image still driven, its alpha
        // would have jumped back to about 0.5.
        EXPECT_FLOAT_EQ(image->color.a, 0);
        engine.Advance(0.35);
        EXPECT_FLOAT_EQ(group->alpha, 0);
        // One event for each trigger: the long rest between the fades added none.
        EXPECT_EQ(log->events, (std::vector<std::string>{"Faded", "Faded"}));
    }
    std::filesystem::remove_all(dir);
}

// The transition rules an animator's controller is read with: a named state only from that
// state, "any" from every state but never back into the current one without a trigger, a
// state name no state has never, and the first transition that applies wins.
TEST(AnimationTest, AnAnimatorsTransitionsApplyFromTheirStatesInOrder) {
    auto dir = std::filesystem::temp_directory_path() / ("pw-anim-rules-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Animators");
    // Each state fires an event with its own name at time 0, so the log lists the states in the
    // order they were entered. The clips loop after 1 s, and the test stays in each state for less
    // than that, so a loop adds no names.
    std::ofstream(dir / "Animators" / "Rules.json") << R"({
      "start": "a",
      "states": {
        "a": { "clip": { "length": 1, "loop": true, "events": [ { "time": 0, "name": "a" } ] } },
        "b": { "clip": { "length": 1, "loop": true, "events": [ { "time": 0, "name": "b" } ] } },
        "c": { "clip": { "length": 1, "loop": true, "events": [ { "time": 0, "name": "c" } ] } }
      },
      "transitions": [
        { "from": "ghost", "to": "c", "bool": "go" },
        { "from": "any", "to": "b", "bool": "toB" },
        { "from": "b", "to": "a", "trigger": "back" },
        { "from": "b", "to": "c", "trigger": "back" },
        { "from": "a", "to": "c", "int": "n", "equals": 2 }
      ] })";
    {
        pw::Engine engine{pw::EngineOptions{true, "", dir.string()}};
        pw::GameObject* object = engine.world().CreateObject("o");
        auto* log = object->AddComponent<EventLog>();
        auto* animator = object->AddComponent<pw::Animator>();
        animator->controller = "Animators/Rules";
        animator->Awake();
        // The "ghost" transition is listed first and its condition holds from here on, so "c"
        // would be entered at once if an unknown state name were treated like "any".
        animator->SetBool("go", true);
        animator->SetInteger("n", 1);
        engine.Advance(0.1);
        EXPECT_EQ(animator->CurrentState(), "a") << "no state is called ghost; n is not 2";
        animator->SetBool("toB", true);
        engine.Advance(0.1);
        EXPECT_EQ(animator->CurrentState(), "b");
        animator->SetInteger("n", 2);
        engine.Advance(0.1);
        EXPECT_EQ(animator->CurrentState(), "b") << "any does not enter b again, and n counts from a only";
        // toB has to be cleared before the trigger. Left true, the "any" transition would apply in
        // "a" ahead of the one to "c", as it is listed earlier, and lead back to "b".
        animator->SetBool("toB", false);
        animator->SetTrigger("back");
        engine.Advance(0.1);
        // b -> a takes the trigger before b -> c sees it; from a, n = 2 leads on to c.
        EXPECT_EQ(animator->CurrentState(), "c");
        // The second "a" shows that the animator did pass through that state, which the check of
        // CurrentState() alone cannot tell.
        EXPECT_EQ(log->events, (std::vector<std::string>{"a", "b", "a", "c"}));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
