/*
 * Checks level texts and their goal lists for faults and doubtful design without playing them.
 * RunCheck turns each path into level files, pairs each with its goal list, reads both, and hands
 * the texts to CheckLevel. CheckLevel parses the goals, then puts the level through
 * ProcessGameDataFromString to gather errors. Only a level that loads without one goes on to the
 * warnings, which rest on a LevelReach worked out from its cells. Findings gather in two lists,
 * one for each file, and Append turns them into printable lines and counts.
 */
#include "app/LevelCheck.h"

#include <algorithm>
#include <filesystem>

#include "app/LevelReach.h"
#include "app/TextParsing.h"
#include "core/LevelTextLoader.h"
#include "core/TargetObject.h"
#include "platform/JsonText.h"
#include "platform/Resources.h"

namespace {

// Pieces come in these many colours whatever the level's COLOR LIMIT says.
constexpr int kPieceColours = 4;

// One fault or warning, not yet tied to a file name; the list it is put in decides which file it
// is printed under. With error false it is a warning, which leaves the exit status alone.
struct Finding {
    int line = 0;  // 0: the whole file
    int column = 0;
    bool error = false;
    std::string text;
};

// The text is a view into the string given to SplitLines, so that string must outlive the lines.
struct TextLine {
    int number = 0;
    std::string_view text;  // without its line end
};

// The lines as the loader numbers them: split at line feeds, a carriage return before one
// dropped, empty lines skipped but counted.
std::vector<TextLine> SplitLines(std::string_view text) {
    std::vector<TextLine> lines;
    int number = 0;
    for (size_t from = 0; from <= text.size();) {
        size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(from, end - from);
        from = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) lines.push_back({number, line});
    }
    return lines;
}

std::string Place(const std::string& name, int line, int column) {
    std::string place = EscapeForTerminal(name);
    if (line > 0) place += ":" + std::to_string(line);
    if (line > 0 && column > 0) place += ":" + std::to_string(column);
    return place;
}

std::string Cell(int col, int row) { return "(" + std::to_string(col) + ", " + std::to_string(row) + ")"; }

// Loads as the game does; a malformed line stops the loader, so each one found is blanked
// and the text read again, until it loads or the fault is the whole text's.
std::vector<Finding> LoadErrors(std::string_view levelText, const TargetLevel& goals, LevelFields& level) {
    // Lines are blanked in a copy; the caller's text stays whole, and CheckLevel splits that one
    // for its warnings.
    std::string text(levelText);
    std::vector<Finding> errors;
    // The bound ends the loop even if the loader kept refusing a line that is already blank.
    for (size_t tries = 0; tries <= text.size() + 1; ++tries) {
        // Each try starts from fresh fields, so nothing a refused try had filled in carries over.
        level = LevelFields{};
        const LevelLoadResult result = ProcessGameDataFromString(text, level, &goals);
        // A try that succeeds after some blanking still returns the earlier errors, so an empty
        // list means the text loaded as it was written.
        if (result.ok) break;
        // A fault of the whole text after a refused line is that line's doing (a STARS line
        // that did not read leaves no thresholds), so it is said only on its own.
        if (result.line <= 0) {
            if (errors.empty()) errors.push_back({0, 0, true, result.reason});
            break;
        }
        errors.push_back({result.line, result.column, true, result.reason});
        size_t from = 0;
        for (int n = 1; n < result.line && from != std::string::npos; ++n) {
            from = text.find('\n', from);
            if (from != std::string::npos) ++from;
        }
        // The loader named a line beyond the end of the text, so there is nothing to blank and
        // another try would fail the same way.
        if (from == std::string::npos) break;
        const size_t end = text.find('\n', from);
        text.erase(from, end == std::string::npos ? std::string::npos : end - from);
    }
    return errors;
}

