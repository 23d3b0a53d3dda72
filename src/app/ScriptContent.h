#pragma once
// The service's content as a script's dump shows it: the version label and prompt, whether
// the background, the solid-block pictures and the advertisement come from the service, and
// the terms-of-service pop-ups open.

#include <nlohmann/json.hpp>

namespace pw {
class Engine;
}

nlohmann::json ScriptDumpContent(pw::Engine& engine);
