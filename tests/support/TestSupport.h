#pragma once
// A tiny real board for tests: a headless game on a level given as text, reached the way a
// player reaches it (goal pop-up, board build, fly-in) and then rearranged with the same
// board notation the script runner's `board` command reads.
//
//   BoardFixture f;
//   ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11 11", "11 20 11", "11 11 11"})));
//   f.SetBoard({"0 1 2", "1 2 3", ". 0 1"});
//   f.Settle();
//   EXPECT_EQ(f.Piece(1, 1)->COLOR, 2);

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameScene.h"

class LevelManager;
class Square;
class Item;

class BoardFixture {
public:
    explicit BoardFixture(uint64_t seed = 1);
    ~BoardFixture();
    BoardFixture(const BoardFixture&) = delete;
    BoardFixture& operator=(const BoardFixture&) = delete;

    // A goal list with one score goal, for levels whose goals do not matter to the test.
    static const char* const kScoreGoal;
    // A level text around a grid of two-digit cell tokens (rows top to bottom). `mode` is the
    // Target number; `collectItems` fills the "COLLECT ITEMS" line (ingredient or colour kinds).
    static std::string LevelText(const std::vector<std::string>& grid, int mode = 0, int limit = 30,
                                 const std::string& collectItems = "0/0", const std::string& collectCount = "0/0");

    // Starts level 999 from this text and goal list and runs until the level is Playing.
    // False (with the reason in `why()`) when it does not get there within 60 s of game time.
    bool Load(const std::string& levelText, const std::string& goalsJson = kScoreGoal);

    // Replaces the pieces, in the script runner's notation: one string per row, one token per
    // column (colour digit 0-3 with an optional h v p b, i for an ingredient, . for none).
    // Fails the current test when the rows do not fit the board.
    bool SetBoard(const std::vector<std::string>& rows);

    void Advance(double seconds);
    // Runs until no piece falls or is being destroyed and the drag block is clear (max 120 s).
    bool Settle();
    // Whether the board is still right now (the test `Settle` waits for).
    bool Still() const;

    Square* Cell(int col, int row) const;
    Item* Piece(int col, int row) const;
    LevelManager& level() const;
    pw::Engine& engine() { return scene->engine(); }
    pw::World& world() { return scene->engine().world(); }
    const std::string& why() const { return failure; }

private:
    std::unique_ptr<GameScene> scene;
    std::string failure;
};

// A board position (column, row), and the positions of pieces, for comparing shapes and runs.
using CellPos = std::pair<int, int>;
std::vector<CellPos> CellsOf(const std::vector<Item*>& items);
