// The board notation's tokens and rows, as scripts and tests write them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardNotation.h"

namespace {

TEST(BoardNotation, ReadsEveryTokenTheScriptsWrite) {
    // An absent cell and a plain piece of colour 0 have the same color and kind, so present is the
    // only field that tells "." from "0".
    struct Case {
        const char* token;
        bool present;
        int color;
        ItemsTypes kind;
    };
    const Case cases[] = {
        {".", false, 0, ItemsTypes::NONE},
        {"0", true, 0, ItemsTypes::NONE},
        {"3", true, 3, ItemsTypes::NONE},
        {"1h", true, 1, ItemsTypes::HORIZONTAL_STRIPPED},
        {"2v", true, 2, ItemsTypes::VERTICAL_STRIPPED},
        {"3p", true, 3, ItemsTypes::PACKAGE},
        // Bombs and ingredients have no colour; a digit before them is read and dropped.
        {"b", true, 555, ItemsTypes::BOMB},
        {"2b", true, 555, ItemsTypes::BOMB},
        {"i", true, 1000, ItemsTypes::INGREDIENT},
        {"0i", true, 1000, ItemsTypes::INGREDIENT},
    };
    for (const Case& c : cases) {
        // Both outputs are new for each token, so a value left by an earlier case cannot make a
        // later one pass.
        PieceToken piece;
        std::string why;
        ASSERT_TRUE(ParsePieceToken(c.token, piece, why)) << c.token << ": " << why;
        EXPECT_EQ(piece.present, c.present) << c.token;
        EXPECT_EQ(piece.color, c.color) << c.token;
        EXPECT_EQ(piece.kind, c.kind) << c.token;
    }
}

TEST(BoardNotation, RefusesTokensItDoesNotKnowWithTheReason) {
    struct Case {
        const char* token;
        const char* reason;
    };
    // Digits stop at 3, so 4 is refused. A kind that needs a colour cannot stand alone, as h
    // shows, and two suffixes or a digit after the suffix are refused too. 1x has the right form
    // but an unknown letter, so it gets a different reason.
    const Case cases[] = {
        {"4", "is not a piece"},  {"h", "is not a piece"},   {"b1", "is not a piece"},
        {"0hv", "is not a piece"}, {"ib", "is not a piece"}, {"1x", "unknown kind suffix"},
    };
    for (const Case& c : cases) {
        PieceToken piece;
        std::string why;
        EXPECT_FALSE(ParsePieceToken(c.token, piece, why)) << c.token;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.token << ": " << why;
    }
}

TEST(BoardNotation, AnyWhiteSpaceSeparatesTheTokensOfARow) {
    std::vector<PieceToken> cells;
    std::string why;
    ASSERT_TRUE(ParseBoardNotation({"0\f1\v2", " 3\t. b\r"}, 3, 2, cells, why)) << why;
    // Cells are stored row by row: with 3 columns, index 3 is the first cell of the second row and
    // index 5 its last.
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[2].color, 2);
    EXPECT_EQ(cells[3].color, 3);
    EXPECT_FALSE(cells[4].present);
    EXPECT_EQ(cells[5].kind, ItemsTypes::BOMB);
    // The second row holds nothing but white space, so it counts as 0 tokens where 2 are needed.
    // The message numbers rows from 0, which makes it row 1.
    EXPECT_FALSE(ParseBoardNotation({"0 1\f", "\v"}, 2, 2, cells, why));
    EXPECT_NE(why.find("row 1 has 0 tokens"), std::string::npos) << why;
}

}  // namespace
