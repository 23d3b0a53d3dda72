#pragma once
// The swaps a still board would let stand, and what each would make, judged on the board
// itself: the two pieces are exchanged in their cells only, looked at, and put back, so no
// piece moves, no frame runs and the game's random generator is left where it was.

#include <vector>

#include "app/bots/Bot.h"
#include "core/ItemsTypes.h"

class Board;

// Every exchange of two neighbouring pieces the swap gesture would not send back, each pair
// once (dragged right or down), in column-major order from the top-left cell.
std::vector<BotMove> PossibleSwaps(Board& board);

// What a swap's own match would do.
struct SwapJudgement {
    // 0: plain pieces; 1: a colour bomb with a plain piece; 2 and up: two special pieces,
    // one more for each colour bomb among them.
    int specialSwap = 0;
    // The best special piece the shape detector would make: 0 none, 1 striped, 2 package,
    // 3 colour bomb.
    int bestSpecial = 0;
    int destroyed = 0;  // pieces in the shapes the swap lines up
};
SwapJudgement JudgeSwap(Board& board, const BotMove& move);
// Whether a is the better swap by the greedy rule: special-piece swaps first, then the
// better special piece made, then more pieces destroyed.
bool BetterSwap(const SwapJudgement& a, const SwapJudgement& b);
int SpecialRank(ItemsTypes type);
