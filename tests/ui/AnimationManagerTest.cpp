/*
 * Drives the menus of the running game through their buttons and the back key, then checks what
 * follows: visible panels, the level's status, the clock's time scale, stored settings, lives,
 * gems and sounds. A test starts a level, brings about a status or score, and runs the engine
 * between steps, since some effects come only after a menu has had time to animate. Score, lives
 * and gems are static, so tests set them or read them first where the exact number matters.
 */
#include <gtest/gtest.h>

#include "MenuScene.h"
#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "platform/StoredSettings.h"
#include "platform/Widgets.h"
#include "progress/InitScript.h"
#include "ui/AnimationManager.h"

namespace {

// Gives the shared menu scene this suite's name; ContinueOfferTest below extends it.
struct AnimationManagerTest : menus::MenuScene {};

TEST_F(AnimationManagerTest, ThePauseMenuPausesOnceOpenAndItsButtonsMoveTheLevelOn) {
    Start();
    Press("Canvas/Panel/Pause");
    EXPECT_EQ(level().gameStatus(), GameState::Playing) << "pauses only when the menu has finished opening";
    engine().Advance(0.4);
    EXPECT_EQ(level().gameStatus(), GameState::Pause);
    EXPECT_EQ(engine().clock().timeScale, 0);

    // Resume: closing moves a paused level to WaitAfterClose, then Play makes it Playing.
    level().gameStatus(GameState::Pause);
    Press("CanvasGlobal/MenuPause/Image/Play");
    EXPECT_EQ(level().gameStatus(), GameState::Playing);
    EXPECT_EQ(engine().clock().timeScale, 1);
    EXPECT_FALSE(Shown("CanvasGlobal/MenuPause"));

    // The back key on the pause menu does nothing; closing it any other way leaves WaitAfterClose.
    Press("Canvas/Panel/Pause");
    engine().Advance(0.4);
    Back();
    EXPECT_TRUE(Shown("CanvasGlobal/MenuPause"));
    EXPECT_EQ(level().gameStatus(), GameState::Pause);
    Panel("MenuPause")->GetComponent<AnimationManager>()->CloseMenu();
    EXPECT_EQ(level().gameStatus(), GameState::WaitAfterClose);
}

TEST_F(AnimationManagerTest, GivingUpFromThePauseMenuFailsTheLevelAndItsPlayButtonOffersTheLevelAgain) {
    Start();
    Press("Canvas/Panel/Pause");
    engine().Advance(0.4);
    Press("CanvasGlobal/MenuPause/Image/Quit");
    EXPECT_EQ(level().gameStatus(), GameState::GameOver);
    // Pausing had set the scale to 0, and giving up has to undo that just as resuming does.
    EXPECT_EQ(engine().clock().timeScale, 1);
    EXPECT_TRUE(Shown("CanvasGlobal/MenuFailed"));
    EXPECT_FALSE(Shown("CanvasGlobal/MenuPause"));

    engine().Advance(0.5);
    Press("CanvasGlobal/MenuFailed/Image/Play");
    EXPECT_EQ(level().gameStatus(), GameState::Map);
    EXPECT_FALSE(Shown("CanvasGlobal/MenuFailed"));
    EXPECT_TRUE(Shown("CanvasGlobal/MenuPlay"));
    EXPECT_EQ(Text("CanvasGlobal/MenuPlay/Image/Title"), "Level 1");
}

TEST_F(AnimationManagerTest, AfterAWinThePlayMenuOffersTheNextLevelAndItsPlayButtonStartsIt) {
    Start(1);
    Win(150);
    Press("CanvasGlobal/MenuComplete/Image/Next");
    EXPECT_EQ(level().gameStatus(), GameState::Map);
    // gameLevle already names the level on offer here, while currentLevel is checked at the end,
    // once that level is playing.
    EXPECT_EQ(level().gameLevle, 2);
    EXPECT_EQ(engine().settings().GetInt(SaveKeys::OpenLevel, 0), 2);
    EXPECT_FALSE(Shown("CanvasGlobal/MenuComplete"));
    ASSERT_TRUE(Shown("CanvasGlobal/MenuPlay"));
    EXPECT_EQ(Text("CanvasGlobal/MenuPlay/Image/Title"), "Level 2");

    // The back key closes the play menu and leaves the game running.
    Back();
    EXPECT_FALSE(Shown("CanvasGlobal/MenuPlay"));
    EXPECT_FALSE(engine().quitting());

    // The back key has just closed the menu, so it is opened again by hand to reach its button.
    Panel("MenuPlay")->SetActive(true);
    engine().Advance(0.5);
    // Read before the press, so the test depends on the difference of one and not on how many
    // lives a start gives.
    const int lives = InitScript::Lifes;
    Press("CanvasGlobal/MenuPlay/Image/Play");
    EXPECT_EQ(InitScript::Lifes, lives - 1) << "a level costs a life to start";
    // The default of -1 cannot pass for a life count, so a key that was never stored fails the
    // check.
    EXPECT_EQ(engine().settings().GetInt(SaveKeys::Lifes, -1), lives - 1);
    EXPECT_FALSE(Shown("CanvasGlobal/MenuPlay"));
    ASSERT_TRUE(WaitFor(GameState::Playing));
    EXPECT_EQ(level().currentLevel, 2);
}

TEST_F(AnimationManagerTest, WithNoLivesLeftThePlayMenuStartsNothing) {
    Start();
    Win(150);
    Press("CanvasGlobal/MenuComplete/Image/Next");
    engine().Advance(0.5);
    // Spends whatever is left in one call, so the starting number does not matter.
    InitScript::Instance->SpendLife(InitScript::Lifes);
    ASSERT_EQ(InitScript::Lifes, 0);
    Press("CanvasGlobal/MenuPlay/Image/Play");
    EXPECT_EQ(level().gameStatus(), GameState::Map);
    EXPECT_TRUE(Shown("CanvasGlobal/MenuPlay"));
    EXPECT_FALSE(Shown("CanvasGlobal/LiveShop")) << "no shop is opened for it";
    EXPECT_EQ(InitScript::Lifes, 0);
}

TEST_F(AnimationManagerTest, TheLastLevelWonOffersItselfAgain) {
    int last = 1;
    {
        // Counts up until the next level text is missing: with levels 1 to 5 it stops at 5 because
        // "Levels/6" is not there. A gap in the numbering would end the count early. The inner
        // scope destroys the probe's engine before the test starts its own scene.
        GameScene probe;
        while (probe.engine().resources().Text("Levels/" + std::to_string(last + 1))) ++last;
    }
    Start(last, false);
    Win(150);
    Press("CanvasGlobal/MenuComplete/Image/Next");
    // Next has no level last + 1 to go to, so the offer stays on the level just won.
    EXPECT_EQ(level().gameLevle, last);
    EXPECT_EQ(Text("CanvasGlobal/MenuPlay/Image/Title"), "Level " + std::to_string(last));
}

TEST_F(AnimationManagerTest, TheBackKeyLeavesTheCompletionMenuOpen) {
    Start();
    Win(150);
    Back();
    EXPECT_TRUE(Shown("CanvasGlobal/MenuComplete"));
    EXPECT_EQ(level().gameStatus(), GameState::Win);
}

TEST_F(AnimationManagerTest, TheCompletionMenusStarsAppearHalfASecondApartEachWithItsSound) {
    Start();
    speaker().ClearHistory();
    LevelManager::Score = 400;  // all three stars
    level().gameStatus(GameState::Win);
    const double opened = engine().clock().time;
    // -1 marks a star not seen yet; the loop below stores only the first frame in which each one
    // shows.
    double shownAt[3] = {-1, -1, -1};
    std::vector<std::string> starSounds;
    size_t heard = 0;
    while (engine().clock().time < opened + 2.5) {
        engine().RunFrame();
        for (int i = 0; i < 3; ++i)
            if (shownAt[i] < 0 && Shown("CanvasGlobal/MenuComplete/Image/Star" + std::to_string(i + 1)))
                shownAt[i] = engine().clock().time;
        // heard keeps its place between frames, so each history entry is looked at once. rfind
        // with position 0 tests for a prefix, which leaves out the other sounds of the menu.
        for (; heard < speaker().History().size(); ++heard)
            if (speaker().History()[heard].rfind("sound:star", 0) == 0) starSounds.push_back(speaker().History()[heard]);
    }
    // Also fails when the first star never appeared, as its time is then still -1.
    ASSERT_GT(shownAt[0], opened);
    // Stars are seen only at the end of a frame, so the gap may be off by one frame of 1/60 s; the
    // 1e-6 covers rounding.
    EXPECT_NEAR(shownAt[1] - shownAt[0], 0.5, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(shownAt[2] - shownAt[1], 0.5, 1.0 / 60 + 1e-6);
    EXPECT_EQ(starSounds, (std::vector<std::string>{"sound:star1", "sound:star2", "sound:star3"}));
}

TEST_F(AnimationManagerTest, OnlyTheStarsEarnedAppear) {
    Start();
    LevelManager::Score = 150;  // one star
    level().gameStatus(GameState::Win);
    // Runs well past the half-second steps between stars, so one that is missing is not merely
    // late.
    engine().Advance(2);
    EXPECT_TRUE(Shown("CanvasGlobal/MenuComplete/Image/Star1"));
    EXPECT_FALSE(Shown("CanvasGlobal/MenuComplete/Image/Star2"));
    EXPECT_FALSE(Shown("CanvasGlobal/MenuComplete/Image/Star3"));
}

TEST_F(AnimationManagerTest, TheScoreCountsUpInFiveHundredsAFrameAndLandsOnTheScore) {
    struct Case {
        int score;
        // From 1000 the next step would be 1500, past 1200, so the count lands on 1200 instead. A
        // score of 1000 is met exactly and not shown twice, and a score of 0 shows a single "0".
        std::vector<std::string> shown;
    } cases[] = {{1200, {"0", "500", "1000", "1200"}}, {1000, {"0", "500", "1000"}}, {0, {"0"}}};
    for (const Case& c : cases) {
        Start();
        // Looked up again for each case, after Start, and not carried over from the previous
        // round.
        pw::Text* label = engine().world().FindPath("CanvasGlobal/MenuComplete/Image/Score")->GetComponent<pw::Text>();
        LevelManager::Score = c.score;
        level().gameStatus(GameState::Win);
        // Wipes what the label held before counting, so that old text is not taken for the first
        // step; empty text is skipped below.
        label->text = "";
        std::vector<std::string> seen;
        for (int frame = 0; frame < 120; ++frame) {
            engine().RunFrame();
            // Records changes only, so the frames after the count has finished add nothing.
            if (!label->text.empty() && (seen.empty() || seen.back() != label->text)) seen.push_back(label->text);
        }
        EXPECT_EQ(seen, c.shown) << c.score;
    }
}

TEST_F(AnimationManagerTest, ThePlayMenuShowsTheStoredStarsOfItsLevel) {
    struct Case {
        int stored;
        int shown;
    } cases[] = {{2, 2}, {0, 0}, {7, 0}, {3, 3}};
    Start();
    for (const Case& c : cases) {
        engine().settings().SetInt(SaveKeys::StarsCount(1), c.stored);
        // Switching the panel off and on makes it open afresh for each case and take up the value
        // just stored.
        Panel("MenuPlay")->SetActive(false);
        Panel("MenuPlay")->SetActive(true);
        // Stars fill from the left: with 2 shown, Star1 and Star2 are visible and Star3 is not.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(Shown("CanvasGlobal/MenuPlay/Image/Star" + std::to_string(i)), i <= c.shown)
                << "stored " << c.stored << ", star " << i;
    }
}

TEST_F(AnimationManagerTest, TheSwitchesTurnTheirChannelAndTheirMarkAndAreStored) {
    Start();
    Panel("Settings")->SetActive(true);
    engine().RunFrame();
    const std::string sound = "CanvasGlobal/Settings/Image/Sound", music = "CanvasGlobal/Settings/Image/Music";
    EXPECT_FALSE(Shown(sound + "/SoundOff")) << "a switch never stored is on";
    Press(sound);
    EXPECT_TRUE(Shown(sound + "/SoundOff"));
    // With -1 as the default, a 0 can only come from a value the switch really stored.
    EXPECT_EQ(engine().settings().GetInt(SaveKeys::Sound, -1), 0);
    EXPECT_EQ(speaker().soundVolume, 0);
    Press(sound);
    EXPECT_FALSE(Shown(sound + "/SoundOff"));
    EXPECT_EQ(engine().settings().GetInt(SaveKeys::Sound, -1), 1);
    EXPECT_EQ(speaker().soundVolume, 1);
    Press(music);
    EXPECT_EQ(engine().settings().GetInt(SaveKeys::Music, -1), 0);
    // The two switches are independent: turning music off leaves the sound setting and its volume
    // at 1.
    EXPECT_EQ(engine().settings().GetInt(SaveKeys::Sound, -1), 1);
    EXPECT_EQ(speaker().musicVolume, 0);
    EXPECT_EQ(speaker().soundVolume, 1);

    // Opened again, the pause menu's marks follow what is stored.
    engine().settings().SetInt(SaveKeys::Sound, 0);
    Press("Canvas/Panel/Pause");
    EXPECT_TRUE(Shown("CanvasGlobal/MenuPause/Image/Sound/SoundOff"));
    EXPECT_TRUE(Shown("CanvasGlobal/MenuPause/Image/Music/MusicOff"));

    // The back key closes the settings.
    Back();
    EXPECT_FALSE(Shown("CanvasGlobal/Settings"));
}

TEST_F(AnimationManagerTest, TheGameSceneStartsOnTheStoredLevel) {
    Start(1);
    engine().settings().SetInt(SaveKeys::OpenLevel, 2);
    engine().LoadScene("game");
    ASSERT_TRUE(WaitFor(GameState::Playing));
    EXPECT_EQ(level().currentLevel, 2);
    // A stored level that does not exist leaves the scene's own level.
    engine().settings().SetInt(SaveKeys::OpenLevel, 4321);
    engine().LoadScene("game");
    engine().RunFrame();
    // Falls back to 1 and does not stay on the 2 that was loaded just before. One frame is enough,
    // as gameLevle does not wait for play to begin.
    EXPECT_EQ(level().gameLevle, 1);
}

// Sounds each panel makes as it opens and closes, in the order heard.
TEST_F(AnimationManagerTest, APanelSwishesOpenAndClicksAndSwishesShut) {
    Start();
    speaker().ClearHistory();
    Panel("Settings")->SetActive(true);
    // No frame is run in between: the swish belongs to the activation itself.
    EXPECT_EQ(speaker().History(), (std::vector<std::string>{"sound:swish1"}));
    engine().Advance(0.5);
    // Drops the opening sound, so the next check sees only those of closing, click first.
    speaker().ClearHistory();
    Press("CanvasGlobal/Settings/Image/Close");
    EXPECT_EQ(speaker().History(), (std::vector<std::string>{"sound:click", "sound:swish2"}));
    EXPECT_FALSE(Shown("CanvasGlobal/Settings"));
}

TEST_F(AnimationManagerTest, ThePauseButtonOpensThePauseMenuOnlyWhilePlaying) {
    Start();
    // Forces a status other than Playing with no menu open, so a refusal can only come from the
    // status.
    level().gameStatus(GameState::WaitAfterClose);
    Press("Canvas/Panel/Pause");
    EXPECT_FALSE(Shown("CanvasGlobal/MenuPause"));
    level().gameStatus(GameState::Playing);
    // The same press now works, which shows that the first one was not simply a dead button.
    Press("Canvas/Panel/Pause");
    EXPECT_TRUE(Shown("CanvasGlobal/MenuPause"));
}

TEST_F(AnimationManagerTest, HomeLeavesAPausedLevelForTheStartScreenRunningAtFullSpeed) {
    Start();
    Press("Canvas/Panel/Pause");
    engine().Advance(0.4);
    // Makes sure the level is really paused; otherwise the last check, for a scale of 1, would
    // prove nothing.
    ASSERT_EQ(engine().clock().timeScale, 0);
    Panel("MenuPause")->GetComponent<AnimationManager>()->Home();
    engine().RunFrame();
    EXPECT_EQ(engine().sceneName(), "main");
    EXPECT_EQ(engine().clock().timeScale, 1);
}

TEST_F(AnimationManagerTest, TheStartScreenAndTheLevelEachPlayTheirOwnTrack) {
    Start();
    speaker().ClearHistory();
    Panel("MenuPause")->GetComponent<AnimationManager>()->Home();
    engine().RunFrame();
    ASSERT_EQ(engine().sceneName(), "main");
    // Keeps only music entries, so clicks and swishes heard on the way do not disturb the
    // comparison. Their order stays: the old track has to stop before the new one starts.
    auto music = [&] {
        std::vector<std::string> heard;
        for (const std::string& h : speaker().History())
            if (h.rfind("music:", 0) == 0) heard.push_back(h);
        return heard;
    };
    EXPECT_EQ(music(), (std::vector<std::string>{"music:stop", "music:music0"}));
    // Cleared so that the second check sees only what entering the level plays.
    speaker().ClearHistory();
    Press("Canvas/Trial");
    ASSERT_TRUE(WaitFor(GameState::Playing));
    EXPECT_EQ(music(), (std::vector<std::string>{"music:stop", "music:music1"}));
}

// The continue offer: its countdown, the price that stops it, and the end when it runs out.
struct ContinueOfferTest : AnimationManagerTest {
    AnimationManager& offer() { return *Panel("PreFailed")->GetComponent<AnimationManager>(); }
    // Puts a level into the continue offer with `limit` moves left. The history is cleared just
    // before the status changes, so its entries count from the offer's opening.
    void Open(int limit) {
        Start();
        // The level clock would rewrite the limit every frame.
        level().stopTime = true;
        level().Limit = limit;
        speaker().ClearHistory();
        level().gameStatus(GameState::PreFailed);
        engine().RunFrame();
    }
};

TEST_F(ContinueOfferTest, ThePriceIsOnOfferOnlyOnceTheCountdownIsStopped) {
    Open(0);
    // The game over sound is the second one heard. at() throws when fewer than two were played,
    // which fails the test and reads nothing out of bounds.
    EXPECT_EQ(speaker().History().at(1), "sound:gameOver1");
    Back();
    EXPECT_TRUE(Shown("CanvasGlobal/PreFailed")) << "the back key does not decline the offer";
    EXPECT_EQ(Text("CanvasGlobal/PreFailed/Buy/Price"), std::to_string(level().FailedCost));
    // Exactly the price, so a charge taken too early would show at once, and the real purchase
    // leaves 0.
    InitScript::Instance->SetGems(level().FailedCost);
    Press("CanvasGlobal/PreFailed/Buy");
    EXPECT_EQ(InitScript::Gems, level().FailedCost) << "the countdown still runs";
    EXPECT_EQ(level().gameStatus(), GameState::PreFailed);

    // The banner stops the countdown, and only then does the same Buy button take the gems.
    Press("CanvasGlobal/PreFailed/Banner");
    EXPECT_FALSE(offer().countdownRunning());
    Press("CanvasGlobal/PreFailed/Buy");
    EXPECT_EQ(InitScript::Gems, 0);
    // Open set the limit to 0, so what is there now is just the extra moves that were bought.
    EXPECT_EQ(level().Limit, level().ExtraFailedMoves);
    EXPECT_EQ(level().gameStatus(), GameState::Playing);
    EXPECT_FALSE(Panel("PreFailed")->Find("Buy")->GetComponent<pw::Button>()->interactable) << "paid once";
}

TEST_F(ContinueOfferTest, TooFewGemsOpenTheGemShopAndKeepTheOfferAndTheGems) {
    Open(0);
    // One gem short is the closest case that must be refused, and nothing may be taken from it.
    InitScript::Instance->SetGems(level().FailedCost - 1);
    Press("CanvasGlobal/PreFailed/Banner");
    Press("CanvasGlobal/PreFailed/Buy");
    EXPECT_TRUE(Shown("CanvasGlobal/GemsShop"));
    EXPECT_TRUE(Shown("CanvasGlobal/PreFailed"));
    EXPECT_EQ(InitScript::Gems, level().FailedCost - 1);
    EXPECT_EQ(level().gameStatus(), GameState::PreFailed);
}

TEST_F(ContinueOfferTest, GivingUpRunsTheCountdownOutAndEndsTheLevel) {
    Open(0);
    Press("CanvasGlobal/PreFailed/Banner");
    engine().Advance(20);
    EXPECT_EQ(level().gameStatus(), GameState::PreFailed) << "a stopped countdown waits for the player";
    Press("CanvasGlobal/PreFailed/Image/GiveUp");
    // Giving up sets the stopped countdown going again and does not end the level by itself, so
    // the wait allows its full length plus a second of slack.
    ASSERT_TRUE(WaitFor(GameState::GameOver, offer().countdown + 1));
    EXPECT_FALSE(Shown("CanvasGlobal/PreFailed"));
    EXPECT_TRUE(Shown("CanvasGlobal/MenuFailed"));
}

TEST_F(ContinueOfferTest, ACountdownEndingWithMovesLeftOnlyClosesTheOffer) {
    // Three moves are left, so the level is not lost: the panel goes, the status stays PreFailed
    // and no failed menu opens.
    Open(3);
    engine().Advance(offer().countdown + 1);
    EXPECT_FALSE(Shown("CanvasGlobal/PreFailed"));
    EXPECT_EQ(level().gameStatus(), GameState::PreFailed);
    EXPECT_FALSE(Shown("CanvasGlobal/MenuFailed"));
}

// Leaving a won level shows the map, and the play menu of the next level only when the map
// has a marker for it (levels 997 and 998 lie past the shipped map's markers).
TEST_F(AnimationManagerTest, AfterAWinTheMapShowsWithThePlayMenuOfAMarkedLevel) {
    struct Case {
        const char* marker;
        bool menu;
    } cases[] = {{"Level998", true}, {"Level5", false}};
    for (const Case& c : cases) {
        Start(997);
        pw::GameObject* map = level().LevelsMap.get();
        ASSERT_NE(map, nullptr);
        // Builds Markers under the map and the marker under Markers. It has to exist before Next
        // is pressed, since that is when the map is shown and the menu decided.
        engine().world().CreateObject(c.marker, engine().world().CreateObject("Markers", map));
        Win(150);
        Press("CanvasGlobal/MenuComplete/Image/Next");
        EXPECT_EQ(level().gameStatus(), GameState::Map);
        EXPECT_TRUE(map->activeInHierarchy()) << c.marker;
        EXPECT_FALSE(level().Level.get()->activeSelf()) << c.marker;
        EXPECT_EQ(Shown("CanvasGlobal/MenuPlay"), c.menu) << c.marker;
    }
}

}  // namespace
