/*
 * Drives small recording components through a real engine and compares what they wrote with the
 * exact list expected, so that missing, extra and misplaced calls all show. Other tests ask the
 * world directly about delayed destruction, look-ups, positions, screen mapping and tweens. The
 * fixture holds the engine, its world and the list, and the recording components get a pointer to
 * that list when they are added. RunFrame steps one frame and Advance a stretch of seconds; the
 * test of the easing curves needs neither.
 */
#include <gtest/gtest.h>

#include <utility>

#include "platform/Engine.h"

namespace {

struct Recorder : pw::Component {
    std::vector<std::string>* calls = nullptr;
    std::string id;
    explicit Recorder(std::vector<std::string>* c, std::string name) : calls(c), id(std::move(name)) {}
    void Awake() override { calls->push_back(id + ".Awake"); }
    void OnEnable() override { calls->push_back(id + ".OnEnable"); }
    void Start() override { calls->push_back(id + ".Start"); }
    void Update() override { calls->push_back(id + ".Update"); }
    void OnDisable() override { calls->push_back(id + ".OnDisable"); }
    void OnDestroy() override { calls->push_back(id + ".OnDestroy"); }
};

// Logs its Update; can rest, and can wake another component from inside its own Update.
struct Sleeper : pw::Component {
    std::vector<std::string>* calls = nullptr;
    std::string id;
    bool restNext = false;
    Sleeper* wakeOnUpdate = nullptr;
    Sleeper(std::vector<std::string>* c, std::string name) : calls(c), id(std::move(name)) {}
    void Update() override {
        calls->push_back(id);
        // The pointer is cleared before the call, so the other component is woken once. If it
        // stayed set, each later Update would wake that component again and it could not remain at
        // rest.
        if (wakeOnUpdate) std::exchange(wakeOnUpdate, nullptr)->Wake();
        // The request comes after the entry in the log, so a component still shows up in the frame
        // in which it goes to rest. It is cleared as well, or the component would rest again right
        // after being woken.
        if (std::exchange(restNext, false)) RestStage(Stage::Update);
    }
    void Wake() { WakeStage(Stage::Update); }
};

struct WorldTest : ::testing::Test {
    std::vector<std::string> calls;  // outlives the engine, whose end still calls OnDestroy
    pw::Engine engine{pw::EngineOptions{}};
    // Refers into the engine, so it has to be declared after it.
    pw::World& world = engine.world();
};

TEST_F(WorldTest, LifecycleRunsInTheFamiliarOrder) {
    pw::GameObject* o = world.CreateObject("o");
    o->AddComponent<Recorder>(&calls, "r");
    engine.RunFrame();
    o->SetActive(false);
    engine.RunFrame();
    o->SetActive(true);
    // The object is not gone at once: the next frame still updates it, and only then come
    // OnDisable and OnDestroy.
    world.Destroy(o);
    engine.RunFrame();
    // Awake and Start appear once although the object is enabled twice, and the frame it spent
    // inactive adds nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.OnDisable",
                                               "r.OnEnable", "r.Update", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(WorldTest, AnInactiveObjectWakesWhenFirstShown) {
    pw::GameObject* parent = world.CreateObject("parent");
    parent->SetActive(false);
    pw::GameObject* child = world.CreateObject("child", parent);
    child->AddComponent<Recorder>(&calls, "c");
    // The child is inactive only through its parent, and that is enough to hold back even Awake.
    engine.RunFrame();
    EXPECT_TRUE(calls.empty());
    parent->SetActive(true);
    engine.RunFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update"}));
}

TEST_F(WorldTest, ARestingComponentIsSkippedUntilWokenAndThenKeepsItsPlace) {
    std::vector<Sleeper*> s;
    for (const char* id : {"a", "b", "c", "d"}) s.push_back(world.CreateObject(id)->AddComponent<Sleeper>(&calls, id));
    // b and d ask for rest inside their own Update, so the first frame still logs all four and the
    // second only a and c.
    s[1]->restNext = s[3]->restNext = true;
    engine.RunFrame();
    engine.RunFrame();
    // Woken from outside a frame, and during the pass by a component before it (called at
    // once) or after it (called from the next frame on).
    s[3]->Wake();
    // In this frame a wakes b and then goes to rest itself. The turn of b is still to come, so it
    // runs in the same pass, between a and c.
    s[0]->wakeOnUpdate = s[1];
    s[0]->restNext = true;
    engine.RunFrame();
    // By the time c wakes a, the turn of a has passed: this frame logs b, c, d, and the next one
    // has a in front again.
    s[2]->wakeOnUpdate = s[0];
    engine.RunFrame();
    engine.RunFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "d",  //
                                               "a", "c",            //
                                               "a", "b", "c", "d",  //
                                               "b", "c", "d",       //
                                               "a", "b", "c", "d"}));
}

