#pragma once
// The shape detector: scans the whole board for runs of three or more, merges crossing
// runs into L, T and cross shapes, decides which special piece each shape yields and marks
// the piece that will carry it. One per board, which owns it as `combineManager`.
//
// A scan allocates nothing once the detector has seen a board of the size: the runs, the
// run of each cell and the result lists are kept and refilled.

#include <memory>
#include <vector>

#include "board/Combine.h"

class Item;
class Board;

class CombineManager {
public:
    explicit CombineManager(Board& board);

    // The shapes of the current board, one list per shape, with the carriers of special
    // pieces marked through their nextType. Valid until the next scan.
    const std::vector<std::vector<Item*>>& GetCombine();

    std::vector<Combine*> combines;      // the final shapes of the last scan
    std::vector<Combine*> tempCombines;  // every run that reached three, in the order it did
    // The run each piece currently belongs to, by the index of the cell it stands on:
    // during a scan each piece stands on exactly one cell. Empty for a piece that is a run
    // of its own.
    std::vector<Combine*> dic;
    int maxCols = 0;
    int maxRows = 0;
    bool vChecking = false;

private:
    // What a scan needs of one cell, read once per scan.
    struct Cell {
        Item* item = nullptr;
        int color = 0;
        bool link = false;  // a piece that a run can continue through
    };

    void CheckMatches();
    // The run the piece on (col, row) continues, or nullptr when it starts one.
    Combine* FindCombine(int col, int row);
    Combine* FindCombineInDic(int cell) const { return dic[static_cast<size_t>(cell)]; }
    bool CheckColor(int cell, int neighbour) const;
    void AddItemToCombine(Combine* combine, int col, int row);
    static bool IsCombineMatchThree(const Combine* combine);
    bool IsSquareNotNull(int cell) const { return board[static_cast<size_t>(cell)].item != nullptr; }
    void CheckCombines();
    Combine* MergeCombines(const Combine* a, const Combine* b);
    ItemsTypes SetNextItemType(const Combine* combine);
    Item* ChooseCarrier(const Combine* combine);
    Combine* NewCombine();
    void ReadBoard();

    Board& owner;  // the board it scans
    std::vector<Cell> board;
    std::vector<std::unique_ptr<Combine>> pool;  // every run made so far; the first `poolUsed` belong to this scan
    size_t poolUsed = 0;
    std::vector<Combine*> merged;                // runs already merged by this scan
    std::vector<std::vector<Item*>> result;
};
