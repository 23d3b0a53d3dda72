// What special pieces do when they go, and what two pieces swapped together do: the line
// clears and the area explosion, the colour clear, and the colour bomb's and the package's
// pairings. Every effect destroys through DestroyItem, so a piece that is already going is
// left alone and a special piece hit by an effect fires its own in turn.

#include "board/Item.h"

#include "board/Board.h"
#include "board/Square.h"
#include "platform/Engine.h"
#include "sound/SoundBase.h"

namespace {

// The clips the sound player synthesises for the effects.
constexpr const char* kLineClearSound = "strippedExplosion";
constexpr const char* kPackageSound = "destroyPackage";
constexpr const char* kExplosionSound = "explosion";
constexpr const char* kColorClearSound = "colorBombExpl";

void Play(const char* clip) {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(clip);
}

bool IsStriped(ItemsTypes t) { return t == ItemsTypes::VERTICAL_STRIPPED || t == ItemsTypes::HORIZONTAL_STRIPPED; }

// Bombs and ingredients survive line clears and explosions: a bomb is spent only by a swap,
// an ingredient only by reaching the bottom.
bool Survives(const Item& item) {
    return item.currentType == ItemsTypes::BOMB || item.currentType == ItemsTypes::INGREDIENT;
}

// Held by reference: each destruction may fire further effects that remove pieces of the list.
std::vector<pw::Ref<Item>> Refs(const std::vector<Item*>& items) {
    std::vector<pw::Ref<Item>> out;
    out.reserve(items.size());
    for (Item* item : items) out.emplace_back(item);
    return out;
}

void DestroyLine(Item& self, const std::vector<Item*>& pieces, const std::vector<Square*>& obstacles, bool horizontal) {
    Board* owner = self.board;
    owner->timeCombo = 3;
    Play(kLineClearSound);
    owner->StrippedShow(self.gameObject(), horizontal);
    for (const pw::Ref<Item>& ref : Refs(pieces))
        if (Item* item = ref.get(); item && !Survives(*item)) item->DestroyItem(true, "", false);
    for (Square* s : obstacles) s->DestroyBlock();
}

}  // namespace

void Item::DestroyHorizontal() {
    if (!board || !square) return;
    DestroyLine(*this, board->GetRow(square->row), board->GetRowSquaresObstacles(square->row), true);
}

void Item::DestroyVertical() {
    if (!board || !square) return;
    DestroyLine(*this, board->GetColumn(square->col), board->GetColumnSquaresObstacles(square->col), false);
}

void Item::DestroyPackage() {
    if (!board || !square) return;
    board->timeCombo = 3;
    Play(kPackageSound);
    for (const pw::Ref<Item>& ref : Refs(board->GetItemsAround(square)))
        if (Item* item = ref.get(); item && !Survives(*item)) item->DestroyItem(true, "destroy_package", false);
    Play(kExplosionSound);
    currentType = ItemsTypes::NONE;
    Changed();
    DestroyItem(true, "", false);
}

void Item::DestroyColor(int p) {
    if (!board) return;
    Play(kColorClearSound);
    for (const pw::Ref<Item>& ref : Refs(board->Pieces()))
        if (Item* item = ref.get(); item && item->COLOR == p) item->DestroyItem(true, "", true);
}

void Item::FireSpecialEffect() {
    switch (currentType) {
        case ItemsTypes::VERTICAL_STRIPPED:
        case ItemsTypes::HORIZONTAL_STRIPPED:
            // The colour, not the stripes, chooses the effect; the stripes are only the picture.
            switch (COLORView) {
                case 0: DestroyVertical(); break;
                case 1: DestroyHorizontal(); break;
                case 2: DestroyPackage(); break;
                case 3:
                    DestroyVertical();
                    DestroyHorizontal();
                    break;
                default: break;
            }
            break;
        case ItemsTypes::PACKAGE: DestroyPackage(); break;
        case ItemsTypes::BOMB:
            // Only the closing sequence spends bombs by destroying them: each takes one colour along.
            if (board && board->gameStatus() == GameState::PreWinAnimations) {
                const std::vector<Item*> pick = board->GetRandomItems(1);
                if (!pick.empty()) CheckChocoBomb(this, pick.front());
            }
            break;
        default: break;
    }
}

void Item::CheckChocoBomb(Item* item1, Item* item2) {
    if (!board || !item1 || !item2 || item1->currentType != ItemsTypes::BOMB) return;
    if (item1->currentType == ItemsTypes::INGREDIENT || item2->currentType == ItemsTypes::INGREDIENT) return;
    const int p = item2->COLOR;
    switch (item2->currentType) {
        case ItemsTypes::NONE: DestroyColor(p); break;
        case ItemsTypes::VERTICAL_STRIPPED:
        case ItemsTypes::HORIZONTAL_STRIPPED:
            switch (item2->COLORView) {
                case 0: board->SetTypeByColorSelectionVERTICAL_STRIPPED(p, ItemsTypes::VERTICAL_STRIPPED); break;
                case 1: board->SetTypeByColorSelectionHORIZONTAL(p, ItemsTypes::HORIZONTAL_STRIPPED); break;
                case 2: board->SetTypeByColorSelectionpage(p, ItemsTypes::PACKAGE); break;
                case 3: board->SetTypeByColorSelectionVerAndHor(p, ItemsTypes::HORIZONTAL_STRIPPED); break;
                default: break;
            }
            break;
        case ItemsTypes::PACKAGE:
            // During a swap the level is in play, so the bonus adds both moves and seconds.
            board->AddTimeBonus(5);
            board->SetTypeByColor(p, ItemsTypes::PACKAGE);
            if (square) board->DestroyDoubleBomb(square->col);
            DestroyPackage();
            break;
        case ItemsTypes::BOMB:
            board->SetTypeByColor(p, ItemsTypes::BOMB);
            if (square) board->DestroyDoubleBomb(square->col);
            break;
        default: break;
    }
    item1->DestroyItem(false, "", false);
}

void Item::CheckPackageAndStripped(Item* item1, Item* item2) {
    if (!board || !item1 || !item2 || !IsStriped(item1->currentType) || item2->currentType != ItemsTypes::PACKAGE)
        return;
    if (!item2->square) return;
    bool horizontal = true;
    for (Item* item : board->GetItemsAround(item2->square)) {
        if (!item || Survives(*item)) continue;
        // Set in place, without the appear sequence: the explosion below fires them at once.
        item->currentType = item->debugType =
            horizontal ? ItemsTypes::HORIZONTAL_STRIPPED : ItemsTypes::VERTICAL_STRIPPED;
        item->Changed();
        horizontal = !horizontal;
    }
    item2->DestroyPackage();
}

void Item::CheckPackageAndPackage(Item* item1, Item* item2) {
    if (!board || !item1 || !item2 || item1->currentType != ItemsTypes::PACKAGE ||
        item2->currentType != ItemsTypes::PACKAGE || !item2->square)
        return;
    std::vector<pw::Ref<Item>> area;
    for (Item* e : board->GetItemsAround(item2->square))
        if (e && e->square)
            for (Item* around : board->GetItemsAround(e->square)) area.emplace_back(around);
    for (const pw::Ref<Item>& ref : area)
        if (Item* item = ref.get(); item && !Survives(*item)) item->DestroyItem(true, "destroy_package", false);
    pw::Ref<Item> first(item1), second(item2);
    if (Item* a = first.get()) a->DestroyPackage();
    if (Item* b = second.get()) b->DestroyPackage();
}
