#pragma once
// The diagnostic log: developer messages, never shown to the player. Written to
// "puzzlewick.log" in the data folder and, with --verbose, to stderr. Callers never pass
// passwords or tokens; Redact() is there for texts that may carry them.

#include <string>
#include <string_view>

namespace pw {

enum class LogLevel { Debug, Info, Warning, Error };

namespace Log {
// Starts writing to `folder`/puzzlewick.log (appending). Before this, messages go to stderr only.
void OpenFile(const std::string& folder);
void Close();
void SetEcho(bool toStderr);           // mirror every line on stderr
void SetMinimumLevel(LogLevel level);  // lines below it are dropped
void Write(LogLevel level, std::string_view message);
inline void Debug(std::string_view m) { Write(LogLevel::Debug, m); }
inline void Info(std::string_view m) { Write(LogLevel::Info, m); }
inline void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
inline void Error(std::string_view m) { Write(LogLevel::Error, m); }
// Lines written since start-up, most recent last (bounded), for tests and the debug overlay.
std::string Recent(size_t maxLines = 50);
// Replaces the values of password, token and similar fields in a form or JSON text by "***".
std::string Redact(std::string_view text);
}  // namespace Log

}  // namespace pw