// Names the digit at fault, or null when both are usable. The base is judged first, so a cell with
// two bad digits is reported for its base alone.
const char* DigitProblem(const SquareBlocks& cell) {
    switch (cell.block) {
        case SquareTypes::NONE:
        case SquareTypes::EMPTY:
        case SquareTypes::BLOCK:
        case SquareTypes::DOUBLEBLOCK: break;
        default: return "base";
    }
    // A hole passes whatever its obstacle digit says.
    if (cell.block == SquareTypes::NONE) return nullptr;
    switch (cell.obstacle) {
        case SquareTypes::NONE:
        case SquareTypes::EMPTY:
        case SquareTypes::WIREBLOCK:
        case SquareTypes::SOLIDBLOCK:
        case SquareTypes::UNDESTROYABLE:
        case SquareTypes::THRIVING: return nullptr;
        default: return "obstacle";
    }
}

// Warnings about the cells themselves: digits the board ignores, rows the text leaves out,
// cells the refill never reaches, boxes nothing breaks.
void CellWarnings(const std::vector<TextLine>& lines, const LevelFields& level, const LevelReach& reach,
                  std::vector<Finding>& found) {
    struct Token {
        int line = 0, column = 0;
        std::string_view text;
    };
    const size_t cells = static_cast<size_t>(level.maxCols) * static_cast<size_t>(level.maxRows);
    std::vector<Token> tokens(cells);
    int gridRow = 0;
    for (const TextLine& line : lines) {
        // Other lines are passed over without moving gridRow on.
        if (!IsGridLine(line.text)) continue;
        int count = 0;
        for (size_t from = 0; from < line.text.size();) {
            if (line.text[from] == ' ') {
                ++from;
                continue;
            }
            size_t end = line.text.find(' ', from);
            if (end == std::string_view::npos) end = line.text.size();
            // The index runs on past the width: on a board 9 wide, the tenth token of row 0 gets
            // index 9, which is cell (0, 1). The next grid line then overwrites the tokens it
            // supplies itself, and tokens beyond the last cell are dropped.
            const size_t index = static_cast<size_t>(count + gridRow * level.maxCols);
            if (index < cells) tokens[index] = {line.number, static_cast<int>(from) + 1, line.text.substr(from, end - from)};
            ++count;
            from = end;
        }
        // A grid line with no tokens gets no width warning, yet it still counts as a row below.
        if (count > 0 && count != level.maxCols) {
            found.push_back({line.number, 0, false,
                             "grid row " + std::to_string(gridRow + 1) + " has " + std::to_string(count) + " cells, but the board is " +
                                 std::to_string(level.maxCols) + " wide" +
                                 (count < level.maxCols ? ": the rest of the row stays plain cells"
                                                        : ": the extra cells go into the next row")});
        }
        ++gridRow;
    }
    // No single line is to blame for missing rows, so this goes to the whole file.
    if (gridRow < level.maxRows) {
        found.push_back({0, 0, false,
                         "the board is " + std::to_string(level.maxRows) + " rows high, but the text has " + std::to_string(gridRow) +
                             " grid lines: the rows below them stay plain cells"});
    }

    for (int row = 0; row < level.maxRows; ++row)
        for (int col = 0; col < level.maxCols; ++col) {
            // Cells run row by row; tokens, levelSquaresFile and the reach tables are all read
            // with this one index, so they must share that order and size.
            const size_t i = static_cast<size_t>(col + row * level.maxCols);
            const SquareBlocks& cell = level.levelSquaresFile[i];
            const Token& token = tokens[i];
            const std::string where = "cell " + Cell(col, row);
            if (const char* problem = DigitProblem(cell)) {
                const std::string shown = "\"" + EscapeForTerminal(token.text) + "\"";
                // Compared as a string_view, because == on two char pointers would compare
                // addresses and not the words.
                if (std::string_view(problem) == "base")
                    found.push_back({token.line, token.column, false,
                                     where + " " + shown + ": base kind " + std::to_string(static_cast<int>(cell.block)) +
                                         " builds a plain cell and drops its obstacle (base kinds: 0 hole, 1 cell, 2 block, "
                                         "5 double block)"});
                else
                    found.push_back({token.line, token.column, false,
                                     where + " " + shown + ": obstacle " + std::to_string(static_cast<int>(cell.obstacle)) +
                                         " places nothing (obstacles: 3 cage, 4 solid box, 6 undestroyable, 7 thriving)"});
            }
            const SquareTypes kind = BuiltKind(cell);
            // A block nothing can break is reported as that only; the else keeps it from also
            // being called never refilled.
            if ((kind == SquareTypes::SOLIDBLOCK || kind == SquareTypes::THRIVING) && !reach.breakable[i]) {
                found.push_back({token.line, token.column, false,
                                 std::string(kind == SquareTypes::SOLIDBLOCK ? "the solid box" : "the thriving block") + " at " + where +
                                     " can never be broken: no piece ever stands beside it"});
            } else if (reach.CanHoldPiece(static_cast<int>(i)) && !reach.refilled[i]) {
                found.push_back({token.line, token.column, false,
                                 where + " is never refilled: once its piece goes, no piece falls or slides into it"});
            }
        }
}

