/*
 * Runs the three installers in turn on the one level.
 */
#include "board/BoardHooks.h"

void InstallBoardHooks(LevelManager& level) {
    InstallCellHooks(level);
    InstallMatchHooks(level);
    InstallCascadeHooks(level);
}
