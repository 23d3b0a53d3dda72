/*
 * Reads text rows into piece tokens and lays them out on a board that is already built.
 * ApplyBoardNotation first parses the whole text and checks every cell, so a refusal leaves the
 * board as it was. It then removes and creates pieces, lets the new ones start, and last gives
 * every piece its colour, kind, picture and place.
 */
#include "board/BoardNotation.h"

#include "board/Board.h"
#include "board/Item.h"
#include "board/Square.h"
#include "core/TextWords.h"
#include "platform/Animation.h"
#include "platform/Engine.h"

namespace {
// The first ingredient target with an icon decides the picture for every ingredient placed.
std::string IngredientPicture(const Board& level) {
    for (const TargetObject& t : level.targetObject)
        if (t.type == Target::INGREDIENT && !t.icon.empty()) return t.icon;
    return "ingredient_1";
}

std::string CellName(int col, int row) { return "(" + std::to_string(col) + ", " + std::to_string(row) + ")"; }
}  // namespace

bool ParsePieceToken(const std::string& token, PieceToken& piece, std::string& why) {
    piece = {};
    if (token == ".") return true;
    // Neither a colour bomb nor an ingredient has a colour; a digit before their letter is
    // allowed (older scripts wrote "0b") and means nothing.
    const bool digit = !token.empty() && token[0] >= '0' && token[0] <= '3';
    // For "2h" this leaves "h" and for "2" nothing; a lone "h" stays whole and is refused below
    // for want of a digit.
    const std::string kind = digit ? token.substr(1) : token;
    if (kind == "i") {
        piece = {true, 1000, ItemsTypes::INGREDIENT};
        return true;
    }
    if (kind == "b") {
        piece = {true, 555, ItemsTypes::BOMB};
        return true;
    }
    // Bombs and ingredients have returned by now, so what remains needs a digit and at most one
    // letter: "2hv" and an empty token both stop here.
    if (!digit || kind.size() > 1) {
        why = "'" + token + "' is not a piece (a colour 0-3, alone or with h v p; b; i; or .)";
        return false;
    }
    piece.present = true;
    piece.color = token[0] - '0';
    if (kind.empty()) return true;
    switch (kind[0]) {
        case 'h': piece.kind = ItemsTypes::HORIZONTAL_STRIPPED; break;
        case 'v': piece.kind = ItemsTypes::VERTICAL_STRIPPED; break;
        case 'p': piece.kind = ItemsTypes::PACKAGE; break;
        default:
            // The piece is already marked present with its colour here, so its contents mean
            // nothing after a false return.
            why = "'" + token + "' has an unknown kind suffix (h v p, or b i)";
            return false;
    }
    return true;
}

bool ParseBoardNotation(const std::vector<std::string>& rows, int maxCols, int maxRows, std::vector<PieceToken>& cells,
                        std::string& why) {
    if (static_cast<int>(rows.size()) != maxRows) {
        why = "the board has " + std::to_string(maxRows) + " rows, not " + std::to_string(rows.size());
        return false;
    }
    cells.assign(static_cast<size_t>(maxCols * maxRows), {});
    for (int r = 0; r < maxRows; ++r) {
        std::vector<std::string> tokens = SplitWords(rows[static_cast<size_t>(r)]);
        if (static_cast<int>(tokens.size()) != maxCols) {
            why = "row " + std::to_string(r) + " has " + std::to_string(tokens.size()) + " tokens, the board " +
                  std::to_string(maxCols) + " columns";
            return false;
        }
        for (int c = 0; c < maxCols; ++c) {
            std::string tokenWhy;
            if (!ParsePieceToken(tokens[static_cast<size_t>(c)], cells[static_cast<size_t>(c + r * maxCols)], tokenWhy)) {
                why = "cell " + CellName(c, r) + ": " + tokenWhy;
                return false;
            }
        }
    }
    return true;
}

