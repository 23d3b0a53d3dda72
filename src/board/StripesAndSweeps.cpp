// The board's side of the special pieces: the line-clear beam, turning every piece of one
// colour into special pieces for a colour bomb, and the double bomb's two-sided sweep.

#include "board/Board.h"
#include "board/Item.h"
#include "board/Square.h"
#include "platform/Engine.h"

namespace {

constexpr float kSweepColumnWait = 0.3f;  // seconds between two columns of a sweep

bool IsStriped(ItemsTypes t) { return t == ItemsTypes::VERTICAL_STRIPPED || t == ItemsTypes::HORIZONTAL_STRIPPED; }

}  // namespace

void Board::StrippedShow(pw::GameObject* obj, bool horrizontal) {
    if (!obj || stripesEffect.empty() || !world().engine().resources().Json(stripesEffect)) return;
    if (pw::GameObject* beam = world().Instantiate(stripesEffect)) {
        beam->SetPosition(obj->Position());
        beam->localRotation = horrizontal ? 0.f : 90.f;
        world().Destroy(beam, 1);
    }
}

ItemsTypes Board::RandomStripedType() {
    return world().engine().random().Range(0, 2) == 0 ? ItemsTypes::VERTICAL_STRIPPED : ItemsTypes::HORIZONTAL_STRIPPED;
}

void Board::ConvertColor(int p, ItemsTypes nextKind, bool fire) {
    for (Item* item : Pieces()) {
        if (item->COLOR != p || item->destroying) continue;
        // Each piece draws its own stripes, so a converted colour shows both kinds.
        item->nextType = nextKind == ItemsTypes::NONE ? RandomStripedType() : nextKind;
        item->ChangeType();
        if (fire) destroyAnyway.emplace_back(item);
    }
}

void Board::SetTypeByColorSelectionVERTICAL_STRIPPED(int p, ItemsTypes nextType) {
    const bool own = nextType == ItemsTypes::VERTICAL_STRIPPED;
    ConvertColor(p, own ? ItemsTypes::NONE : nextType, own);
}

void Board::SetTypeByColorSelectionHORIZONTAL(int p, ItemsTypes nextType) {
    const bool own = nextType == ItemsTypes::HORIZONTAL_STRIPPED;
    ConvertColor(p, own ? ItemsTypes::NONE : nextType, own);
}

void Board::SetTypeByColorSelectionpage(int p, ItemsTypes nextType) {
    const bool own = nextType == ItemsTypes::PACKAGE;
    ConvertColor(p, own ? ItemsTypes::NONE : nextType, own);
}

void Board::SetTypeByColorSelectionVerAndHor(int p, ItemsTypes nextType) {
    // Fired like its siblings: a bomb swapped with a colour-3 striped piece would otherwise
    // leave a board of unexploded stripes and a spent bomb.
    ConvertColor(p, IsStriped(nextType) ? ItemsTypes::NONE : nextType,
                 IsStriped(nextType) || nextType == ItemsTypes::PACKAGE);
}

void Board::SetTypeByColor(int p, ItemsTypes nextType) {
    ConvertColor(p, IsStriped(nextType) ? ItemsTypes::NONE : nextType, nextType == ItemsTypes::NONE);
}

pw::Task Board::SweepColumns(int first, int last, int step, bool startsCascade) {
    for (int c = first; step > 0 ? c <= last : c >= last; c += step) {
        std::vector<pw::Ref<Item>> column;
        for (Item* item : GetColumn(c)) column.emplace_back(item);
        for (const pw::Ref<Item>& ref : column)
            if (Item* item = ref.get()) item->DestroyItem(true, "", true);
        co_await Wait(kSweepColumnWait);
    }
    if (startsCascade) FindMatches();
}

void Board::DestroyDoubleBomb(int col) {
    // The longer sweep ends last, so it starts the cascade; on a tie the leftward one does.
    const bool rightLonger = maxCols - 1 - col >= col;
    StartCoroutine(SweepColumns(col, maxCols - 1, +1, rightLonger));
    StartCoroutine(SweepColumns(col - 1, 0, -1, !rightLonger));
}
