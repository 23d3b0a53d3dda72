#pragma once
// The script runner's map commands: a tap on a level's marker through the real pointer, and
// what the map shows for dump.

#include <string>

#include <nlohmann/json.hpp>

namespace pw {
class Engine;
}

// map N: scrolls the marker of level N into view, taps it and lets the character's walk
// play out. False with the reason when the map is not shown or has no such marker.
bool ScriptTapMapLevel(pw::Engine& engine, int number, std::string& why);
// Whether the map shows, the level the character stands on and whether it is walking.
nlohmann::json ScriptDumpMap();
