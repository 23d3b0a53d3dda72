/*
 * Looks up neighbouring cells, decides whether a piece may enter, leave or drop past a cell, and
 * creates, drops and releases the piece standing there. Neighbours are fetched from the board at
 * each call, so lookups, piece creation, falling and damage need the board pointer set first.
 * GenItem links a new piece and its cell in both directions, FallOut offers that piece to a lower
 * cell, and OnDestroy undoes the links. DestroyBlock takes one layer off the stack per hit and
 * keeps the cell's type in step with what is left.
 */
#include "board/Square.h"

#include "board/Board.h"
#include "board/Item.h"
#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Sprite.h"
#include "sound/SoundBase.h"

namespace {
// A hole counts as a stop here, so callers that let pieces pass over holes deal with NONE
// themselves: FallOut looks further down first, and IsHaveSolidAbove leaves it out.
bool StopsFall(SquareTypes t) {
    return t == SquareTypes::NONE || t == SquareTypes::SOLIDBLOCK || t == SquareTypes::UNDESTROYABLE ||
           t == SquareTypes::THRIVING;
}
}  // namespace

Square* Square::GetNeighborLeft(bool safe) const {
    // At the left edge the answer is nullptr without asking the board for column -1; with safe
    // set, the request goes to the board as it is. The right and bottom lookups leave the far edge
    // to GetSquare.
    if (col == 0 && !safe) return nullptr;
    return board->GetSquare(col - 1, row, safe);
}

Square* Square::GetNeighborRight(bool safe) const { return board->GetSquare(col + 1, row, safe); }

Square* Square::GetNeighborTop(bool safe) const {
    if (row == 0 && !safe) return nullptr;
    return board->GetSquare(col, row - 1, safe);
}

Square* Square::GetNeighborBottom(bool safe) const { return board->GetSquare(col, row + 1, safe); }

std::vector<Square*> Square::GetAllNeghbors() const {
    std::vector<Square*> out;
    out.reserve(4);
    // Missing neighbours are dropped, so DestroyBlock can use each entry without a null test; this
    // order is also the order in which it hits them.
    for (Square* s : {GetNeighborBottom(), GetNeighborTop(), GetNeighborLeft(), GetNeighborRight()})
        if (s) out.push_back(s);
    return out;
}

// A wire cell is accepted here but refused by CanGoOut: a piece may enter it and then has to stay.
bool Square::CanGoInto() const {
    return type == SquareTypes::EMPTY || type == SquareTypes::BLOCK || type == SquareTypes::WIREBLOCK ||
           type == SquareTypes::DOUBLEBLOCK;
}

bool Square::CanGoOut() const { return type != SquareTypes::WIREBLOCK; }

bool Square::IsNone() const { return type == SquareTypes::NONE; }

bool Square::IsHaveDestroybleObstacle() const {
    return type == SquareTypes::SOLIDBLOCK || type == SquareTypes::THRIVING;
}

// The scan starts at the cell itself, so an obstacle on this very cell counts too. From row 3 it
// looks at rows 3, 2, 1 and 0, passing over holes.
bool Square::IsHaveSolidAbove() const {
    for (int r = row; r >= 0; --r) {
        const Square* s = board->GetSquare(col, r);
        if (s && s->type != SquareTypes::NONE && StopsFall(s->type)) return true;
    }
    return false;
}

Item* Square::GenItem(bool falling) {
    if (IsNone()) return nullptr;
    // The piece gets the cell's own parent, which is why the cell's local position can be copied
    // to it below.
    pw::GameObject* obj = world().Instantiate(board->itemPrefab, gameObject()->parent());
    if (!obj) return nullptr;
    auto* piece = obj->GetComponent<Item>();
    // Without an Item component the new object is removed again, and the cell keeps whatever it
    // held.
    if (!piece) {
        world().Destroy(obj);
        return nullptr;
    }
    // OnDestroy finds pieces by this tag.
    obj->SetTag("Item");
    obj->localScale = {0.6f, 0.6f, 0};
    piece->board = board;
    piece->square = this;
    pw::Vec3 at = gameObject()->localPosition;
    obj->localPosition = {at.x, at.y, -0.2f};
    if (falling) {
        // Born above the board, so it visibly drops in.
        obj->localPosition.y += 3;
        piece->justCreatedItem = true;
    }
    item = piece;
    return piece;
}

