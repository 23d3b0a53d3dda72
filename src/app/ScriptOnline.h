#pragma once
// What the script runner's dump says of the online game: the account keys, trial play, and
// the account panel of the start screen. Counts the service has not sent are null.

#include <nlohmann/json.hpp>

namespace pw {
class Engine;
}

nlohmann::json ScriptDumpOnline(pw::Engine* engine);
