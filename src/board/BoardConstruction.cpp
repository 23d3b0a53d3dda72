// Building the visible board: the cells, their block layers and obstacles, and the outline
// drawn around the playable area.
#include "board/Board.h"
#include "board/Item.h"
#include "board/Square.h"
#include "platform/Engine.h"
#include "platform/Sprite.h"

namespace {
// Gives nullptr both for no object and for an object without a sprite, so one check on the result
// covers both.
pw::SpriteRenderer* SpriteOf(pw::GameObject* o) { return o ? o->GetComponentInChildren<pw::SpriteRenderer>() : nullptr; }

// Places a layer template on the cell and stacks it on top of the cell's layers.
pw::GameObject* AddLayer(pw::World& world, Square* square, const std::string& prefab, const char* name, pw::Vec3 at) {
    pw::GameObject* o = world.Instantiate(prefab, square->gameObject());
    // A template that yields no object leaves the cell's layer stack untouched, and callers then
    // leave the cell's type alone too.
    if (!o) return nullptr;
    // Goal counting and damage look layers up by these names.
    o->name = name;
    o->localPosition = at;
    square->block.emplace_back(o);
    return o;
}
}  // namespace

// With 4 columns the flag is back at its starting value after a row, so the extra flip makes the
// next row start on the other picture; with 3 columns the odd number of flips does that by itself.
void Board::GenerateLevel() {
    // The checkerboard flag flips once more per row on even widths, so columns alternate too.
    bool chessColor = false;
    for (int row = 0; row < maxRows; ++row) {
        if (maxCols % 2 == 0) chessColor = !chessColor;
        for (int col = 0; col < maxCols; ++col) {
            CreateSquare(col, row, chessColor);
            chessColor = !chessColor;
        }
    }
}

void Board::CreateSquare(int col, int row, bool chessColor) {
    pw::GameObject* obj = world().Instantiate(squarePrefab, GameField.get());
    if (!obj) return;
    auto* square = obj->GetComponent<Square>();
    if (!square) {
        world().Destroy(obj);
        return;
    }
    obj->localPosition = {firstSquarePosition.x + squareWidth * static_cast<float>(col),
                          firstSquarePosition.y - squareHeight * static_cast<float>(row), 0};
    pw::SpriteRenderer* picture = obj->GetComponent<pw::SpriteRenderer>();
    // Cells with the flag unset keep the picture of the cell template.
    if (chessColor && picture) picture->picture = squareSprite1;
    const size_t index = static_cast<size_t>(col + row * maxCols);
    if (index < squaresArray.size()) squaresArray[index] = square;
    square->board = this;
    square->row = row;
    square->col = col;
    square->type = SquareTypes::EMPTY;

    // A cell beyond the end of the level data counts as EMPTY and gets no obstacle either.
    const SquareTypes kind = index < levelSquaresFile.size() ? levelSquaresFile[index].block : SquareTypes::EMPTY;
    auto addBlock = [&] {
        pw::GameObject* layer = AddLayer(world(), square, blockPrefab, "Block(Clone)", {0, 0, -0.01f});
        if (layer) square->type = SquareTypes::BLOCK;
        return layer;
    };
    switch (kind) {
        case SquareTypes::NONE:
            // The cell object stays and is only hidden, so look-ups still find it and the outline
            // can read its NONE type.
            if (picture) picture->visible = false;
            square->type = SquareTypes::NONE;
            break;
        case SquareTypes::EMPTY:
            // NONE here means that the obstacle is to be read from the level data.
            CreateObstacles(col, row, square, SquareTypes::NONE);
            break;
        case SquareTypes::BLOCK:
            addBlock();
            CreateObstacles(col, row, square, SquareTypes::NONE);
            break;
        case SquareTypes::DOUBLEBLOCK:
            addBlock();
            // Both layers share a name and an offset; only the second takes the double picture and
            // sorting order 1.
            if (pw::GameObject* upper = addBlock())
                if (pw::SpriteRenderer* s = SpriteOf(upper)) {
                    s->picture = doubleBlock;
                    s->order = 1;
                }
            CreateObstacles(col, row, square, SquareTypes::NONE);
            break;
        default:
            break;
    }
}

