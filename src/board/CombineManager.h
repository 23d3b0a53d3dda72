#pragma once
// The shape detector: scans the whole board for runs of three or more, merges crossing
// runs into L, T and cross shapes, decides which special piece each shape yields and marks
// the piece that will carry it. One per board, which owns it as `combineManager`.
//
// A scan allocates nothing once the detector has seen a board of the size: the runs, the
// run of each cell and the result lists are kept and refilled.

#include <climits>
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
    // The run of three or more each piece currently belongs to, by the index of the cell it
    // stands on: during a scan each piece stands on exactly one cell. Empty for a piece in
    // no such run.
    std::vector<Combine*> dic;
    int maxCols = 0;
    int maxRows = 0;
    bool vChecking = false;

private:
    // What a scan needs of one cell, read once per scan.
    struct Cell {
        static constexpr int kNoPiece = INT_MIN, kNoRun = INT_MIN + 1;
        Item* item = nullptr;
        int color = kNoPiece;
        // The colour a run continues through this piece with: its own, or kNoRun for a
        // colour bomb or an ingredient.
        int runColor = kNoRun;
        // Pieces of the stretch that ends here, counted up to three: toward the left, upward.
        uint8_t leftStretch = 0, upStretch = 0;
    };

    void CheckMatches();
    Combine* FindCombineInDic(int cell) const { return dic[static_cast<size_t>(cell)]; }
    void AddItemToCombine(Combine* combine, int col, int row);
    static bool IsCombineMatchThree(const Combine* combine);
    void CheckCombines();
    Combine* MergeCombines(const Combine* a, const Combine* b);
    ItemsTypes SetNextItemType(const Combine* combine);
    Item* ChooseCarrier(const Combine* combine);
    Combine* NewCombine();
    void ReadBoard();

    Board& owner;  // the board it scans
    std::vector<Cell> board;
    std::vector<uint8_t> linesWithRuns[2];  // rows [0] and columns [1] holding a run of three
    std::vector<std::unique_ptr<Combine>> pool;  // every run made so far; the first `poolUsed` belong to this scan
    size_t poolUsed = 0;
    std::vector<Combine*> merged;                // runs already merged by this scan
    std::vector<std::vector<Item*>> result;
};
