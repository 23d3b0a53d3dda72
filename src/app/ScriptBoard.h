#pragma once
// The script runner's board commands, filled in by the board engine's adapters.

#include "app/ScriptRunner.h"

// board and the board part of dump.
void InstallScriptBoardCommands(ScriptRunner::BoardCommands& commands);
// swap, tap, boost and settle.
void InstallScriptMoveCommands(ScriptRunner::BoardCommands& commands);
