/*
 * Checks how boosts are armed, refused, spent and saved, by clicking button objects, tapping cells
 * and reading back the counts kept in the engine's settings. The in-game tests load a small open
 * board and, where a boost must be the only cause of destruction, replace its pieces with a layout
 * that holds no line. The pre-level tests work on a selection that has to be in place before a
 * level's first fill, so two of them start a whole scene and let that fill turn pieces special.
 * Clicks and taps are followed by engine frames, because the board and the icons react while a
 * frame runs. Counts live under one settings key for each boost, which lets a test hand out units
 * without a shop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <unistd.h>

#include "TestSupport.h"
#include "board/Item.h"
#include "board/PointerGestures.h"
#include "board/Square.h"
#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "platform/Sprite.h"
#include "platform/Widgets.h"
#include "ui/BoostIcon.h"

namespace {

// A 5x5 board of plain cells.
const std::vector<std::string> kOpen = {"11 11 11 11 11", "11 11 11 11 11", "11 11 11 11 11", "11 11 11 11 11",
                                        "11 11 11 11 11"};
// No line anywhere; one move is left (the 0 at (2,1) up), so the board is never reshuffled,
// and swapping (4,4) with (3,4) makes no line.
const std::vector<std::string> kNoLines = {"0 0 1 2 3", "1 2 0 3 1", "2 3 1 0 2", "3 1 2 1 0", "0 2 3 2 1"};

// Goes by the type held in each BoostIcon, not by object name. References that no longer resolve
// are skipped, and the result is null when no button carries the type.
pw::GameObject* ButtonOf(BoardFixture& f, BoostType type) {
    for (const pw::ObjectRef& ref : f.level().InGameBoosts)
        if (pw::GameObject* o = ref.get())
            if (auto* icon = o->GetComponent<BoostIcon>(); icon && icon->type == type) return o;
    return nullptr;
}

void Own(BoardFixture& f, BoostType type, int count) { f.engine().settings().SetInt(SaveKeys::BoostCount(type), count); }
// The -1 default tells a key that was never written from a stored zero, so a test expecting 0
// fails if nothing was saved.
int Owned(BoardFixture& f, BoostType type) { return f.engine().settings().GetInt(SaveKeys::BoostCount(type), -1); }

// The ASSERT leaves only this helper, so a calling test carries on after a missing button, with
// the failure recorded. The frame after the click lets the icons and locks catch up before the
// caller looks at them.
void Press(BoardFixture& f, BoostType type) {
    pw::GameObject* button = ButtonOf(f, type);
    ASSERT_NE(button, nullptr) << ToString(type);
    button->GetComponent<pw::Button>()->Click();
    f.engine().RunFrame();
}

// Loads nothing by itself: each test calls f.Load first, and the helpers below need a loaded
// level. They forward to the free functions of the same names, which exist so that tests without
// this fixture can use them with a board of their own.
struct BoostsTest : ::testing::Test {
    BoardFixture f;

    // The first fill turns its fifth cell into a solid box; knocked away, the board holds
    // only what the test lays out.
    bool LayOut(const std::vector<std::string>& rows) {
        LevelManager& level = f.level();
        // Entries of squaresArray may be null, hence the check before the type is read.
        for (Square* s : level.squaresArray)
            if (s && s->type == SquareTypes::SOLIDBLOCK) s->DestroyBlock();
        return f.SetBoard(rows);
    }

    pw::GameObject* Button(BoostType type) { return ButtonOf(f, type); }
    void Press(BoostType type) { ::Press(f, type); }
    void Own(BoostType type, int count) { ::Own(f, type, count); }
    int Owned(BoostType type) { return ::Owned(f, type); }
    // The button itself must exist, as it is dereferenced. A button without a Lock child counts as
    // unlocked.
    bool Locked(BoostType type) {
        pw::GameObject* lock = Button(type)->Find("Lock");
        return lock && lock->activeSelf();
    }
    // Press and release fall in separate frames at one screen point, so the board sees a click
    // without movement. The point comes from the cell and not from its piece, so it holds even if
    // the piece is on the move.
    void Tap(int col, int row) {
        pw::Engine& engine = f.engine();
        const pw::Vec2 at = engine.WorldToScreen(f.Cell(col, row)->gameObject()->Position());
        engine.input().Press(at);
        engine.RunFrame();
        engine.input().Release(at);
        engine.RunFrame();
    }
};

// These stay armed until the board is touched: Bomb and Random_color act on a tapped piece, Hand
// on the next swap. The extras are left out because they are spent on the press itself.
const BoostType kTapBoosts[] = {BoostType::Bomb, BoostType::Hand, BoostType::Random_color};

// Every round ends disarmed, so the next boost in the list starts with all three buttons open and
// one board serves the whole loop.
TEST_F(BoostsTest, AnArmedBoostLocksTheOtherButtonsAndPressingItAgainDisarmsWithoutSpending) {
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(kOpen))) << f.why();
    for (BoostType boost : kTapBoosts) {
        // Owning two makes the press arm the boost, and finding two again at the end shows that
        // neither arming nor disarming took a unit.
        Own(boost, 2);
        Press(boost);
        EXPECT_EQ(f.level().ActivatedBoost, boost) << ToString(boost);
        EXPECT_FALSE(Locked(boost)) << ToString(boost);
        for (BoostType other : kTapBoosts)
            if (other != boost) {
                EXPECT_TRUE(Locked(other)) << ToString(other) << " with " << ToString(boost) << " armed";
            }
        // A locked button does not take the arming over.
        Press(boost == BoostType::Bomb ? BoostType::Hand : BoostType::Bomb);
        EXPECT_EQ(f.level().ActivatedBoost, boost);

        Press(boost);
        EXPECT_EQ(f.level().ActivatedBoost, BoostType::None) << ToString(boost);
        EXPECT_EQ(Owned(boost), 2) << ToString(boost);
        for (BoostType other : kTapBoosts) EXPECT_FALSE(Locked(other)) << ToString(other);
    }
}

// A new board is loaded for each extra, since the two need levels with different kinds of limit.
TEST(Extras, AreSpentAtOnceAndAddFiveToTheLimitAndTheClock) {
    const BoostType cases[] = {BoostType::ExtraMoves, BoostType::ExtraTime};
    for (BoostType boost : cases) {
        BoardFixture f;
        // Swaps only the first number of the LIMIT line and keeps what follows the slash; both
        // strings are eight characters long. If LevelText stopped writing "LIMIT 0/", find would
        // return npos and replace would throw.
        std::string text = BoardFixture::LevelText(kOpen);
        // Each extra's button is shown only on its kind of level.
        if (boost == BoostType::ExtraTime) text.replace(text.find("LIMIT 0/"), 8, "LIMIT 1/");
        ASSERT_TRUE(f.Load(text)) << f.why();
        ASSERT_TRUE(ButtonOf(f, boost)->activeInHierarchy()) << ToString(boost);
        Own(f, boost, 3);
        f.level().stopTime = true;  // the clock still, so the extra is all that moves it
        // Both counters are read before the press, because either extra raises both of them by
        // five.
        const int limit = f.level().Limit;
        const float clock = f.level().timeleft;
        Press(f, boost);
        EXPECT_EQ(Owned(f, boost), 2) << ToString(boost);
        EXPECT_EQ(f.level().Limit, limit + 5) << ToString(boost);
        EXPECT_FLOAT_EQ(f.level().timeleft, clock + 5) << ToString(boost);
        // An extra passes through without staying armed. Were it left active, the tap boosts'
        // locks checked below would stay on.
        EXPECT_EQ(f.level().ActivatedBoost, BoostType::None);
        for (BoostType other : kTapBoosts) {
            pw::GameObject* lock = ButtonOf(f, other)->Find("Lock");
            EXPECT_FALSE(lock->activeSelf()) << ToString(other) << " left locked by " << ToString(boost);
        }
    }
}

// Covers both faces of the button: the plus when the count is zero, the number when it is not.
TEST_F(BoostsTest, AButtonWithNoneOwnedOffersTheShopInsteadOfArming) {
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(kOpen))) << f.why();
    Own(BoostType::Bomb, 0);
    Press(BoostType::Bomb);
    EXPECT_EQ(f.level().ActivatedBoost, BoostType::None);
    EXPECT_TRUE(Button(BoostType::Bomb)->Find("Indicator/Plus")->activeSelf());
    // The count is changed directly in the settings, with no call to the button. One frame is
    // enough for the icon to read it and swap the plus for "4".
    Own(BoostType::Bomb, 4);
    f.engine().RunFrame();
    EXPECT_FALSE(Button(BoostType::Bomb)->Find("Indicator/Plus")->activeSelf());
    EXPECT_EQ(Button(BoostType::Bomb)->Find("Indicator/Image/Count")->GetComponent<pw::Text>()->text, "4");
}

TEST_F(BoostsTest, WhileTheBoardIsBusyNoBoostArmsAndTapsDoNothing) {
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(kOpen))) << f.why();
    Own(BoostType::Bomb, 2);
    // Arming has to come before the board is blocked, since a busy board refuses to arm anything.
    Press(BoostType::Bomb);
    ASSERT_EQ(f.level().ActivatedBoost, BoostType::Bomb);
    f.level().dragBlocked = true;
    // The reference empties when the piece is destroyed, so a non-null get() after the tap proves
    // that the piece survived.
    pw::Ref<Item> piece(f.Piece(2, 2));
    Tap(2, 2);
    EXPECT_TRUE(piece.get());
    EXPECT_EQ(f.level().ActivatedBoost, BoostType::Bomb);
    EXPECT_EQ(Owned(BoostType::Bomb), 2);
    Press(BoostType::Bomb);  // disarmed: pressing the armed button always works
    Press(BoostType::Hand);
    EXPECT_EQ(f.level().ActivatedBoost, BoostType::None);
}

// Follows one bomb through its stages: paid for and disarmed at the tap, the effect falling while
// the board is blocked, the hit with its burst, then the refill.
TEST_F(BoostsTest, TheBombBoostDestroysTheTappedPieceAndIsSpent) {
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(kOpen))) << f.why();
    ASSERT_TRUE(LayOut(kNoLines));
    Own(BoostType::Bomb, 2);
    Press(BoostType::Bomb);
    pw::Ref<Item> piece(f.Piece(2, 2));
    // Saved now because the piece may already be gone when the burst's tint is compared. Cell (2,
    // 2) of kNoLines holds a 1, so the tint should be entry 1 of scoresColors.
    const int colour = piece->COLOR;
    Tap(2, 2);
    // The unit is taken and the boost disarmed at the tap, well before the bomb lands; the blocked
    // board keeps further moves out in the meantime.
    EXPECT_EQ(Owned(BoostType::Bomb), 1);
    EXPECT_EQ(f.level().ActivatedBoost, BoostType::None);
    EXPECT_TRUE(f.level().DragBlocked());
    const pw::Vec3 at = f.Cell(2, 2)->gameObject()->Position();
    pw::GameObject* effect = f.world().FindPath("bomb");
    ASSERT_NE(effect, nullptr) << "the bomb drops onto the tapped cell";
    EXPECT_NEAR(effect->Position().x, at.x, 1e-4);
    EXPECT_NEAR(effect->Position().y, at.y, 1e-4);
    EXPECT_EQ(effect->GetComponent<pw::SpriteRenderer>()->order, 4);
    EXPECT_TRUE(piece.get() && !piece->destroying) << "the piece waits for the bomb to land";

    // By now the bomb has landed. The piece may be removed already or still playing its
    // destruction, and the next check accepts either.
    f.Advance(0.45);
    EXPECT_TRUE(!piece.get() || piece->destroying);
    pw::GameObject* burst = f.world().FindPath("Firework");
    ASSERT_NE(burst, nullptr) << "the bomb goes off with a burst";
    EXPECT_NEAR(burst->Position().x, at.x, 1e-4);
    EXPECT_NEAR(burst->Position().y, at.y, 1e-4);
    const pw::Color tint = burst->GetComponent<pw::SpriteRenderer>()->color;
    const pw::Color want = f.level().scoresColors.at(static_cast<size_t>(colour));
    // Only red, green and blue are compared, so the burst's alpha plays no part.
    EXPECT_EQ(std::tie(tint.r, tint.g, tint.b), std::tie(want.r, want.g, want.b)) << "in the colour of the piece it hit";
    ASSERT_TRUE(f.Settle());
    EXPECT_FALSE(piece.get());
    EXPECT_EQ(f.world().FindPath("bomb"), nullptr) << "the effect goes once the cascade is under way";
    EXPECT_NE(f.Piece(2, 2), nullptr);  // the column fell and refilled
    EXPECT_EQ(f.level().moveID, 0);     // a boost is no move
}

// The override swaps the effect's prefab for a bare sprite, so no animation can report that the
// bomb has landed. The boost must then finish by another way: Settle succeeds only if the board
// comes to rest.
TEST_F(BoostsTest, ATapBoostWhoseEffectHasNoAnimationStillActsAndFreesTheBoard) {
    // A template slip must not leave the board blocked for the rest of the level.
    f.engine().resources().Override("Prefabs/Effects/bomb", R"({ "name": "bomb", "sprite": { "picture": "boost_bomb" } })");
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(kOpen))) << f.why();
    ASSERT_TRUE(LayOut(kNoLines));
    Own(BoostType::Bomb, 1);
    Press(BoostType::Bomb);
    pw::Ref<Item> piece(f.Piece(2, 2));
    Tap(2, 2);
    ASSERT_TRUE(f.Settle());
    EXPECT_FALSE(piece.get());
    // This is the heart of the test: the block set at the tap has to be lifted even without an
    // animation.
    EXPECT_FALSE(f.level().DragBlocked());
    EXPECT_EQ(Owned(BoostType::Bomb), 0);
}

struct RefusedTap {
    BoostType boost;
    const char* token;  // the tapped piece, at (2, 2)
};

// A refusal must cost nothing: the piece stays, the count stays at two and the boost stays armed
// for another tap.
TEST_F(BoostsTest, ATapBoostRefusesPiecesItCannotActOnAndStaysArmed) {
    // In the board notation, b is a bomb piece and i an ingredient.
    const RefusedTap cases[] = {
        {BoostType::Bomb, "b"},
        {BoostType::Bomb, "i"},
        {BoostType::Random_color, "b"},
    };
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(kOpen))) << f.why();
    for (const RefusedTap& c : cases) {
        std::vector<std::string> rows = kNoLines;
        // Rebuilds row 2 of kNoLines, "2 3 1 0 2", with the token in the middle: "b" gives "2 3 b
        // 0 2".
        rows[2] = std::string("2 3 ") + c.token + " 0 2";
        ASSERT_TRUE(LayOut(rows));
        Own(c.boost, 2);
        Press(c.boost);
        pw::Ref<Item> piece(f.Piece(2, 2));
        // The press the boost refuses is an ordinary press: it takes hold of the piece to drag.
        pw::Engine& engine = f.engine();
        // Tap is not used here because dragThis has to be read between the press and the release.
        const pw::Vec2 at = engine.WorldToScreen(f.Cell(2, 2)->gameObject()->Position());
        engine.input().Press(at);
        engine.RunFrame();
        EXPECT_TRUE(piece.get() && piece->dragThis) << ToString(c.boost) << " on " << c.token;
        engine.input().Release(at);
        engine.RunFrame();
        // Gives a wrongly accepted boost time to play its effect and destroy the piece before the
        // checks.
        f.Advance(1);
        EXPECT_TRUE(piece.get()) << ToString(c.boost) << " on " << c.token;
        EXPECT_EQ(f.level().ActivatedBoost, c.boost) << ToString(c.boost) << " on " << c.token;
        EXPECT_EQ(Owned(c.boost), 2) << ToString(c.boost) << " on " << c.token;
        // The boost is still armed after a refusal, so this press disarms it and the next case
        // starts with open buttons.
        Press(c.boost);
    }
}

// The tapped cell is the caged one. The cage belongs to the level text and stays when LayOut
// replaces the pieces on top of it.
TEST_F(BoostsTest, TheColourBoostRecoloursOnlyThePlainPiecesAroundTheTappedOneEvenInACage) {
    std::vector<std::string> caged = kOpen;
    caged[2] = "11 11 13 11 11";  // a wire cage on the middle cell
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(caged))) << f.why();
    std::vector<std::string> rows = kNoLines;
    rows[1] = "1 3p 0 3 1";  // a package beside the tapped cell keeps its kind
    ASSERT_TRUE(LayOut(rows));
    // Filled row by row, so the colour of (col, row) sits at row * 5 + col: the package at (1, 1)
    // is entry 6.
    std::vector<int> before;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col) before.push_back(f.Piece(col, row)->COLOR);
    Own(BoostType::Random_color, 1);
    Press(BoostType::Random_color);
    Tap(2, 2);
    EXPECT_EQ(Owned(BoostType::Random_color), 0);
    ASSERT_NE(f.world().FindPath("random_color_item"), nullptr) << "the boost's own effect plays";
    // The effect has gone off; the cascade it starts has not yet.
    f.Advance(0.45);
    ASSERT_NE(f.world().FindPath("CircleExpl"), nullptr) << "with a ring";
    ASSERT_NE(f.world().FindPath("Firework"), nullptr);
    const pw::Color tint = f.world().FindPath("Firework")->GetComponent<pw::SpriteRenderer>()->color;
    EXPECT_EQ(std::tie(tint.r, tint.g, tint.b), std::make_tuple(1.0f, 1.0f, 1.0f)) << "a white burst: the colours are about to change";
    int changed = 0;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col) {
            // True for the tapped cell and its eight neighbours, diagonals included: columns 1 to
            // 3 of rows 1 to 3.
            const bool near = std::abs(col - 2) <= 1 && std::abs(row - 2) <= 1;
            const int was = before[static_cast<size_t>(row * 5 + col)];
            if (!near) {
                EXPECT_EQ(f.Piece(col, row)->COLOR, was) << col << "," << row;
            } else if (f.Piece(col, row)->COLOR != was) {
                ++changed;
            }
        }
    // The package lies inside the recoloured area, so an unchanged kind and colour show that it
    // was passed over and not merely out of reach.
    EXPECT_EQ(f.Piece(1, 1)->currentType, ItemsTypes::PACKAGE);
    EXPECT_EQ(f.Piece(1, 1)->COLOR, 3);
    // One changed piece is enough; the test does not demand that every plain piece in the area
    // ends up with another colour.
    EXPECT_GT(changed, 0);
    EXPECT_TRUE(f.Settle());
}

// Without the hand, a swap that makes no line would not stand.
TEST_F(BoostsTest, TheHandLetsOneSwapStandWithoutALineAndIsSpentByIt) {
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(kOpen))) << f.why();
    ASSERT_TRUE(LayOut(kNoLines));
    Own(BoostType::Hand, 1);
    Press(BoostType::Hand);
    std::string why;
    // Tapping first starts only a drag: the hand waits for the swap.
    Tap(4, 4);
    EXPECT_EQ(f.level().ActivatedBoost, BoostType::Hand);
    // Drags the 1 at (4, 4) one cell left onto the 2 at (3, 4), so row 4 goes from "0 2 3 2 1" to
    // "0 2 3 1 2" and still has no line.
    ASSERT_TRUE(DragPiece(f.level(), 4, 4, {-1, 0, 0}, 0.6f, why)) << why;
    ASSERT_TRUE(f.Settle());
    EXPECT_EQ(f.Piece(4, 4)->COLOR, 2);
    EXPECT_EQ(f.Piece(3, 4)->COLOR, 1);
    EXPECT_EQ(Owned(BoostType::Hand), 0);
    EXPECT_EQ(f.level().ActivatedBoost, BoostType::None);
    // The swap is paid for with the boost and not with a move, so the move counter stays where it
    // was.
    EXPECT_EQ(f.level().moveID, 0);
}

TEST_F(BoostsTest, APreLevelBoostIsSelectedAndPressedAgainClearedWithoutSpending) {
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(kOpen))) << f.why();
    // The pre-level menu's buttons come with the menus; one is built here the same way.
    pw::GameObject* button = f.world().CreateObject("Packages");
    // The inner call makes Indicator under the button and the outer one puts Image under it,
    // giving the Indicator/Image path that the in-game buttons have too.
    pw::GameObject* image = f.world().CreateObject("Image", f.world().CreateObject("Indicator", button));
    pw::GameObject* count = f.world().CreateObject("Count", image);
    pw::GameObject* check = f.world().CreateObject("Check", image);
    auto* icon = button->AddComponent<BoostIcon>();
    icon->type = BoostType::Packages;
    Own(BoostType::Packages, 2);
    // Called directly because this button has no Button component to click.
    icon->ActivateBoost();
    // The level's field holds how many pieces are to be turned, not how many units are paid: five
    // packages cost one unit, and that only when a level starts.
    EXPECT_EQ(f.level().BoostPackage, 5);
    EXPECT_TRUE(icon->check);
    EXPECT_TRUE(check->activeSelf());
    // The check takes the place of the number while the boost is selected, and clearing the
    // selection brings the number back.
    EXPECT_FALSE(count->activeSelf());
    EXPECT_EQ(f.level().ActivatedBoost, BoostType::None);  // selected, not armed
    icon->ActivateBoost();
    EXPECT_EQ(f.level().BoostPackage, 0);
    EXPECT_FALSE(icon->check);
    EXPECT_TRUE(count->activeSelf());
    EXPECT_EQ(Owned(BoostType::Packages), 2);
}

TEST_F(BoostsTest, APreLevelButtonEmptiedWhileSelectedOffersThePlusOnceCleared) {
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(kOpen))) << f.why();
    pw::GameObject* button = f.world().CreateObject("Stripes");
    pw::GameObject* indicator = f.world().CreateObject("Indicator", button);
    pw::GameObject* image = f.world().CreateObject("Image", indicator);
    // Unlike the button in the test before, Count has a Text here, because the number shown is
    // compared at the end.
    f.world().CreateObject("Count", image)->AddComponent<pw::Text>();
    f.world().CreateObject("Check", image);
    pw::GameObject* plus = f.world().CreateObject("Plus", indicator);
    auto* icon = button->AddComponent<BoostIcon>();
    icon->type = BoostType::Stripes;
    Own(BoostType::Stripes, 1);
    f.engine().RunFrame();
    EXPECT_FALSE(plus->activeSelf());

    icon->ActivateBoost();
    ASSERT_TRUE(icon->check);
    // Empties the stock behind the button's back while it is selected, which leaves two states
    // competing for the indicator.
    Own(BoostType::Stripes, 0);
    f.engine().RunFrame();
    EXPECT_FALSE(plus->activeSelf());  // a selected button shows its check, not the plus
    // Clearing must work with nothing owned: the press takes the selection off instead of being
    // treated as a request for the shop.
    icon->ActivateBoost();
    f.engine().RunFrame();
    EXPECT_TRUE(plus->activeSelf());
    EXPECT_EQ(image->Find("Count")->GetComponent<pw::Text>()->text, "0");
}

// The pointer to member lets one loop write and read a different LevelManager field in each case.
struct PreBoostCase {
    int LevelManager::*amount;
    BoostType boost;
    int wanted;
};

TEST(PreBoosts, TheSelectedPreLevelBoostsTurnRandomPiecesSpecialOnTheFirstBoardOnly) {
    const PreBoostCase cases[] = {
        {&LevelManager::BoostPackage, BoostType::Packages, 5},
        {&LevelManager::BoostColorfullBomb, BoostType::Colorful_bomb, 1},
        {&LevelManager::BoostStriped, BoostType::Stripes, 5},
    };
    for (const PreBoostCase& c : cases) {
        // Each case needs a new scene, because only the first fill of a level applies the
        // selection.
        GameScene scene;
        pw::Engine& engine = scene.engine();
        engine.resources().Override("Levels/999", BoardFixture::LevelText(kOpen));
        engine.resources().Override("Targets/Level999", BoardFixture::kScoreGoal);
        engine.settings().SetInt(ToString(c.boost), 3);
        scene.StartLevel(999);
        // One frame is enough for the LevelManager to exist, yet the amount can still be set
        // before the board is first filled.
        engine.RunFrame();
        ASSERT_NE(LevelManager::THIS, nullptr);
        LevelManager& level = *LevelManager::THIS;
        level.*c.amount = c.wanted;  // what the pre-level menu's selection leaves
        // Playing alone is not enough: the board must also be at rest before its pieces are
        // counted.
        ASSERT_TRUE(engine.AdvanceUntil([&] { return level.gameStatus() == GameState::Playing && BoardStill(level); }, 60));
        int special = 0;
        for (Item* item : level.Pieces()) {
            if (item->currentType == ItemsTypes::NONE) continue;
            ++special;
            EXPECT_TRUE(item->boost);
            const ItemsTypes kind = item->currentType;
            // A striped piece may run either way, so both directions are accepted; the other two
            // boosts have a single right kind.
            const bool right = c.boost == BoostType::Packages ? kind == ItemsTypes::PACKAGE
                               : c.boost == BoostType::Colorful_bomb
                                   ? kind == ItemsTypes::BOMB
                                   : kind == ItemsTypes::HORIZONTAL_STRIPPED || kind == ItemsTypes::VERTICAL_STRIPPED;
            EXPECT_TRUE(right) << ToString(c.boost) << " made kind " << static_cast<int>(kind);
        }
        EXPECT_EQ(special, c.wanted) << ToString(c.boost);
        EXPECT_EQ(engine.settings().GetInt(ToString(c.boost)), 2) << ToString(c.boost);
        // The amount goes back to zero once used, which is why the second fill below finds nothing
        // to apply.
        EXPECT_EQ(level.*c.amount, 0);
        // A later fill (a reshuffle) applies nothing and spends nothing.
        level.BoardFilled();
        engine.Advance(1);
        EXPECT_EQ(engine.settings().GetInt(ToString(c.boost)), 2) << ToString(c.boost);
    }
}

// The same number serves twice: as the amount a press puts into the level's field and as the count
// of special pieces on the board.
struct PlayMenuCase {
    const char* button;  // under "CanvasGlobal/MenuPlay/Image"
    BoostType boost;
    int LevelManager::*amount;
    int special;  // pieces the first board gets
};

// Asks for the state in the hierarchy, so a check mark inside a closed menu counts as hidden, as
// does a path that finds nothing.
bool Shown(pw::Engine& engine, const std::string& path) {
    pw::GameObject* o = engine.world().FindPath(path);
    return o && o->activeInHierarchy();
}

// The player's way in: the play menu of the next level shows what is owned, a press selects
// the boost, and Play starts a level whose first board carries the pieces, paid for once.
TEST(PreBoosts, ThePlayMenusButtonsSelectABoostThatTheNextLevelsFirstBoardCarries) {
    const PlayMenuCase cases[] = {
        {"Boost1", BoostType::Packages, &LevelManager::BoostPackage, 5},
        {"Boost2", BoostType::Stripes, &LevelManager::BoostStriped, 5},
        {"Boost3", BoostType::Colorful_bomb, &LevelManager::BoostColorfullBomb, 1},
    };
    std::string text = "MODE 0\nSIZE 7/7\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n";
    for (int r = 0; r < 7; ++r) text += "11 11 11 11 11 11 11\n";
    for (const PlayMenuCase& c : cases) {
        SCOPED_TRACE(c.button);
        GameScene scene;
        pw::Engine& engine = scene.engine();
        // Level 996 is won only to reach the play menu of 997, the level that has to carry the
        // boost.
        for (const char* n : {"996", "997"}) {
            engine.resources().Override(std::string("Levels/") + n, text);
            engine.resources().Override(std::string("Targets/Level") + n, BoardFixture::kScoreGoal);
        }
        engine.settings().SetInt(ToString(c.boost), 3);
        scene.StartLevel(996);
        auto playing = [&] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; };
        ASSERT_TRUE(engine.AdvanceUntil(playing, 10));
        LevelManager& level = *LevelManager::THIS;
        // 150 is past the first star at 100 and short of the second at 200.
        LevelManager::Score = 150;
        // Sets the win directly, skipping the closing sequence that a reached goal would play.
        level.gameStatus(GameState::Win);
        engine.Advance(0.45);
        engine.world().FindPath("CanvasGlobal/MenuComplete/Image/Next")->GetComponent<pw::Button>()->Click();
        engine.RunFrame();
        ASSERT_EQ(level.gameStatus(), GameState::Map);
        ASSERT_EQ(level.gameLevle, 997);
        // The map opens the play menu of the level picked on it; without a map the test does.
        engine.world().FindPath("CanvasGlobal/MenuPlay")->SetActive(true);
        engine.Advance(0.5);  // the menu has opened and cleared any earlier selection

        const std::string path = std::string("CanvasGlobal/MenuPlay/Image/") + c.button;
        pw::GameObject* button = engine.world().FindPath(path);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Find("Indicator/Image/Count")->GetComponent<pw::Text>()->text, "3");
        EXPECT_FALSE(button->Find("Indicator/Plus")->activeSelf());
        // Looks the button up by path on each call and runs a frame, so a menu's reaction is
        // visible to the next line.
        auto press = [&](const std::string& at) {
            engine.world().FindPath(at)->GetComponent<pw::Button>()->Click();
            engine.RunFrame();
        };
        // A selection left behind on a closed menu is not carried into the next opening.
        press(path);
        EXPECT_EQ(level.*c.amount, c.special);
        // Closes the menu with the boost still selected, to see whether reopening it clears the
        // amount.
        press("CanvasGlobal/MenuPlay/Image/Close");
        ASSERT_FALSE(Shown(engine, "CanvasGlobal/MenuPlay"));
        engine.world().FindPath("CanvasGlobal/MenuPlay")->SetActive(true);
        engine.Advance(0.5);
        EXPECT_FALSE(Shown(engine, path + "/Indicator/Image/Check"));
        EXPECT_EQ(level.*c.amount, 0);

        press(path);
        EXPECT_EQ(level.*c.amount, c.special);
        EXPECT_TRUE(Shown(engine, path + "/Indicator/Image/Check"));
        EXPECT_FALSE(Shown(engine, path + "/Indicator/Image/Count"));
        EXPECT_EQ(engine.settings().GetInt(ToString(c.boost)), 3) << "selecting spends nothing yet";

        press("CanvasGlobal/MenuPlay/Image/Play");
        ASSERT_TRUE(engine.AdvanceUntil([&] { return playing() && BoardStill(level); }, 60));
        engine.Advance(1);  // the pieces have finished turning
        EXPECT_EQ(level.currentLevel, 997);
        int special = 0;
        for (Item* item : level.Pieces())
            if (item->currentType != ItemsTypes::NONE) {
                ++special;
                EXPECT_TRUE(item->boost);
            }
        EXPECT_EQ(special, c.special);
        // Three were owned and one is taken, however many pieces the boost made.
        EXPECT_EQ(engine.settings().GetInt(ToString(c.boost)), 2) << "one unit paid when the level starts";
        EXPECT_EQ(button->GetComponent<BoostIcon>()->BoostCount(), 2);
    }
}

// Writes and reads through two separate scenes sharing one data directory, so the second can know
// the count only from what the first stored there.
TEST(BoostCounts, ASpentBoostIsReadBackFromTheSettingsFileOfTheNextStart) {
    // The process id keeps test runs going on at the same time out of each other's directory;
    // anything left under the same name is removed first.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pw_boosts_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        pw::EngineOptions options;
        options.dataDir = dir.string();
        GameScene scene(options);
        pw::Engine& engine = scene.engine();
        engine.resources().Override("Levels/999", BoardFixture::LevelText(kOpen));
        engine.resources().Override("Targets/Level999", BoardFixture::kScoreGoal);
        engine.settings().SetInt("ExtraMoves", 2);
        scene.StartLevel(999);
        ASSERT_TRUE(engine.AdvanceUntil([] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 60));
        // No button is needed: activating ExtraMoves spends a unit on the spot, taking the count
        // from 2 to 1.
        LevelManager::THIS->SetActivatedBoost(BoostType::ExtraMoves);
        EXPECT_EQ(engine.settings().GetInt("ExtraMoves"), 1);
    }
    {
        // The first scene and its engine were destroyed at the end of the block above, so this one
        // starts from the stored settings alone.
        pw::EngineOptions options;
        options.dataDir = dir.string();
        GameScene scene(options);
        EXPECT_EQ(scene.engine().settings().GetInt("ExtraMoves"), 1);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