// Places one obstacle on the cell. Passing NONE takes the kind from the level data, while any
// other value is used directly, so a caller can also put an obstacle on a cell that is already in
// play.
void Board::CreateObstacles(int col, int row, Square* square, SquareTypes type) {
    if (!square) return;
    SquareTypes kind = type;
    if (kind == SquareTypes::NONE) {
        const size_t index = static_cast<size_t>(col + row * maxCols);
        kind = index < levelSquaresFile.size() ? levelSquaresFile[index].obstacle : SquareTypes::NONE;
    }
    pw::GameObject* placed = nullptr;
    int order = -1;  // -1 keeps the template's
    switch (kind) {
        case SquareTypes::WIREBLOCK:
            placed = AddLayer(world(), square, wireBlockPrefab, "WireBlock(Clone)", {0, 0, -0.5f});
            order = 3;
            break;
        case SquareTypes::SOLIDBLOCK:
            placed = AddLayer(world(), square, solidBlockPrefab, "SolidBlock(Clone)", {-0.44f, -0.44f, -0.5f});
            order = 3;
            break;
        case SquareTypes::UNDESTROYABLE:
            placed = AddLayer(world(), square, undestroyBlockPrefab, "UndestroyBlock(Clone)", {0, 0, -0.5f});
            break;
        case SquareTypes::THRIVING:
            placed = AddLayer(world(), square, thrivingBlockPrefab, "ThrivingBlock(Clone)", {0, 0, -0.5f});
            order = 3;
            if (placed && square->item) {
                // Overgrown: the piece simply leaves, with no score, effect or goal.
                Item* piece = square->item;
                // Both links between piece and cell are cut before the object is destroyed, so the
                // cell does not keep pointing at a piece that is going away.
                piece->destroying = true;
                piece->square = nullptr;
                square->item = nullptr;
                world().Destroy(piece->gameObject());
            }
            break;
        default:
            return;
    }
    if (!placed) return;
    if (order >= 0)
        if (pw::SpriteRenderer* s = SpriteOf(placed)) s->order = order;
    // The obstacle's kind replaces BLOCK as the cell's type, although the block layers beneath it
    // remain in the stack.
    square->type = kind;
}

// Needs the cells and their types in place. It walks the left, bottom, right and top borders, with
// the angle telling SetOutline which side is meant, then the interior. On a 3 by 3 board that is
// 12 border calls and 1 interior call, because each corner cell is visited once for each of its
// two sides.
void Board::GenerateOutline() {
    if (maxCols <= 0 || maxRows <= 0) return;
    for (int r = 0; r < maxRows; ++r) SetOutline(0, r, 0);
    for (int c = 0; c < maxCols; ++c) SetOutline(c, maxRows - 1, 90);
    for (int r = maxRows - 1; r >= 0; --r) SetOutline(maxCols - 1, r, 180);
    for (int c = maxCols - 1; c >= 0; --c) SetOutline(c, 0, 270);
    for (int r = 1; r < maxRows - 1; ++r)
        for (int c = 1; c < maxCols - 1; ++c) SetOutline(c, r, 0);
}

// The outline is a child of the cell, so the offsets SetOutline gives are measured from the cell's
// own origin.
pw::GameObject* Board::CreateOutline(Square* square) {
    pw::GameObject* o = world().CreateObject("outline", square->gameObject());
    o->localPosition = {0, 0, 0};
    auto* s = o->AddComponent<pw::SpriteRenderer>();
    s->picture = outline1;
    s->layer = pw::SortingLayer::Field;
    s->order = 1;
    return o;
}

