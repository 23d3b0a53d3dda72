// The board notation of scripts and tests, read and then put on a real board. The board is
// a small level with a hole, a box, a solid box and an unbreakable cell, so pieces asked for
// on cells that cannot hold one are refused; an accepted board is then left to run for a
// second, as a script would before its next command.

#include <cstdint>
#include <sstream>

#include "FuzzSupport.h"
#include "board/BoardNotation.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"

namespace {

const char* const kLevel =
    "MODE 0\nSIZE 5/5\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n"
    "11 11 11 11 11\n11 00 11 20 11\n11 11 14 11 11\n11 16 11 50 11\n11 11 11 11 11\n";
const char* const kGoals = R"({ "targets": [ { "type": 0, "icon": "score", "color": 0, "targetCount": 100000 } ] })";

size_t CountTokens(const std::string& row) {
    std::istringstream in(row);
    size_t count = 0;
    for (std::string token; in >> token;) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> rows = fuzz::Lines(fuzz::Text(data, size));

    // Read on a board of the input's own shape, so every token of a well-formed input is
    // looked at, whatever its size.
    if (!rows.empty() && rows.size() <= 64) {
        std::vector<PieceToken> cells;
        std::string why;
        ParseBoardNotation(rows, static_cast<int>(CountTokens(rows.front())), static_cast<int>(rows.size()), cells, why);
    }

    static std::unique_ptr<GameApp> game = [] {
        auto made = fuzz::MakeGame();
        made->engine().resources().Override("Levels/999", kLevel);
        made->engine().resources().Override("Targets/Level999", kGoals);
        return made;
    }();
    game->engine().random().Seed(1);
    if (!fuzz::PlayLevel(*game, 999, 10) || !LevelManager::THIS) return 0;
    std::string why;
    if (ApplyBoardNotation(*LevelManager::THIS, rows, why)) game->engine().Advance(1);
    return 0;
}
