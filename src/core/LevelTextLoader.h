#pragma once
// Turns a level text into the level fields. The text is line oriented: keyword lines
// ("MODE 1", "SIZE 9/9", "LIMIT 0/25", "COLOR LIMIT 4", "STARS 1500/3000/4500",
// "COLLECT COUNT 20/0", "COLLECT ITEMS 1/0") and grid lines of two-digit cell tokens.
// There is no recovery: a malformed line ends the load there, with the lines before it
// applied and levelLoaded left false, so a broken level never reaches the board.

#include <functional>
#include <string>
#include <string_view>

#include "core/LevelFields.h"
#include "core/TargetObject.h"

struct LevelLoadResult {
    bool ok = false;
    int line = 0; // 1-based line of the text (empty lines count); 0 when no line is to blame
    std::string reason;
    int column = 0;     // 1-based byte column within `line`; 0 when the whole line is to blame
    std::string source{}; // the file the line belongs to, set by whoever read it
};

// Applies mapText to level. After every line the level's goals are rebuilt as copies of
// goals->targets; a null goal list fails the load before anything changes. onStars runs
// after each STARS line (the progress bar re-places its star marks). Beyond the bare
// format, a board outside 1..20 columns or rows and a level whose star1 or star3 is not
// positive once the text is read are refused: the board and the progress bar need both.
LevelLoadResult ProcessGameDataFromString(std::string_view mapText, LevelFields& level, const TargetLevel* goals,
                                          const std::function<void()>& onStars = {});

// Whether the loader reads `line` (one line of a level text, without its line end) as a grid
// line rather than a keyword line; tools that point at cells use it to number the rows.
bool IsGridLine(std::string_view line);

// "Levels/3 line 4: <reason>", "Levels/3 line 4, column 7: <reason>", or "Levels/3: <reason>"
// when no line is to blame; "Levels/3: loaded" for a successful load.
std::string DescribeFailure(const LevelLoadResult& result, std::string_view sourceName);
// The same, named by the result's own source ("level" when it has none).
std::string DescribeFailure(const LevelLoadResult& result);
