#include "app/ScriptBoard.h"

void InstallScriptMoveCommands(ScriptRunner::BoardCommands& commands) { (void)commands; }
