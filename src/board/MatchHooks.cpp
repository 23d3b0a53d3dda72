#include "board/BoardHooks.h"
#include "level/LevelManager.h"

void InstallMatchHooks(LevelManager& level) { (void)level; }