// Draws the outline parts that belong to one cell. Filled border cells draw the side named by
// zRot, filled interior cells draw only outer corners, and empty cells draw the inner corners and
// straight edges facing their filled neighbours. For interior and empty cells zRot has no effect.
void Board::SetOutline(int col, int row, float zRot) {
    Square* square = GetSquare(col, row, true);
    if (!square) return;
    // Clamped: past the border a look-up sees the border cell itself.
    auto filled = [this](int c, int r) {
        Square* s = GetSquare(c, r, true);
        return s && s->type != SquareTypes::NONE;
    };
    auto piece = [&](const std::string& picture, pw::Vec2 offset, float rotation) {
        pw::GameObject* o = CreateOutline(square);
        o->GetComponent<pw::SpriteRenderer>()->picture = picture;
        o->localPosition = {offset.x, offset.y, 0};
        o->localRotation = rotation;
        return o;
    };
    const int lastCol = maxCols - 1, lastRow = maxRows - 1;
    constexpr float edge = 0.425f, corner = 0.015f, inner = 0.395f;

    if (filled(col, row)) {
        const bool border = col == 0 || row == 0 || col == lastCol || row == lastRow;
        if (border) {
            pw::Vec2 toward{0, 0};
            if (zRot == 0) toward = {-edge, 0};
            else if (zRot == 90) toward = {0, -edge};
            else if (zRot == 180) toward = {edge, 0};
            else if (zRot == 270) toward = {0, edge};
            pw::GameObject* o = piece(outline1, toward, zRot);
            // At a corner of the board the straight edge just made is turned into the outer
            // corner, whichever of the two sides this call was for.
            auto outer = [&](float rotation, pw::Vec2 offset) {
                o->GetComponent<pw::SpriteRenderer>()->picture = outline3;
                o->localRotation = rotation;
                o->localPosition = {offset.x, offset.y, 0};
            };
            if (col == 0 && row == 0) outer(180, {-corner, corner});
            else if (col == lastCol && row == 0) outer(90, {corner, corner});
            else if (col == 0 && row == lastRow) outer(-90, {-corner, -corner});
            else if (col == lastCol && row == lastRow) outer(0, {corner, -corner});
            return;
        }
        // An outer corner needs both sides and the diagonal between them empty. Straight edges
        // against an empty neighbour are left to that neighbour, which draws them below.
        if (!filled(col - 1, row - 1) && !filled(col, row - 1) && !filled(col - 1, row))
            piece(outline3, {-corner, corner}, 180);
        if (!filled(col + 1, row - 1) && !filled(col, row - 1) && !filled(col + 1, row))
            piece(outline3, {corner, corner}, 90);
        if (!filled(col - 1, row + 1) && !filled(col, row + 1) && !filled(col - 1, row))
            piece(outline3, {-corner, -corner}, 270);
        if (!filled(col + 1, row + 1) && !filled(col, row + 1) && !filled(col + 1, row))
            piece(outline3, {corner, -corner}, 0);
        return;
    }

    // On the border, the clamped look-up returns this same empty cell, so no edge is drawn towards
    // the outside.
    const bool left = filled(col - 1, row), right = filled(col + 1, row);
    const bool up = filled(col, row - 1), down = filled(col, row + 1);
    bool cornered = false;
    auto innerCorner = [&](bool a, bool b, float rotation) {
        if (!a || !b) return;
        piece(outline2, {0, 0}, rotation);
        cornered = true;
    };
    innerCorner(left, up, 0);
    innerCorner(right, down, 180);
    innerCorner(right, up, 270);
    innerCorner(left, down, 90);
    // One inner corner suppresses all straight edges. With left, up and right filled the cell gets
    // two corners, at 0 and 270; with only up and down filled it gets two straight edges, at 0.395
    // and -0.395.
    if (cornered) return;
    if (up) piece(outline1, {0, inner}, 90);
    if (down) piece(outline1, {0, -inner}, 90);
    if (left) piece(outline1, {-inner, 0}, 0);
    if (right) piece(outline1, {inner, 0}, 0);
}
