/*
 * Binds four component types to name strings; data refers to those strings, so keep them when
 * renaming a class.
 */
#include "board/BoardComponents.h"

#include "board/AI.h"
#include "board/Item.h"
#include "board/ItemAnimEvents.h"
#include "board/Square.h"
#include "platform/Prefab.h"

void RegisterBoardComponents() {
    pw::ComponentRegistry::Register<Square>("Square");
    pw::ComponentRegistry::Register<Item>("Item");
    pw::ComponentRegistry::Register<ItemAnimEvents>("ItemAnimEvents");
    pw::ComponentRegistry::Register<AI>("AI");
}
