// Goal lists as a designer writes them beside a level text. The reader must refuse a list
// with a reason or return goals the level controller can count; a list it accepts is then
// shown and counted in the real game on a plain level (goal pop-up, goal icons by name,
// the first seconds of play).

#include <cstdint>

#include "FuzzSupport.h"
#include "core/TargetObject.h"
#include "platform/Engine.h"

namespace {

const char* const kLevel =
    "MODE 0\nSIZE 5/5\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n"
    "11 11 11 11 11\n11 11 11 11 11\n11 11 20 11 11\n11 11 11 11 11\n11 11 11 11 11\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    std::string error;
    const std::optional<TargetLevel> goals = ParseTargetLevel(text, "fuzz", error);
    if (!goals) {
        fuzz::Require(!error.empty(), "a refused goal list gives no reason");
        return 0;
    }
    for (const TargetObject& goal : goals->targets) {
        const auto type = static_cast<int32_t>(goal.type);
        fuzz::Require(type >= 0 && type <= 3, "an accepted goal has a type that is no goal kind");
        fuzz::Require(goal.targetCount >= 0, "an accepted goal has a negative count");
        fuzz::Require(goal.countCollected == 0, "an accepted goal starts with progress");
    }

    static std::unique_ptr<GameApp> game = fuzz::MakeGame();
    pw::Engine& engine = game->engine();
    engine.random().Seed(1);
    engine.resources().Override("Levels/999", kLevel);
    engine.resources().Override("Targets/Level999", std::string(text));
    if (fuzz::PlayLevel(*game, 999, 10)) engine.Advance(2);
    return 0;
}
