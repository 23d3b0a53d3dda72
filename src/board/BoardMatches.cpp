#include <algorithm>

#include "board/Board.h"
#include "board/Square.h"

const std::vector<std::vector<Item*>>& Board::GetMatches(FindSeparating separating, int matches) {
    newCombines.clear();
    countedSquares.clear();
    for (int col = 0; col < maxCols; ++col)
        for (int row = 0; row < maxRows; ++row) {
            const size_t index = static_cast<size_t>(col + row * maxCols);
            Square* square = index < squaresArray.size() ? squaresArray[index] : nullptr;
            if (!square || !square->item) continue;
            if (std::find(countedSquares.begin(), countedSquares.end(), square->item) != countedSquares.end()) continue;
            std::vector<Item*> run = square->FindMatchesAround(separating, matches, &countedSquares);
            if (static_cast<int>(run.size()) >= matches) newCombines.push_back(std::move(run));
        }
    return newCombines;
}
