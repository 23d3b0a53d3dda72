#pragma once
// What the game asks of the operating system: the version, the local date and time,
// the player's data folder, opening a web address, quitting, and checking a mail address.

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace pw {

namespace SystemServices {
// The application's version string ("0.1.0").
std::string Version();
// Local date and time now, and as the text the life clock stores ("12/23/2026 03:04:05").
std::tm LocalNow();
std::string LocalNowText();
// $XDG_DATA_HOME/puzzlewick, else ~/.local/share/puzzlewick.
std::string DefaultDataFolder();
// Opens an http(s) address in the desktop's browser without a shell; any other scheme is
// refused and logged. Returns whether the browser was started.
bool OpenURL(std::string_view url);
// An absolute http(s) address with a host and no space or control byte: what OpenURL takes,
// and the only kind of address the game uses from a reply.
bool IsWebAddress(std::string_view url);
// Tests put a recorder in the browser's place: each address OpenURL accepts goes to it and
// no browser starts. An empty function puts the browser back.
void SetURLRecorder(std::function<void(const std::string&)> recorder);
// A syntactic check of an e-mail address (local@domain.tld), as the registration form needs.
bool IsMailAddress(std::string_view text);
}  // namespace SystemServices

}  // namespace pw