// Logs its LateUpdate only; the world learns that its kind has no Update.
struct LateOnly : pw::Component {
    std::vector<std::string>* calls = nullptr;
    std::string id;
    LateOnly(std::vector<std::string>* c, std::string name) : calls(c), id(std::move(name)) {}
    void LateUpdate() override { calls->push_back(id + ".Late"); }
};
// The same kind with an Update of its own: what the world learned of its base is not its.
struct LateAndUpdate : LateOnly {
    using LateOnly::LateOnly;
    void Update() override { calls->push_back(id + ".Update"); }
};

TEST_F(WorldTest, AKindWithoutAStageIsLearnedOnceAndOnlyForThatKind) {
    world.CreateObject("a")->AddComponent<LateOnly>(&calls, "a");
    // This frame lets the world learn about LateOnly before the derived kind arrives. If the
    // derived kind took over what was learned, `b.Update` would be missing below.
    engine.RunFrame();
    world.CreateObject("b")->AddComponent<LateAndUpdate>(&calls, "b");
    world.CreateObject("c")->AddComponent<LateOnly>(&calls, "c");
    engine.RunFrame();
    engine.RunFrame();
    // The stages run one after the other over all objects: `b.Update` comes before `a.Late`
    // although a was created first.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Late",                      //
                                               "b.Update", "a.Late", "b.Late", "c.Late",  //
                                               "b.Update", "a.Late", "b.Late", "c.Late"}));
}

TEST_F(WorldTest, DelayedDestroyFollowsGameTimeAndRefsTurnEmpty) {
    pw::GameObject* o = world.CreateObject("o");
    pw::ObjectRef ref(o);
    world.Destroy(o, 1.5f);
    // 1.4 s fall short of the delay of 1.5, and 0.2 more pass it. From then on `o` must not be
    // used, so the test asks the reference and the world instead.
    engine.Advance(1.4);
    EXPECT_TRUE(ref);
    engine.Advance(0.2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.FindPath("o"), nullptr);
}

TEST_F(WorldTest, FindsByPathNameAndTag) {
    pw::GameObject* canvas = world.CreateObject("CanvasGlobal");
    pw::GameObject* menu = world.CreateObject("MenuComplete", canvas);
    pw::GameObject* next = world.CreateObject("Next", world.CreateObject("Image", menu));
    next->SetTag("Button");
    EXPECT_EQ(world.FindPath("CanvasGlobal/MenuComplete/Image/Next"), next);
    // A missing step in the middle of a path gives null, even though an object named Next exists
    // further down.
    EXPECT_EQ(world.FindPath("CanvasGlobal/Missing/Next"), nullptr);
    EXPECT_EQ(world.FindByName("Next"), next);
    EXPECT_EQ(world.FindWithTag("Button"), (std::vector<pw::GameObject*>{next}));
    // Next lies two levels below the menu, so destroying the menu has to take it out of the tag
    // look-up as well.
    world.Destroy(menu);
    engine.RunFrame();
    EXPECT_TRUE(world.FindWithTag("Button").empty());
}

TEST_F(WorldTest, PositionsComposeThroughParents) {
    pw::GameObject* field = world.CreateObject("field");
    field->localPosition = {2, 1, 0};
    field->localScale = {2, 2, 1};
    pw::GameObject* cell = world.CreateObject("cell", field);
    cell->localPosition = {1.2f, -1.2f, 0};
    pw::Vec3 p = cell->Position();
    // Scale first, then offset: 2 + 2 * 1.2 = 4.4 and 1 + 2 * -1.2 = -1.4.
    EXPECT_FLOAT_EQ(p.x, 4.4f);
    EXPECT_FLOAT_EQ(p.y, -1.4f);
    cell->SetPosition({0, 0, 0});
    // SetPosition goes the other way through the parent: (0 - 2) / 2 = -1 and (0 - 1) / 2 = -0.5.
    EXPECT_FLOAT_EQ(cell->localPosition.x, -1);
    EXPECT_FLOAT_EQ(cell->localPosition.y, -0.5f);
}