bool ApplyBoardNotation(Board& level, const std::vector<std::string>& rows, std::string& why) {
    std::vector<PieceToken> cells;
    if (!ParseBoardNotation(rows, level.maxCols, level.maxRows, cells, why)) return false;
    for (int r = 0; r < level.maxRows; ++r)
        for (int c = 0; c < level.maxCols; ++c) {
            Square* sq = level.GetSquare(c, r);
            if (!sq) {
                why = "the board is not built";
                return false;
            }
            // Only a wanted piece needs a cell that can take one; "." fits anywhere.
            if (cells[static_cast<size_t>(c + r * level.maxCols)].present && !sq->CanGoInto()) {
                why = "cell " + CellName(c, r) + " cannot hold a piece";
                return false;
            }
        }

    pw::World& world = level.world();
    // Held by reference because the frames run below may remove a piece before it is looked at
    // again.
    std::vector<pw::Ref<Item>> created;
    for (int r = 0; r < level.maxRows; ++r)
        for (int c = 0; c < level.maxCols; ++c) {
            Square* sq = level.GetSquare(c, r);
            const PieceToken& want = cells[static_cast<size_t>(c + r * level.maxCols)];
            if (!want.present) {
                if (Item* old = sq->item) {
                    // The links between piece and cell are cut both ways before the object is
                    // destroyed, so the cell keeps no pointer to it.
                    old->destroying = true;
                    old->square = nullptr;
                    sq->item = nullptr;
                    world.Destroy(old->gameObject());
                }
                continue;
            }
            // A piece already being destroyed cannot be reused, so the cell lets go of it and gets
            // a new one. Any other piece stays and is only changed in the last pass.
            if (!sq->item || sq->item->destroying) {
                sq->item = nullptr;
                if (Item* fresh = sq->GenItem(false)) created.emplace_back(fresh);
            }
        }

    // A new piece's start sequence chooses a colour of its own; let it run before ours is set.
    for (int frame = 0; frame < 10; ++frame) {
        // Stops as soon as no surviving new piece is pending, and after ten frames goes on
        // regardless.
        bool pending = false;
        for (const auto& ref : created)
            if (ref && !ref->startSequenceDone) pending = true;
        if (!pending) break;
        world.engine().RunFrame();
    }

    const std::string ingredient = IngredientPicture(level);
    for (int r = 0; r < level.maxRows; ++r)
        for (int c = 0; c < level.maxCols; ++c) {
            Square* sq = level.GetSquare(c, r);
            Item* item = sq->item;
            const PieceToken& want = cells[static_cast<size_t>(c + r * level.maxCols)];
            // GenItem may have produced nothing, so a wanted piece can still be missing here.
            if (!want.present || !item) continue;
            item->COLOR = item->COLORView = want.color;
            item->currentType = item->debugType = want.kind;
            item->Changed();
            // Leftover state would mislead the cascade: a set nextType keeps the piece out of
            // GetRandomItems, falling holds up IsAllItemsFallDown, and justCreatedItem makes it
            // count as fresh in ReadFloodCells.
            item->nextType = ItemsTypes::NONE;
            item->falling = false;
            item->justCreatedItem = false;
            item->square = sq;
            pw::GameObject* obj = item->gameObject();
            if (want.kind == ItemsTypes::INGREDIENT) {
                item->ShowPicture(ingredient);
                obj->name = "ingredient_" + std::to_string(want.color);
            } else {
                item->ShowPicture(item->PictureFor(want.kind));
                // A reused piece may still carry the name of the ingredient it was, such as
                // "ingredient_1000".
                if (obj->name.rfind("ingredient_", 0) == 0) obj->name = "item";
            }
            // Set in both directions, so a reused package stops idling once it becomes another
            // kind.
            if (item->anim) item->anim->SetBool("package_idle", want.kind == ItemsTypes::PACKAGE);
            pw::Vec3 at = sq->gameObject()->localPosition;
            // The same depth that CheckItemsPositions gives a resting piece.
            obj->localPosition = {at.x, at.y, -0.2f};
        }
    return true;
}
