#include "board/ItemAnimEvents.h"

#include "board/Item.h"

void ItemAnimEvents::SetAnimationDestroyingFinished() {
    if (Item* piece = item.get()) piece->SetAnimationDestroyingFinished();
    // A pool entry serves another piece next; the old one must not hear of it.
    item = {};
}

void ItemAnimEvents::OnAnimationEvent(std::string_view name) {
    if (name == "SetAnimationDestroyingFinished") SetAnimationDestroyingFinished();
}
