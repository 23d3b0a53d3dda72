// The closing sequence on a real board: the moves left become striped pieces, every special
// piece on the board is fired in turn, and the level is won once.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../board/ScenarioBoard.h"
#include "TestSupport.h"
#include "board/Item.h"
#include "level/LevelManager.h"
#include "platform/Devices.h"
#include "platform/Engine.h"

namespace {

bool Played(BoardFixture& f, const std::string& clip) {
    const auto& h = dynamic_cast<pw::NullAudioDevice&>(f.engine().audio()).History();
    return std::find(h.begin(), h.end(), "sound:" + clip) != h.end();
}

}  // namespace

TEST(ClosingSequence, TheMovesLeftBecomeStripesAndEverySpecialPieceIsFiredBeforeASingleWin) {
    BoardFixture f;
    const std::vector<std::string> grid(5, "11 11 11 11 11");
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(grid))) << f.why();
    LevelManager& level = f.level();
    LayOutBoard(f, {"1 2 1 2 1",
                    "2 1 2 1 2",
                    "1 2 b 2 1",
                    "2 1 2 1 2",
                    "1 0p 1 2 1"});
    level.DragBlocked(false);
    // The level clock rewrites the limit while it runs; held still, three moves are left.
    level.stopTime = true;
    level.Limit = 3;
    pw::Ref<Item> bomb = f.Piece(2, 2), package = f.Piece(1, 4);
    int wins = 0;
    GameEvent::Subscription counting = LevelManager::OnWin.Add([&] { ++wins; });

    level.gameStatus(GameState::PreWinAnimations);
    // One second of the label, then a piece every half second.
    f.Advance(1 + 3 * 0.5 - 0.1);
    EXPECT_EQ(level.Limit, 0) << "each move left is spent on a stripe";
    std::vector<pw::Ref<Item>> stripes;
    for (Item* item : level.Pieces())
        if (item->currentType == ItemsTypes::VERTICAL_STRIPPED || item->currentType == ItemsTypes::HORIZONTAL_STRIPPED)
            stripes.emplace_back(item);
    EXPECT_EQ(stripes.size(), 3u);

    ASSERT_TRUE(f.engine().AdvanceUntil([&] { return level.gameStatus() == GameState::Win; }, 120));
    EXPECT_FALSE(bomb) << "the bomb was fired";
    EXPECT_FALSE(package) << "the package was fired";
    EXPECT_TRUE(level.GetAllExtaItems().empty()) << "no special piece is left unfired";
    EXPECT_TRUE(Played(f, "colorBombExpl")) << "the bomb took a colour along";
    EXPECT_TRUE(Played(f, "destroyPackage"));
    for (const pw::Ref<Item>& stripe : stripes) EXPECT_FALSE(stripe) << "a stripe was left unfired";
    f.Advance(5);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(level.gameStatus(), GameState::Win);
    counting.Cancel();
    LevelManager::OnWin.Clear();
}
