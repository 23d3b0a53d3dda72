// Level texts as a designer writes them. The loader must refuse a text or describe a board
// the game can build; a text it accepts is then played for a few seconds in the real game
// (board construction, fill, fly-in, the first idle frames), where a level that merely
// parses could still break something.

#include <cstdint>

#include "FuzzSupport.h"
#include "core/LevelTextLoader.h"
#include "platform/Engine.h"

namespace {

const char* const kGoals = R"({ "targets": [ { "type": 0, "icon": "score", "color": 0, "targetCount": 1000 } ] })";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    TargetLevel goals{{TargetObject{Target::SCORE, "score", 0, 1000}}};
    LevelFields level;
    const LevelLoadResult result = ProcessGameDataFromString(text, level, &goals);
    DescribeFailure(result, "fuzz");
    fuzz::Require(result.ok == level.levelLoaded, "the result and levelLoaded disagree");
    if (!result.ok) {
        fuzz::Require(!result.reason.empty(), "a refused text gives no reason");
        return 0;
    }
    fuzz::Require(level.maxCols >= 1 && level.maxCols <= 20 && level.maxRows >= 1 && level.maxRows <= 20,
                  "an accepted board is outside 1..20 cells a side");
    fuzz::Require(level.levelSquaresFile.size() >= static_cast<size_t>(level.maxCols * level.maxRows),
                  "an accepted board has fewer cell records than cells");
    fuzz::Require(level.star1 > 0 && level.star3 > 0, "an accepted level has a star threshold below 1");

    // One game for the whole run: a level start replaces the scene, and the seed is reset,
    // so each input plays the same way whatever ran before it.
    static std::unique_ptr<GameApp> game = fuzz::MakeGame();
    pw::Engine& engine = game->engine();
    engine.random().Seed(1);
    engine.resources().Override("Levels/999", std::string(text));
    engine.resources().Override("Targets/Level999", kGoals);
    if (fuzz::PlayLevel(*game, 999, 10)) engine.Advance(2);
    return 0;
}