TEST_F(WorldTest, ScreenAndWorldCoordinatesRoundTrip) {
    world.camera().orthographicSize = 6.5f;
    pw::Vec3 w = engine.ScreenToWorld({360, 640});
    EXPECT_NEAR(w.x, 0, 1e-4);
    EXPECT_NEAR(w.y, 0, 1e-4);
    // Screen y grows downwards and world y upwards, so the top edge is +6.5: the orthographic size
    // is half the visible height.
    pw::Vec3 top = engine.ScreenToWorld({360, 0});
    EXPECT_NEAR(top.y, 6.5f, 1e-4);
    pw::Vec2 back = engine.WorldToScreen({1.2f, -2.4f, 0});
    pw::Vec3 again = engine.ScreenToWorld(back);
    EXPECT_NEAR(again.x, 1.2f, 1e-4);
    EXPECT_NEAR(again.y, -2.4f, 1e-4);
}

TEST_F(WorldTest, TweensEaseToTheirTargetAndCallBack) {
    pw::GameObject* o = world.CreateObject("o");
    bool done = false;
    world.tweens().Start(o, {pw::TweenProperty::LocalPosition, {3, 0, 0}, 0.5f, 0.25f, pw::Ease::OutBack, false, [&] { done = true; }});
    // The two times given to the tween add up to 0.75 s. At 0.2 s it has not moved, at 0.6 it is
    // on its way, and at 0.8 it is over.
    engine.Advance(0.2);
    EXPECT_FLOAT_EQ(o->localPosition.x, 0);
    engine.Advance(0.4);
    EXPECT_FALSE(done);
    // OutBack goes past its target before it settles, so only a lower bound is checked on the way.
    EXPECT_GT(o->localPosition.x, 2.5f);
    engine.Advance(0.2);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(o->localPosition.x, 3);
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (pw::Ease e : {pw::Ease::Linear, pw::Ease::InQuad, pw::Ease::OutQuad, pw::Ease::InOutQuad, pw::Ease::InCubic,
                       pw::Ease::OutCubic, pw::Ease::InOutCubic, pw::Ease::InBack, pw::Ease::OutBack, pw::Ease::InOutBack,
                       pw::Ease::OutBounce, pw::Ease::OutElastic}) {
        EXPECT_NEAR(pw::Evaluate(e, 0), 0, 1e-5) << static_cast<int>(e);
        // A curve that ended off 1 would leave a tween beside its target. The small tolerance
        // allows for float rounding, and the number printed tells which curve failed.
        EXPECT_NEAR(pw::Evaluate(e, 1), 1, 1e-5) << static_cast<int>(e);
    }
    EXPECT_GT(pw::Evaluate(pw::Ease::OutBack, 0.7f), 1.0f);  // the overshoot that makes pop-ins lively
    EXPECT_LT(pw::Evaluate(pw::Ease::InBack, 0.2f), 0.0f);
}

// Component look-ups are remembered per object; each answer must still follow what the
// object holds when components arrive and go.
struct Part : pw::Component {};
struct Wheel : Part {};
struct Looker : pw::Component {
    Part** seen = nullptr;
    void OnDestroy() override { *seen = gameObject()->GetComponent<Part>(); }
};

TEST_F(WorldTest, ComponentLookUpsFollowComponentsAddedAndDestroyed) {
    pw::GameObject* o = world.CreateObject("o");
    // Asked before there is a Part, so that a remembered null has to give way once the wheel is
    // added.
    EXPECT_EQ(o->GetComponent<Part>(), nullptr);
    Wheel* wheel = o->AddComponent<Wheel>();
    EXPECT_EQ(o->GetComponent<Part>(), wheel) << "found through its base, once added";
    EXPECT_EQ(o->GetComponent<Wheel>(), wheel);
    Part* part = o->AddComponent<Part>();
    // The order of adding decides, not the closer type: the wheel was there before the plain Part.
    EXPECT_EQ(o->GetComponent<Part>(), wheel) << "the first one still answers";
    (void)part;

    // While the object goes, a component asking for another one sees those already gone.
    Part* seenAtEnd = wheel;
    Looker* looker = o->AddComponent<Looker>();
    looker->seen = &seenAtEnd;
    engine.RunFrame();
    world.Destroy(o);
    engine.RunFrame();
    // The variable started out as the wheel, so null shows both that OnDestroy ran and that it
    // found neither the wheel nor the part.
    EXPECT_EQ(seenAtEnd, nullptr);
}

}  // namespace
