#pragma once
// The board notation of scripts and tests: one line per row, one token per column. A token
// is a colour digit 0-3 with an optional kind suffix (h horizontal stripes, v vertical
// stripes, p package), "b" for a colour bomb, "i" for an ingredient, or "." for no piece.
// Bombs and ingredients have no colour: "0b" and "2i" are read as "b" and "i".
// Applying a notation rearranges the pieces of the current board directly, so no match,
// fall or score follows from it.

#include <string>
#include <vector>

#include "core/ItemsTypes.h"

class Board;

struct PieceToken {
    bool present = false;
    int color = 0;  // 0-3, 555 for a colour bomb, 1000 for an ingredient
    ItemsTypes kind = ItemsTypes::NONE;
};

// One token; false with the reason when it is not one of the notation's tokens.
bool ParsePieceToken(const std::string& token, PieceToken& piece, std::string& why);

// Every row of a maxCols x maxRows board, row-major; false with the reason on a wrong shape or token.
bool ParseBoardNotation(const std::vector<std::string>& rows, int maxCols, int maxRows, std::vector<PieceToken>& cells,
                        std::string& why);

// Puts exactly these pieces on the board, each resting on its cell. Runs frames of
// the engine until new pieces have started (their start sequence would otherwise re-roll
// them). False with the reason when a token does not fit or names a piece on a cell that
// cannot hold one.
bool ApplyBoardNotation(Board& board, const std::vector<std::string>& rows, std::string& why);
