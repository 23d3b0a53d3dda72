#include "board/BoardHooks.h"
#include "level/LevelManager.h"

void InstallCellHooks(LevelManager& level) { (void)level; }
