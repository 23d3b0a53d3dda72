#pragma once
// The possible-move search. While the board is still and the level is Playing it looks for
// a swap that would make a line of three; when it finds one, the pieces of that move play
// their hint animation after a short wait and the search repeats, and when it finds none
// the board is reshuffled. One per board, on the board's object (the scene attaches it);
// the level screen's is reachable as THIS.

#include <climits>
#include <vector>

#include "core/CombineType.h"
#include "platform/GameObject.h"
#include "platform/InstanceSlot.h"
#include "platform/Math.h"

class Item;
class Square;
class Board;

class AI : public pw::Component {
public:
    static AI* THIS;

    bool gotTip = false;        // a hint was found in the current search cycle
    bool allowShowTip = false;  // set by each search cycle; every cascade clears it
    int tipID = 0;              // the controller's moveID when the hint was scheduled
    int corCount = 0;           // hint sequences running (at most one)
    // The moving piece and the two it lines up with. Valid until the board next changes;
    // the hint keeps handles of its own.
    std::vector<Item*> nextMoveItems;
    pw::Vec2 vDirection;        // where the moving piece would go (up is +y)
    CombineType combineType = CombineType::LShape;
    Item* tipItem = nullptr;    // the moving piece of the move found

    ~AI() override;
    void Awake() override;
    void OnDestroy() override;

    // Starts a search cycle.
    void CheckPossibleCombines();
    // One pass over the board in search order: true when a move was found, with
    // nextMoveItems, tipItem, vDirection and combineType describing it.
    bool FindPossibleMove();
    // Appends the cell's piece when it is of COLOR, unless the piece must move and is caged.
    void CheckSquare(Square* square, int COLOR, bool moveThis);
    // The cell at (col, row), or nullptr beyond the board.
    Square* GetSquare(int row, int col) const;
    // The board this search walks: the one on its own object.
    Board* board() const;
    void showTip(std::vector<Item*> items);
    std::vector<Item*> GetCombine() const { return nextMoveItems; }

private:
    [[nodiscard]] pw::Task SearchCycle();
    [[nodiscard]] pw::Task showTipCor(std::vector<pw::Ref<Item>> items);
    bool CrossPatternAt(const Square* target, int color);

    // What the search needs of one cell, read once per search.
    struct MoveCell {
        static constexpr int kNoColor = INT_MIN;
        Item* item = nullptr;
        int color = 0;
        int moverColor = kNoColor;  // its piece's colour where that piece may move
        bool caged = false;
        bool into = false;  // a piece can be moved into the cell
        bool pieceCaged = false;  // the cell the piece itself names is caged
    };
    struct FoundMove {
        int row = -1, col = -1, pattern = -1;
    };
    void ReadCells(const Board& level);
    std::vector<MoveCell> cells;
    std::vector<FoundMove> firstMove;  // by colour

    int maxRows = 0;
    int maxCols = 0;
    mutable Board* owner = nullptr;
    pw::InstanceSlot<AI> instance{THIS};
};
