#pragma once
// What the fuzz targets share: the input as text and lines, a check that stops the run with
// its reason, and the real game as the targets meet it (headless, with an in-memory store
// and no log file).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameApp.h"

namespace fuzz {

// The bytes as text, and split into lines (a "\r" before the "\n" is kept, as a file would).
std::string_view Text(const uint8_t* data, size_t size);
std::vector<std::string> Lines(std::string_view text);

// Ends the run as a finding, saying why, when `holds` is false. The reason goes to the
// stderr the program started with, which libFuzzer's -close_fd_mask leaves open for it.
void Require(bool holds, const char* what);

// A fresh headless game with a fixed seed.
std::unique_ptr<GameApp> MakeGame(uint64_t seed = 1);

// Starts level `number` of `game` and runs until it is Playing, for at most `maxSeconds`
// of game time; whether it got there.
bool PlayLevel(GameApp& game, int number, double maxSeconds);

}  // namespace fuzz
