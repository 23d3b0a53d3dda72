#pragma once
// Connects the board engine to the level controller's hooks (building the board, the move
// search, the closing sequence's piece operations), so the controller needs no board details.

class LevelManager;

void InstallBoardHooks(LevelManager& level);
// Each part of the engine installs its own hooks.
void InstallCellHooks(LevelManager& level);
void InstallMatchHooks(LevelManager& level);
void InstallCascadeHooks(LevelManager& level);
