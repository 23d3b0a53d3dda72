#pragma once
// The ranking as a script's dump shows it: the panel's rows and whether its refresh can be
// pressed, and how many level scores the result panel has sent.

#include <nlohmann/json.hpp>

namespace pw {
class Engine;
}

nlohmann::json ScriptDumpRanking(pw::Engine& engine);
