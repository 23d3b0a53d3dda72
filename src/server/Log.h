#pragma once
// The service's log: one line per event on standard error, with the UTC time. Callers
// never pass passwords or tokens; request lines are masked before they get here.

#include <functional>
#include <string_view>

namespace pwserver {

void Log(std::string_view line);
// Sends the lines to sink instead of standard error (tests read them); an empty sink
// restores standard error.
void SetLogSink(std::function<void(std::string_view)> sink);

}  // namespace pwserver