void Square::FallOut() {
    if (!item) return;
    // Set for any cell with a piece, even when the piece then cannot fall.
    board->timeCombo = 3;
    Square* target = GetNeighborBottom();
    if (!target) return;
    if (target->IsNone()) {
        // Holes are crossed in one step: the first playable cell below takes the piece.
        for (int r = row + 2; r < board->maxRows; ++r) {
            Square* s = board->GetSquare(col, r);
            if (s && !s->IsNone()) {
                target = s;
                break;
            }
        }
    }
    // If only holes lie below, target is still the NONE cell next door, and the piece stays.
    if (StopsFall(target->type)) return;
    if (!target->item) item->CheckNeedToFall(target);
}

// The hit is passed to adjacent obstacles before the cell's own stack is looked at, so a bare cell
// without layers still damages the obstacles beside it.
void Square::DestroyBlock() {
    if (type == SquareTypes::UNDESTROYABLE) return;
    // An obstacle that is hit itself passes nothing on, so damage never chains.
    if (type != SquareTypes::SOLIDBLOCK && type != SquareTypes::THRIVING)
        for (Square* n : GetAllNeghbors())
            if (n->type == SquareTypes::SOLIDBLOCK || n->type == SquareTypes::THRIVING) n->DestroyBlock();
    if (block.empty()) return;

    // top may be null; the hit then still scores and removes the layer.
    pw::GameObject* top = block.back().get();
    const pw::Vec3 pos = gameObject()->Position();
    switch (type) {
        case SquareTypes::BLOCK:
            board->CheckCollectedTarget(gameObject()->Find("Block(Clone)"));
            board->PopupScore(board->scoreForBlock, pos, 0);
            board->TargetBlocks(board->TargetBlocks() - 1);
            // The object lives on for 1.5 seconds after the hit, so its sprite is hidden at once.
            if (top)
                if (auto* sprite = top->GetComponent<pw::SpriteRenderer>()) sprite->visible = false;
            break;
        case SquareTypes::WIREBLOCK:
            board->PopupScore(board->scoreForWireBlock, pos, 0);
            break;
        case SquareTypes::SOLIDBLOCK: {
            board->CheckCollectedTarget(gameObject()->Find("SolidBlock(Clone)"));
            // A value of 7 becomes 8 and 8 stays, so this step cannot raise it past 8.
            if (board->myProduct <= 7) board->myProduct += 1;
            board->PopupScore(board->scoreForSolidBlock, pos, 0);
            if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->block_destroy);
            // This leaves only the switch; the layer is still popped below.
            if (!top) break;
            if (auto* animator = top->GetComponentInChildren<pw::Animator>()) animator->Play("BrickRotate");
            else if (auto* animation = top->GetComponentInChildren<pw::Animation>()) animation->Play("BrickRotate");
            if (auto* sprite = top->GetComponentInChildren<pw::SpriteRenderer>()) sprite->order = 4;
            auto* body = top->GetComponent<pw::Rigidbody2D>();
            if (!body) body = top->AddComponent<pw::Rigidbody2D>();
            pw::Random& random = world().engine().random();
            float x = random.InsideUnitCircle().x * static_cast<float>(random.Range(30, 200));
            float y = static_cast<float>(random.Range(100, 150));
            body->AddRelativeForce({x, y});
            break;
        }
        case SquareTypes::THRIVING:
            board->PopupScore(board->scoreForThrivingBlock, pos, 0);
            board->thrivingBlockDestroyed = true;
            break;
        default: break;
    }
    if (top) world().Destroy(top, 1.5f);
    // Whatever lies under an obstacle or a second layer is a block layer.
    if (block.size() >= 2) type = SquareTypes::BLOCK;
    // The type was set from the size before this pop: with two layers the cell becomes BLOCK and
    // one layer remains, while with one layer it ends as EMPTY.
    block.pop_back();
    if (block.empty()) type = SquareTypes::EMPTY;
}

void Square::Start() {
    if (!board || row != board->maxRows - 1 || board->target != Target::INGREDIENT) return;
    bool named = false;
    for (Ingredients i : board->ingrTarget)
        if (i == Ingredients::Ingredient1 || i == Ingredients::Ingredient2) named = true;
    if (!named) return;
    if (pw::GameObject* arrow = world().Instantiate(board->arrowPrefab, gameObject())) arrow->localPosition = {0, -0.8f, 0};
}

void Square::OnDestroy() {
    // Cells and pieces go together at the end of a board, in no fixed order.
    if (item && item->square == this) item->square = nullptr;
    item = nullptr;
    // The item field names a single piece, but others may still point here, such as one whose cell
    // no longer lists it, so all tagged pieces are searched.
    for (pw::GameObject* o : world().FindWithTag("Item"))
        if (auto* piece = o->GetComponent<Item>(); piece && piece->square == this) piece->square = nullptr;
}