// Counts from 0, so the first goal is "targets[0]".
std::string GoalName(size_t index) { return "targets[" + std::to_string(index) + "]"; }

void GoalWarnings(const LevelFields& level, const LevelReach& reach, std::vector<Finding>& found) {
    // A limit outside 1 to 4 counts as all four colours: limit 3 allows colours 0 to 2, limit 0 or
    // 9 allows 0 to 3.
    const int colours = level.colorLimit >= 1 && level.colorLimit <= kPieceColours ? level.colorLimit : kPieceColours;
    // layers is what the board holds, clearable what play can take off. A cell with two layers
    // adds 2 to clearable when it is refilled, 1 when it only has a piece at the start, and 0 when
    // it has neither.
    int layers = 0, clearable = 0;
    for (size_t i = 0; i < level.levelSquaresFile.size(); ++i) {
        const SquareBlocks& cell = level.levelSquaresFile[i];
        const int n = BuiltKind(cell) == SquareTypes::NONE ? 0 : BlockLayers(cell);
        layers += n;
        // Each piece destroyed on the cell takes one layer; a cell that is never refilled
        // loses only what its first piece takes.
        if (reach.refilled[i]) clearable += n;
        else if (reach.filledAtStart[i]) clearable += std::min(n, 1);
    }
    // One column is enough. Each is searched from the bottom up past its holes, and the first cell
    // that is not a hole decides for that column.
    bool fallsOut = false;
    for (int col = 0; col < reach.cols; ++col)
        for (int row = reach.rows - 1; row >= 0; --row) {
            const size_t i = static_cast<size_t>(col + row * reach.cols);
            if (BuiltKind(level.levelSquaresFile[i]) == SquareTypes::NONE) continue;
            if (reach.refilled[i]) fallsOut = true;
            break;
        }

    for (size_t g = 0; g < level.targetObject.size(); ++g) {
        const TargetObject& goal = level.targetObject[g];
        const std::string name = GoalName(g);
        // A goal already met needs no check of whether it can be met.
        if (goal.targetCount <= 0) {
            found.push_back({0, 0, false, name + " asks for " + std::to_string(goal.targetCount) + ": it is met before the first move"});
            continue;
        }
        switch (goal.type) {
            case Target::COLLECT:
                if (goal.color < 0 || goal.color >= colours)
                    found.push_back({0, 0, false,
                                     name + " collects colour " + std::to_string(goal.color) + ", but the level's pieces come in colours 0 to " +
                                         std::to_string(colours - 1) + " (COLOR LIMIT " + std::to_string(level.colorLimit) +
                                         "): no piece can feed it"});
                break;
            case Target::INGREDIENT:
                if (!fallsOut)
                    found.push_back({0, 0, false,
                                     name + " (ingredient \"" + EscapeForTerminal(goal.icon) +
                                         "\") can never be met: no column's lowest cell is ever refilled, so no ingredient can fall out"});
                break;
            case Target::BLOCKS:
                // Solid boxes count for a goal that shows one, and the refill keeps adding boxes.
                if (goal.icon == "solid_box") break;
                // With 10 layers, 7 of them clearable, a goal of 7 passes and a goal of 8 is
                // warned about, with both numbers shown. When all can be cleared, the bracket is
                // left out.
                if (layers == 0)
                    found.push_back({0, 0, false,
                                     name + " asks for " + std::to_string(goal.targetCount) +
                                         " block layers, but the level has no block cells (grid tokens 2x and 5x)"});
                else if (clearable < goal.targetCount)
                    found.push_back({0, 0, false,
                                     name + " asks for " + std::to_string(goal.targetCount) + " block layers, but the level's " +
                                         std::to_string(layers) + (clearable == layers ? "" : " (" + std::to_string(clearable) + " of them clearable)") +
                                         " cannot give that many"});
                break;
            case Target::SCORE: break;
        }
    }
}

