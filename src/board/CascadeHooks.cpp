#include "board/BoardHooks.h"
#include "level/LevelManager.h"

void InstallCascadeHooks(LevelManager& level) { (void)level; }
