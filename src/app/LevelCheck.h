#pragma once
// puzzlewick check: reads level texts and their goal lists the way the game loads them and
// says, without playing, what would stop a level from loading (errors) and what would make
// it unplayable or odd (warnings: thresholds that do not rise, goals nothing can feed,
// cells nothing refills, digits the board ignores). Lines read as a compiler's do:
// "FILE:LINE:COLUMN: error: ...", "FILE: warning: ...".

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct LevelCheckResult {
    std::vector<std::string> lines;  // the findings, in the order of the files' lines
    int errors = 0;
    int warnings = 0;
};

// One level: `levelText` named `levelName`, with the goal list `goalText` named `goalName`
// (nullopt when none was found; `goalName` then says where it was looked for).
LevelCheckResult CheckLevel(std::string_view levelText, const std::string& levelName,
                            const std::optional<std::string>& goalText, const std::string& goalName);

// Every PATH: a level text (its goal list is PATH.json beside it, or Targets/LevelN.json
// beside the folder of a shipped Levels/N.txt) or a folder of them. Findings go to `out`,
// a closing count to `out` too; 1 when any error was found, 0 otherwise.
int RunCheck(const std::vector<std::string>& paths, std::ostream& out);