// The last line that starts with the prefix, or 0 when there is none, which Place prints as the
// whole file.
int LineOf(const std::vector<TextLine>& lines, std::string_view prefix) {
    int last = 0;
    for (const TextLine& line : lines)
        if (line.text.starts_with(prefix)) last = line.number;
    return last;
}

void Append(std::vector<std::string>& out, int& errors, int& warnings, const std::string& name, std::vector<Finding> found) {
    std::stable_sort(found.begin(), found.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
    for (const Finding& f : found) {
        out.push_back(Place(name, f.line, f.column) + (f.error ? ": error: " : ": warning: ") + EscapeForTerminal(f.text));
        // The conditional yields a reference, so the caller's own counter goes up.
        ++(f.error ? errors : warnings);
    }
}

// Where the goal list of a level text lies: PATH.json beside it, else, for a shipped
// resources/Levels/N.txt, resources/Targets/LevelN.json.
std::filesystem::path GoalListPath(const std::filesystem::path& level) {
    std::filesystem::path beside = level;
    beside.replace_extension(".json");
    // With an error code, exists does not throw; a path that cannot be examined counts as absent.
    std::error_code ec;
    if (std::filesystem::exists(beside, ec)) return beside;
    const std::filesystem::path folder = level.parent_path();
    // resources/Levels/12.txt leads to resources/Targets/Level12.json. A bare "12.txt" has no
    // parent folder in its path, so only the place beside it is tried.
    if (folder.filename() == "Levels") {
        std::filesystem::path shipped = folder.parent_path() / "Targets" / ("Level" + level.stem().string() + ".json");
        if (std::filesystem::exists(shipped, ec)) return shipped;
    }
    // Returned although nothing was found there, so the error can name the file that was expected.
    return beside;
}

// Level texts in a folder, level 2 before level 10.
std::vector<std::filesystem::path> LevelTexts(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, which RunCheck reports as an error.
    // Entries come in no set order, hence the sort.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end(), [](const std::filesystem::path& a, const std::filesystem::path& b) {
        const std::string x = a.stem().string(), y = b.stem().string();
        // The shorter name goes first and equal lengths compare as text, which puts numbers
        // without leading zeros in order: 2, 9, 10, 11.
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    return files;
}

}  // namespace

