/*
 * Runs coroutine step sequences on a real engine and reads from a log how far each had got.
 * Stepper supplies most of the sequences, StartCoroutine hands them to the component that owns
 * them, and Advance or RunFrame moves them on. The fixture gives each test a new engine with one
 * object and one Stepper, whose log pointer it sets before a sequence can start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace {

// A component whose step sequences write what they did into a shared log.
class Stepper : public pw::Component {
public:
    std::vector<std::string>* log = nullptr;

    // The label is taken by value, so the coroutine keeps its own copy across the wait; a
    // reference could outlive the caller's text.
    pw::Task Waits(double seconds, std::string label) {
        log->push_back(label + ":start");
        co_await Wait(seconds);
        log->push_back(label + ":after");
    }
    pw::Task Frames(int n) {
        for (int i = 0; i < n; ++i) co_await NextFrame();
        log->push_back("frames");
    }
    pw::Task Inner() {
        co_await Wait(0.5);
        log->push_back("inner");
    }
    pw::Task Outer() {
        co_await Inner();
        log->push_back("outer");
    }
    pw::Task Throws(double after, std::string label) {
        log->push_back(label + ":start");
        // With `after` at 0 the sequence throws before it has ever waited. The co_await in the
        // function still makes it a coroutine, so the exception arises inside the sequence and not
        // as a plain call's would.
        if (after > 0) co_await Wait(after);
        throw std::runtime_error(label + " went wrong");
    }
    pw::Task AwaitsAThrow() {
        co_await Throws(0.5, "inner");
        log->push_back("not reached");
    }
    // Has no end of its own, so the counter behind `steps` must live for as long as the engine is
    // advanced.
    pw::Task Physics(int* steps) {
        while (true) {
            co_await NextPhysicsStep();
            ++*steps;
        }
    }
};

struct TaskTest : ::testing::Test {
    std::vector<std::string> log;
    pw::Engine engine{pw::EngineOptions{}};
    Stepper* stepper = nullptr;
    pw::GameObject* owner = nullptr;

    void SetUp() override {
        owner = engine.world().CreateObject("owner");
        stepper = owner->AddComponent<Stepper>();
        stepper->log = &log;
    }
};

TEST_F(TaskTest, RunsSynchronouslyUpToItsFirstWait) {
    stepper->StartCoroutine(stepper->Waits(1, "a"));
    // No frame has run yet, so the first entry can only come from StartCoroutine itself.
    EXPECT_EQ(log, (std::vector<std::string>{"a:start"}));
}

TEST_F(TaskTest, WaitsFollowGameTime) {
    stepper->StartCoroutine(stepper->Waits(1, "a"));
    engine.Advance(0.9);
    EXPECT_EQ(log.size(), 1u);
    engine.Advance(0.2);
    EXPECT_EQ(log.back(), "a:after");
}

TEST_F(TaskTest, TimeScaleZeroFreezesWaitsAndPhysicsSteps) {
    int steps = 0;
    stepper->StartCoroutine(stepper->Waits(0.5, "a"));
    stepper->StartCoroutine(stepper->Physics(&steps));
    engine.clock().timeScale = 0;
    engine.Advance(5);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(steps, 0);
    engine.clock().timeScale = 1;
    // Time spent frozen is not made up for: if the 5 s counted too, there would be about 280 steps
    // instead of 30.
    engine.Advance(0.6);
    EXPECT_EQ(log.back(), "a:after");
    // 0.02 s steps: about 30 in 0.6 s.
    EXPECT_NEAR(steps, 30, 2);
}

TEST_F(TaskTest, HalfSpeedDoublesTheRealTimeOfAWait) {
    engine.clock().timeScale = 0.5f;
    stepper->StartCoroutine(stepper->Waits(1, "a"));
    // At half speed 1.5 s are 0.75 s of game time, short of the wait of 1; the next 0.6 s bring it
    // to 1.05.
    engine.Advance(1.5);
    EXPECT_EQ(log.size(), 1u);
    engine.Advance(0.6);
    EXPECT_EQ(log.back(), "a:after");
}

TEST_F(TaskTest, NextFrameResumesOncePerFrame) {
    stepper->StartCoroutine(stepper->Frames(3));
    // The start does not count as a frame: it runs up to the first NextFrame, and three frames
    // then resume the three waits.
    engine.RunFrame();
    engine.RunFrame();
    EXPECT_TRUE(log.empty());
    engine.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"frames"}));
}

TEST_F(TaskTest, AwaitingATaskResumesWhenItFinishes) {
    stepper->StartCoroutine(stepper->Outer());
    engine.Advance(0.6);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(TaskTest, DestroyingTheOwnerEndsItsSequences) {
    stepper->StartCoroutine(stepper->Waits(1, "a"));
    stepper->StartCoroutine(stepper->Outer());
    // Outer is suspended inside Inner here, so the awaited sequence must end along with the one
    // that awaits it. The 2 s that follow would outlast both waits.
    engine.world().Destroy(owner);
    engine.RunFrame();
    engine.Advance(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:start"}));
}

TEST_F(TaskTest, StoppingFromInsideTheSequenceItselfIsSafe) {
    struct SelfStopper : pw::Component {
        int after = 0;
        pw::Task Run() {
            co_await NextFrame();
            StopAllCoroutines();
            ++after;  // the frame is still alive until the end of the frame
            co_await NextFrame();
            ++after;  // never reached: the sequence was stopped
        }
    };
    auto* s = owner->AddComponent<SelfStopper>();
    s->StartCoroutine(s->Run());
    engine.Advance(0.2);
    EXPECT_EQ(s->after, 1);
}

TEST_F(TaskTest, EqualWakeTimesResumeInTheOrderTheySlept) {
    stepper->StartCoroutine(stepper->Waits(0.5, "a"));
    stepper->StartCoroutine(stepper->Waits(0.5, "b"));
    // Both sequences fall asleep at the same moment for the same time, so the wake time alone
    // could not decide which goes first.
    engine.Advance(0.6);
    EXPECT_EQ(log, (std::vector<std::string>{"a:start", "b:start", "a:after", "b:after"}));
}

// A sequence that throws ends there and is logged with its owner's name; its owner's other
// sequences and the frame loop go on. Thrown before the first wait (while starting), after a
// wait, and inside an awaited sequence (which ends the awaiting one with it).
TEST_F(TaskTest, AnExceptionEndsOnlyItsOwnSequenceAndIsLoggedWithItsOwner) {
    struct Case {
        const char* name;
        std::function<pw::Task(Stepper&)> start;
        const char* logged;
    };
    const Case cases[] = {
        {"at once", [](Stepper& s) { return s.Throws(0, "first"); }, "first went wrong"},
        {"after a wait", [](Stepper& s) { return s.Throws(0.2, "later"); }, "later went wrong"},
        {"awaited", [](Stepper& s) { return s.AwaitsAThrow(); }, "inner went wrong"},
    };
    for (const Case& c : cases) {
        log.clear();
        // The rows share one engine and one message log; a name of its own keeps a row from
        // matching the message of an earlier one.
        owner->name = std::string("thrower ") + c.name;
        // Started first, so it is already waiting when the other one throws, and the 1.5 s below
        // leave it time to finish.
        stepper->StartCoroutine(stepper->Waits(1, "sibling"));
        stepper->StartCoroutine(c.start(*stepper));
        engine.Advance(1.5);
        const std::string recent = pw::Log::Recent(5);
        // For the last row this looks for `step sequence of "thrower awaited" stopped: inner went
        // wrong`: the text comes from the awaited sequence, the name from the object that owns
        // both.
        EXPECT_NE(recent.find("step sequence of \"thrower " + std::string(c.name) + "\" stopped: " + c.logged),
                  std::string::npos)
            << c.name << ":\n" << recent;
        EXPECT_EQ(std::count(log.begin(), log.end(), "sibling:after"), 1) << c.name;
        EXPECT_EQ(std::count(log.begin(), log.end(), "not reached"), 0) << c.name;
    }
}

}  // namespace
