#pragma once
// The bot that tries before it moves: every swap that stands is played on a second game of
// the same level in this process, laid out with the pieces of the board in play, and the
// swap whose cascade scored most there is made. One level deep; the refills of the second
// game are its own, so a cascade's luck differs from the one the real move will have.

#include <memory>
#include <string>

#include "app/bots/Bot.h"

// Nullptr with the reason when the second game cannot load the level.
std::unique_ptr<Bot> MakeLookaheadBot(const BotContext& context, std::string& why);
