/*
 * Checks what the on-screen counters of a level show: clock or moves, score, lives, gems, best
 * score and goal text. The tests mostly go through Start, which builds a headless game on an
 * injected level 999 and waits until it is in play. They then change the level manager or the
 * stored settings, run a frame so that the counters refresh, and read the Text components back.
 * Some tests read the counters already in the scene, others hang a Counter_ of their own on the
 * canvas. The order matters throughout: a value set after the last frame has not reached the
 * screen yet.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "GameScene.h"
#include "level/LevelManager.h"
#include "platform/Devices.h"
#include "platform/StoredSettings.h"
#include "platform/Widgets.h"
#include "ui/LevelHud.h"

namespace {

// `limit` is kind/amount: "1/20" makes a time level, "0/20" a moves level. The first STARS number,
// 100, is also the score that the goal text quotes.
std::string Level(const char* limit) {
    return std::string("MODE 0\nSIZE 3/3\nLIMIT ") + limit +
           "\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n11 11 11\n11 11 11\n11 11 11\n";
}
// A board big enough to always offer a move, so play is never a reshuffle.
std::string RoomyLevel(const char* limit) {
    std::string text = std::string("MODE 0\nSIZE 7/7\nLIMIT ") + limit +
                       "\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n";
    // Seven rows of seven cells, to agree with SIZE 7/7 above.
    for (int r = 0; r < 7; ++r) text += "11 11 11 11 11 11 11\n";
    return text;
}
const char* kGoals = R"({ "targets": [ { "type": 0, "icon": "score", "color": 0, "targetCount": 100 } ] })";

struct LevelHudTest : ::testing::Test {
    std::unique_ptr<GameScene> app;

    pw::Engine& engine() { return app->engine(); }
    // Valid only once a level manager exists, so call it after Start or StartLevel.
    LevelManager& level() { return *LevelManager::THIS; }
    void Start(const std::string& text) {
        // Destroys the old game before the next one is built. Assignment alone would construct the
        // new GameScene while the old one was still alive, and both share the static
        // LevelManager::THIS. Tests that call Start in a loop depend on this.
        app.reset();
        app = std::make_unique<GameScene>();
        engine().SetDevices(std::make_unique<pw::NullRenderDevice>(), std::make_unique<pw::NullAudioDevice>());
        // Both overrides go in before StartLevel, so that level 999 starts on the test's own text
        // and goals.
        engine().resources().Override("Levels/999", text);
        engine().resources().Override("Targets/Level999", kGoals);
        app->StartLevel(999);
        // A failed ASSERT leaves Start only; the calling test carries on.
        ASSERT_TRUE(Playing());
    }
    // More than a query: it runs the engine for up to 10 seconds until the level is in play. The
    // null check covers the time before a level manager exists.
    bool Playing() {
        return engine().AdvanceUntil(
            [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 10);
    }
    // `path` is relative to the HUD bar. HudText uses the result unchecked, so the object must
    // exist and carry a Text.
    pw::GameObject* Hud(const char* path) { return engine().world().FindPath(std::string("Canvas/Panel/HudBar/") + path); }
    std::string HudText(const char* path) { return Hud(path)->GetComponent<pw::Text>()->text; }
    // Counts over the device's whole history, so the totals add up within a test: a second sound
    // reads 2, not 1. Start brings a new device and so a fresh count.
    int HurrySounds() {
        const auto& h = dynamic_cast<pw::NullAudioDevice&>(engine().audio()).History();
        return static_cast<int>(std::count(h.begin(), h.end(), "sound:timeOut"));
    }
    // Holds the clock at `seconds` left for `span` seconds of play.
    void HoldClock(float seconds, double span) {
        const double until = engine().clock().time + span;
        engine().AdvanceUntil(
            [&] {
                // Written again at every check of the condition, which undoes the countdown in
                // between. The one-second margin below lets the condition end the wait rather than
                // the time cap.
                level().timeleft = seconds;
                return engine().clock().time >= until;
            },
            span + 1);
    }
};

// The seconds are padded to two digits but never split into minutes: 5 reads 00:05 and 130 reads
// 00:130, not 02:10.
TEST_F(LevelHudTest, TheClockShowsSecondsOnlyEvenPastAMinute) {
    Start(Level("1/20"));  // a time level
    struct Case {
        float timeleft;
        const char* shown;
    } cases[] = {{64, "00:64"}, {59, "00:59"}, {5, "00:05"}, {130, "00:130"}};
    for (const Case& c : cases) {
        level().timeleft = c.timeleft;
        engine().RunFrame();
        EXPECT_EQ(HudText("Limit"), c.shown) << c.timeleft;
    }
}

TEST_F(LevelHudTest, TheClockIsDrawnSmallerThanAMoveCount) {
    struct Case {
        const char* limit;
        bool clock;
        float scale;
    } cases[] = {{"1/50", true, 0.68f}, {"0/20", false, 1.0f}};
    for (const Case& c : cases) {
        Start(RoomyLevel(c.limit));
        engine().RunFrame();
        // rfind with position 0 matches only at the start, so this asks whether the text begins
        // with "00:".
        EXPECT_EQ(HudText("Limit").rfind("00:", 0) == 0, c.clock) << c.limit << ": " << HudText("Limit");
        EXPECT_FLOAT_EQ(Hud("Limit")->localScale.x, c.scale) << c.limit;
        EXPECT_FLOAT_EQ(Hud("Limit")->localScale.y, c.scale) << c.limit;
    }
}

// The last case returns to 31.6 after two red ones, which proves that the colour is also taken
// back and not merely set once.
TEST_F(LevelHudTest, TheClockTurnsRedForTheLastHalfMinuteOfPlay) {
    Start(RoomyLevel("1/50"));
    const pw::Color red{0.84705883f, 0, 0, 1}, white{1, 1, 1, 1};
    pw::Text* limit = Hud("Limit")->GetComponent<pw::Text>();
    auto* counter = Hud("Limit")->GetComponent<Counter_>();
    struct Case {
        float timeleft;
        pw::Color colour;
    } cases[] = {{45, white}, {30, red}, {12, red}, {31.6f, white}};
    for (const Case& c : cases) {
        // Red needs a level in play, so each case first makes sure that it is, before the clock
        // value is set.
        ASSERT_TRUE(Playing());
        level().timeleft = c.timeleft;
        engine().RunFrame();
        EXPECT_EQ(limit->color, c.colour) << c.timeleft;
        EXPECT_EQ(counter->alert, c.colour == red) << c.timeleft;
    }
}

TEST_F(LevelHudTest, TheHurrySoundPlaysAtHalfAMinuteLeftAndAtMostEveryHalfMinute) {
    Start(RoomyLevel("1/50"));
    level().timeleft = 31.6f;  // reads 32
    engine().RunFrame();
    EXPECT_EQ(HurrySounds(), 0);
    level().timeleft = 30.4f;  // reads 30
    engine().RunFrame();
    EXPECT_EQ(HurrySounds(), 1) << "the first time the clock reads 30";
    // The first sound has just played. These 29 seconds stay inside the half minute; the 1.5 that
    // follow bring the total to 30.5, just past it.
    HoldClock(20, 29);
    EXPECT_EQ(HurrySounds(), 1) << "not again within half a minute";
    HoldClock(20, 1.5);
    EXPECT_EQ(HurrySounds(), 2) << "again once half a minute has passed";

    // A level closing a panel is not being played: red stays off and so does the sound.
    level().gameStatus(GameState::WaitAfterClose);
    // 31 seconds is longer than the gap between sounds, so another would be due here if the game
    // state did not matter.
    HoldClock(10, 31);
    EXPECT_EQ(Hud("Limit")->GetComponent<pw::Text>()->color, (pw::Color{1, 1, 1, 1}));
    EXPECT_EQ(HurrySounds(), 2);
}

// A limit of 3 is far below 30, so a check on the number alone, without the kind of limit, would
// sound here.
TEST_F(LevelHudTest, AMovesLevelNeverSoundsTheHurry) {
    Start(RoomyLevel("0/20"));
    level().stopTime = true;  // the clock would rewrite the limit
    level().Limit = 3;
    engine().Advance(1);
    EXPECT_EQ(HurrySounds(), 0);
    EXPECT_EQ(HudText("Limit"), "3");
}

// The second round of values comes after a frame has already drawn the first, so a counter that
// filled itself in only once would fail.
TEST_F(LevelHudTest, TheLevelScreenCountersShowTheLevelInPlayAndFollowIt) {
    Start(RoomyLevel("0/20"));
    level().stopTime = true;  // the clock would rewrite the limit
    level().Limit = 20;
    engine().settings().SetInt("Lifes", 4);
    engine().RunFrame();
    EXPECT_EQ(HudText("Level"), "999");
    EXPECT_EQ(HudText("Limit"), "20");
    EXPECT_EQ(HudText("Hearts/Lifes"), "4");

    LevelManager::Score = 1234;
    level().Limit = 17;
    engine().settings().SetInt("Lifes", 2);
    engine().RunFrame();
    EXPECT_EQ(HudText("Score"), "1234");
    EXPECT_EQ(HudText("Limit"), "17");
    EXPECT_EQ(HudText("Hearts/Lifes"), "2");
}

// Does not use Start, which would wait until play begins, when this pop-up has to be caught open.
// The best scores are stored before the level starts, and Score1 is there to catch a panel that
// reads the wrong level.
TEST_F(LevelHudTest, TheGoalPopUpDescribesTheGoalAndTheBestScoreOfTheLevelInPlay) {
    app = std::make_unique<GameScene>();
    engine().SetDevices(std::make_unique<pw::NullRenderDevice>(), std::make_unique<pw::NullAudioDevice>());
    engine().resources().Override("Levels/999", Level("0/20"));
    engine().resources().Override("Targets/Level999", kGoals);
    engine().settings().SetInt("Score999", 4321);
    engine().settings().SetInt("Score1", 55);
    app->StartLevel(999);
    engine().Advance(0.2);  // the pop-up is open
    pw::GameObject* panel = engine().world().FindPath("Canvas/PrePlay");
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    EXPECT_EQ(panel->Find("TargetDescription1")->GetComponent<pw::Text>()->text, "Score 100 points\nto win!");
    EXPECT_EQ(panel->Find("BestScore")->GetComponent<pw::Text>()->text, "Best score:4321");
}

// The object's name alone selects the value, and an unknown name leaves the text as it was. STARS
// begins with 150 here, so TargetScore can be told apart from the goal file's 100.
TEST_F(LevelHudTest, ACounterShowsWhatItsNameAsksForOnTheLevelInPlay) {
    // Three block layers (a block and a double block), two ingredient counts, level 999 itself.
    Start("MODE 0\nSIZE 3/3\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 150/200/300\nCOLLECT COUNT 4/7\nCOLLECT ITEMS 0/0\n"
          "21 51 11\n11 11 11\n11 11 11\n");
    engine().settings().SetInt("Score999", 1234);
    engine().settings().SetInt("Score1", 55);  // level 1's best must not show on level 999
    engine().settings().SetInt("Lifes", 3);
    engine().settings().SetInt("Gems", 27);
    LevelManager::Score = 80;
    level().stopTime = true;  // the clock would rewrite the limit
    level().Limit = 20;
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {{"BestScore", "Best score:1234"}, {"TargetBlocks", "3"}, {"TargetIngr1", "4"}, {"TargetIngr2", "7"},
                 {"TargetScore", "150"},  {"Level", "999"},   {"Score", "80"},  {"Lifes", "3"},
                 {"Gems", "27"},          {"Limit", "20"},    {"Nonsense", "untouched"}};
    pw::GameObject* canvas = engine().world().FindPath("Canvas");
    std::vector<pw::Text*> texts;
    for (const Case& c : cases) {
        pw::GameObject* o = engine().world().CreateObject(c.name, canvas);
        pw::Text* t = o->AddComponent<pw::Text>();
        t->text = "untouched";
        o->AddComponent<Counter_>();
        texts.push_back(t);
    }
    engine().RunFrame();
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i]->text, cases[i].shown) << cases[i].name;

    // An unchanged value is not written again; a changed one is.
    texts[0]->text = "scribbled";
    // BestScore went from 1234 to 2000 and is written over, while TargetBlocks is still 3 and
    // keeps the scribble. The indices follow the order of `cases`, so reordering that table breaks
    // these checks.
    texts[1]->text = "scribbled";
    engine().settings().SetInt("Score999", 2000);
    engine().RunFrame();
    EXPECT_EQ(texts[0]->text, "Best score:2000");
    EXPECT_EQ(texts[1]->text, "scribbled");
}

// Both scores are stored before the first frame and only currentLevel changes after it. A counter
// that refreshed just on a change in the settings would still show 1234.
TEST_F(LevelHudTest, TheBestScoreFollowsTheLevelInPlayWhenTheStoreIsUntouched) {
    Start(Level("0/20"));
    engine().settings().SetInt("Score999", 1234);
    engine().settings().SetInt("Score7", 55);
    pw::GameObject* o = engine().world().CreateObject("BestScore", engine().world().FindPath("Canvas"));
    pw::Text* text = o->AddComponent<pw::Text>();
    o->AddComponent<Counter_>();
    engine().RunFrame();
    EXPECT_EQ(text->text, "Best score:1234");
    level().currentLevel = 7;
    engine().RunFrame();
    EXPECT_EQ(text->text, "Best score:55");
}

// The goal kind picks the entry, and every %n in it becomes star1, so 2500 appears twice in the
// last case. That case also returns to SCORE after other kinds, with a new number.
TEST_F(LevelHudTest, TheGoalDescriptionFollowsTheLevelsGoalKind) {
    Start(Level("0/20"));
    pw::GameObject* o = engine().world().CreateObject("TargetDescription1", engine().world().FindPath("Canvas"));
    pw::Text* text = o->AddComponent<pw::Text>();
    auto* counter = o->AddComponent<Counter_>();
    counter->targetDiscriptions = {"Reach %n, just %n", "Blocks", "Ingredients", "Collect"};
    struct Case {
        Target target;
        int star1;
        const char* shown;
    } cases[] = {{Target::SCORE, 100, "Reach 100, just 100"}, {Target::BLOCKS, 100, "Blocks"},
                 {Target::INGREDIENT, 100, "Ingredients"},    {Target::COLLECT, 100, "Collect"},
                 {Target::SCORE, 2500, "Reach 2500, just 2500"}};
    for (const Case& c : cases) {
        level().target = c.target;
        level().star1 = c.star1;
        engine().RunFrame();
        EXPECT_EQ(text->text, c.shown) << static_cast<int>(c.target);
    }
    // A list too short for the kind shows nothing rather than another kind's words.
    counter->targetDiscriptions = {"Reach %n"};
    counter->OnEnable();
    // COLLECT took the fourth entry above; the list now holds one, so the text must come out
    // empty.
    level().target = Target::COLLECT;
    engine().RunFrame();
    EXPECT_EQ(text->text, "");
}

}  // namespace
