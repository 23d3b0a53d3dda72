#include "board/BoardComponents.h"

#include "board/Item.h"
#include "board/Square.h"
#include "platform/Prefab.h"

void RegisterBoardComponents() {
    pw::ComponentRegistry::Register<Square>("Square");
    pw::ComponentRegistry::Register<Item>("Item");
}
