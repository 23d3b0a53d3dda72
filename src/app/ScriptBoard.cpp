/*
 * Lays out and reads back the pieces of the level in play. Setting hands the rows to
 * ApplyBoardNotation, while dumping walks the squares row by row and yields an empty array when
 * there is no level.
 */
#include "app/ScriptBoard.h"

#include "board/BoardNotation.h"
#include "board/Item.h"
#include "board/Square.h"
#include "level/LevelManager.h"

bool ScriptSetBoard(const std::vector<std::string>& rows, std::string& why) {
    if (!LevelManager::THIS) {
        why = "no level is being played";
        return false;
    }
    return ApplyBoardNotation(*LevelManager::THIS, rows, why);
}

nlohmann::json ScriptDumpBoard() {
    nlohmann::json rows = nlohmann::json::array();
    LevelManager* level = LevelManager::THIS;
    if (!level) return rows;
    for (int r = 0; r < level->maxRows; ++r) {
        nlohmann::json row = nlohmann::json::array();
        for (int c = 0; c < level->maxCols; ++c) {
            const Square* s = level->GetSquare(c, r);
            const Item* piece = s ? s->item : nullptr;
            // A null square reads as type 0 with no layers. Colour -1 marks a cell without a
            // piece, since kind is 0 there as well.
            row.push_back({{"type", s ? static_cast<int>(s->type) : 0},
                           {"layers", s ? s->block.size() : 0},
                           {"color", piece ? piece->COLOR : -1},
                           {"kind", piece ? static_cast<int>(piece->currentType) : 0}});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}