// Works on texts alone and uses the two names only in its messages. An empty goalText means there
// is no goal list, which is an error on the level.
LevelCheckResult CheckLevel(std::string_view levelText, const std::string& levelName, const std::optional<std::string>& goalText,
                            const std::string& goalName) {
    LevelCheckResult result;
    std::vector<Finding> levelFound, goalFound;
    TargetLevel goals;
    // Tells a list that did not parse from one that parsed, since goals is a default TargetLevel
    // until then.
    bool goalsRead = false;
    if (!goalText) {
        levelFound.push_back({0, 0, true, "no goal list: there is no " + goalName});
    } else {
        pw::JsonProblem problem;
        if (auto parsed = ParseTargetLevel(*goalText, problem)) {
            goals = std::move(*parsed);
            goalsRead = true;
        } else {
            goalFound.push_back({problem.line, problem.column, true, problem.Reason()});
        }
    }

    LevelFields level;
    // Runs even when the goal list is absent or malformed, with default goals, so one check
    // reports the faults of both files.
    std::vector<Finding> errors = LoadErrors(levelText, goals, level);
    // The warnings need the whole level: after a refused line, level comes from a blanked text or
    // an unfinished read.
    const bool loaded = errors.empty();
    levelFound.insert(levelFound.end(), errors.begin(), errors.end());
    if (loaded) {
        const std::vector<TextLine> lines = SplitLines(levelText);
        // Equal thresholds count as not rising, and only the first bad pair is named: 100, 100,
        // 300 gives "star 2 (100) is not above star 1 (100)".
        if (level.star2 <= level.star1 || level.star3 <= level.star2) {
            const bool second = level.star2 <= level.star1;
            levelFound.push_back({LineOf(lines, "STARS"), 0, false,
                                  "the star thresholds must rise, but star " + std::string(second ? "2 (" : "3 (") +
                                      std::to_string(second ? level.star2 : level.star3) + ") is not above star " +
                                      std::string(second ? "1 (" : "2 (") + std::to_string(second ? level.star1 : level.star2) + ")"});
        }
        const LevelReach reach = WorkOutReach(level);
        CellWarnings(lines, level, reach, levelFound);
        // Goal warnings need both files read: the level for its cells and the list for its goals.
        if (goalsRead) GoalWarnings(level, reach, goalFound);
    }
    Append(result.lines, result.errors, result.warnings, levelName, std::move(levelFound));
    Append(result.lines, result.errors, result.warnings, goalName, std::move(goalFound));
    return result;
}

// Returns 1 when there was any error and 0 otherwise, even with warnings. A file that fails does
// not stop the ones after it.
int RunCheck(const std::vector<std::string>& paths, std::ostream& out) {
    int errors = 0, warnings = 0, levels = 0;
    auto checkFile = [&](const std::filesystem::path& file) {
        // Counted before reading, so a file that cannot be read is still in the total.
        ++levels;
        std::string why;
        const auto text = pw::ReadBoundedFile(file, why);
        if (!text) {
            out << EscapeForTerminal(file.string()) << ": error: " << EscapeForTerminal(why) << "\n";
            ++errors;
            return;
        }
        const std::filesystem::path goalFile = GoalListPath(file);
        std::optional<std::string> goals;
        std::error_code ec;
        // An absent list leaves goals empty for CheckLevel to report. One that exists but cannot
        // be read is reported here with its reason, and the level is not checked.
        if (std::filesystem::exists(goalFile, ec)) {
            goals = pw::ReadBoundedFile(goalFile, why);
            if (!goals) {
                out << EscapeForTerminal(goalFile.string()) << ": error: " << EscapeForTerminal(why) << "\n";
                ++errors;
                return;
            }
        }
        const LevelCheckResult r = CheckLevel(*text, file.string(), goals, goalFile.string());
        for (const std::string& line : r.lines) out << line << "\n";
        errors += r.errors;
        warnings += r.warnings;
    };
    for (const std::string& path : paths) {
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            const auto files = LevelTexts(path);
            if (files.empty()) {
                out << EscapeForTerminal(path) << ": error: the folder holds no level texts (*.txt)\n";
                ++errors;
            }
            for (const auto& file : files) checkFile(file);
        } else {
            // Any path that is not a folder is taken as a level text whatever its extension; only
            // folders are filtered to .txt.
            checkFile(path);
        }
    }
    out << "checked " << levels << (levels == 1 ? " level: " : " levels: ") << errors << (errors == 1 ? " error, " : " errors, ")
        << warnings << (warnings == 1 ? " warning\n" : " warnings\n");
    return errors > 0 ? 1 : 0;
}
