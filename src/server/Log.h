#pragma once
// The service's log: one line per event on standard error, with the UTC time. Callers
// never pass passwords or tokens; request lines are masked before they get here.

#include <string_view>

namespace pwserver {

void Log(std::string_view line);
void SetLogQuiet(bool quiet);

}  // namespace pwserver
