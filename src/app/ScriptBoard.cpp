#include "app/ScriptBoard.h"

void InstallScriptBoardCommands(ScriptRunner::BoardCommands& commands) { (void)commands; }
