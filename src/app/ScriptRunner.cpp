/*
 * Turns script lines into actions on a game that is built only when a command first needs it. Run
 * feeds each line to RunLine, which splits it into words and compares the first with the known
 * commands; the matching branch checks its values before it touches the engine or the level. A
 * problem goes through Fail, which prints it and raises status, and Run stops there. The board
 * command takes its rows from the stream Run is reading, so the two share input and currentLine.
 * The commands dump and expect both work on a JSON snapshot built afresh by Dump.
 */
#include "app/ScriptRunner.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "app/ScriptBoard.h"
#include "app/ScriptMap.h"
#include "app/ScriptOnline.h"
#include "app/TextParsing.h"
#include "core/GameState.h"
#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "platform/InputField.h"
#include "platform/ServiceConfig.h"
#include "platform/Widgets.h"
#include "ui/BoostIcon.h"

namespace {

// Longer than any level's clock, short enough that a typo cannot stall a test run for hours.
constexpr double kMaxWaitSeconds = 3600;
constexpr int kMaxLevelNumber = 9999;
// Bounds the typed number only; whether the cell exists on the current board is left to the swap
// or tap itself.
constexpr int kMaxCellIndex = 99;
// Without a tolerance only the rounding of a number stored as a float is forgiven.
constexpr double kExactTolerance = 1e-6;
constexpr double kMaxTolerance = 1e6;

// Scene names are resource names, never paths into the resource folder.
bool IsSceneName(const std::string& name) {
    // The cast matters: isalnum is undefined for a negative char, which a byte above 0x7F can be.
    // A dot or slash fails here, so "../x" is no scene name.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    // An empty name passes the loop untested, so it is refused here.
    return !name.empty();
}

}  // namespace

// No game is built yet; the options are kept so that seed, data-dir and server lines can still
// change them.
ScriptRunner::ScriptRunner(std::ostream& o, std::ostream& e, GameOptions startOptions)
    : out(o), err(e), options(std::move(startOptions)) {}

ScriptRunner::~ScriptRunner() = default;

// The first call builds the app from the options as they are then. Code that must not start a
// game, such as the at command and the top of Dump, tests the game pointer instead of calling
// this.
GameApp& ScriptRunner::Game() {
    if (!game) game = std::make_unique<GameApp>(options);
    return *game;
}

// Returns false so that a caller can report and leave in one statement. The status only ever
// rises, so a failed expectation (1) cannot hide an earlier error (2). Both the source name and
// the reason may quote outside text, hence the escaping.
bool ScriptRunner::Fail(int line, const std::string& why, int code) {
    err << EscapeForTerminal(source) << ":" << line << ": " << EscapeForTerminal(why) << "\n";
    status = std::max(status, code);
    return false;
}

int ScriptRunner::Run(std::istream& script, const std::string& sourceName) {
    source = sourceName;
    // Kept so that the board command can go on reading from the same stream.
    input = &script;
    std::string line;
    currentLine = 0;
    while (std::getline(script, line)) {
        ++currentLine;
        // The fallback to 2 keeps a refused line from ending the run with exit code 0, even if no
        // status was set.
        if (!RunLine(line, currentLine)) return status ? status : 2;
    }
    // getline ends the loop at the end of the script as well as on a read error; only bad() tells
    // the second apart. The line reported is the one after the last line read.
    if (script.bad()) {
        Fail(currentLine + 1, "the script could not be read further");
        return status;
    }
    return status;
}

// Advances the game until the level is in play or maxSeconds have passed, and returns false in the
// second case. The level controller may not exist yet, so it is tested before its status.
bool ScriptRunner::WaitForState(double maxSeconds) {
    pw::Engine& e = Game().engine();
    return e.AdvanceUntil([] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; },
                          maxSeconds);
}

bool ScriptRunner::RunLine(const std::string& rawLine, int n) {
    std::string line = Trim(rawLine);
    // Trimming comes first, so an indented # still starts a comment.
    if (line.empty() || line[0] == '#') return true;
    std::vector<std::string> w = SplitWords(line);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    // Counts the values without the command word: "swap 3 4 DIR" is four words and satisfies
    // need(3).
    auto need = [&](size_t count) {
        if (w.size() == count + 1) return true;
        if (count == 0) Fail(n, "'" + cmd + "' takes no value");
        else Fail(n, "'" + cmd + "' takes " + std::to_string(count) + " value(s), not " + std::to_string(w.size() - 1));
        return false;
    };
    // Reads w[1] and w[2] unchecked, so need must have succeeded first; the callers rely on || to
    // keep that order.
    auto cell = [&](int& col, int& row) {
        if (ParseNumberIn(w[1], 0, kMaxCellIndex, col) && ParseNumberIn(w[2], 0, kMaxCellIndex, row)) return true;
        return Fail(n, cmd + ": COL and ROW are each " + RangeText(0, kMaxCellIndex));
    };

    if (cmd == "seed") {
        uint64_t seed = 0;
        if (!need(1)) return false;
        // A minus sign gets past the plain decimal test, but from_chars does not accept one for an
        // unsigned type, so "-1" is refused rather than wrapped round.
        if (!ParseNumber(w[1], seed))
            return Fail(n, "seed takes " + RangeText<uint64_t>(0, std::numeric_limits<uint64_t>::max()));
        // The option serves a game not built yet; one that is already running has to be reseeded
        // as well.
        options.engine.seed = seed;
        if (game) game->Reseed(seed);
        return true;
    }
    if (cmd == "data-dir") {
        if (!need(1)) return false;
        // The folder is handed over when the app is built, so a later change would not reach it.
        // Any command that calls Game() builds the app, wait and settle included.
        if (game) return Fail(n, "data-dir must come before the first level or scene");
        options.engine.dataDir = w[1];
        return true;
    }
    if (cmd == "level") {
        if (!need(1)) return false;
        int number = 0;
        // A whole number, even one out of range such as 0 or -3, is judged as a level number;
        // everything else is taken as a file path, "1.5" included.
        if (IsPlainDecimal(w[1], false)) {
            if (!ParseNumberIn(w[1], 1, kMaxLevelNumber, number))
                return Fail(n, "level numbers start at 1 and go up to " + std::to_string(kMaxLevelNumber) +
                                   " (or give a level text PATH.txt)");
        } else {
            std::string why;
            if (!Game().UseLevelFile(w[1], number, why)) return Fail(n, why);
        }
        Game().StartLevel(number);
        // Waiting here means the next command finds the level in play, with its opening already
        // over.
        if (!WaitForState(60)) {
            std::string state = LevelManager::THIS ? ToString(LevelManager::THIS->gameStatus()) : "no level controller";
            std::string loaded = LevelManager::THIS && !LevelManager::THIS->levelLoaded
                                     ? " (the level did not load: " + DescribeFailure(LevelManager::THIS->lastLoad()) + ")"
                                     : "";
            return Fail(n, "level " + w[1] + " did not reach Playing; state " + state + loaded);
        }
        return true;
    }
    if (cmd == "scene") {
        if (!need(1)) return false;
        const std::string& name = w[1];
        if (!IsSceneName(name)) return Fail(n, "scene takes a scene name (letters, digits, _ and -), not \"" + name + "\"");
        const pw::Resources& resources = Game().engine().resources();
        // Text is tried before Json so that a missing scene and an unreadable one get different
        // messages. Both are checked before LoadScene, so a refused name leaves the current scene
        // in place.
        if (!resources.Text("Scenes/" + name)) return Fail(n, "there is no scene \"" + name + "\" (resources/Scenes/" + name + ".json)");
        if (!resources.Json("Scenes/" + name)) return Fail(n, "the scene \"" + name + "\" cannot be read (the log says why)");
        Game().engine().LoadScene(name);
        Game().engine().RunFrame();
        return true;
    }
    if (cmd == "press") {
        if (!need(1)) return false;
        pw::GameObject* o = Game().engine().world().FindPath(w[1]);
        if (!o) return Fail(n, "no object at " + w[1]);
        auto* b = o->GetComponent<pw::Button>();
        if (!b) return Fail(n, w[1] + " is not a button");
        // A hidden button is refused because Click is called on it directly, without a pointer
        // that would have to reach it.
        if (!o->activeInHierarchy()) return Fail(n, w[1] + " is not shown");
        b->Click();
        Game().engine().RunFrame();
        return true;
    }
    if (cmd == "type") {
        // The text is the rest of the line after the path, spaces and all.
        if (w.size() < 2) return Fail(n, "type OBJECT_PATH TEXT");
        pw::GameObject* o = Game().engine().world().FindPath(w[1]);
        if (!o) return Fail(n, "no object at " + w[1]);
        auto* field = o->GetComponent<pw::InputField>();
        if (!field) return Fail(n, w[1] + " is not an input field");
        if (!o->activeInHierarchy()) return Fail(n, w[1] + " is not shown");
        // The search starts behind the command word, so a path that also occurs in "type" is not
        // found there. In "type A/B  hi there" the path is at 5, the search for text resumes at 8
        // and finds it at 10.
        const size_t pathAt = line.find(w[1], cmd.size());
        const size_t textAt = line.find_first_not_of(kWhiteSpaceChars, pathAt + w[1].size());
        field->Select();
        // With nothing after the path the field is set to empty text, which is how a script clears
        // it.
        field->SetText(textAt == std::string::npos ? std::string() : line.substr(textAt));
        Game().engine().RunFrame();
        return true;
    }
    if (cmd == "server") {
        if (!need(1)) return false;
        if (pw::ServiceConfig::CleanAddress(w[1]).empty())
            return Fail(n, "server takes an http(s) address such as https://127.0.0.1:8443, not \"" + w[1] + "\"");
        // Kept for a game not built yet, while a running one is told directly below.
        options.serverAddress = w[1];
        if (game) game->engine().SetServerAddress(w[1]);
        return true;
    }
    if (cmd == "key") {
        if (!need(1)) return false;
        if (w[1] != "back") return Fail(n, "key takes: back");
        Game().engine().input().ReleaseKey(pw::Key::Back);
        Game().engine().RunFrame();
        return true;
    }
    if (cmd == "at") {
        double seconds = 0;
        if (!need(1)) return false;
        if (!ParseNumberIn(w[1], 0.0, kMaxWaitSeconds, seconds))
            return Fail(n, "at takes the game seconds since the level started, " + RangeText(0.0, kMaxWaitSeconds));
        if (!game || !LevelManager::THIS) return Fail(n, "at needs a level (start one with 'level N')");
        // A quarter frame either way: recorded times are frame times written with rounding.
        constexpr double kFrameSlack = 0.25 / 60;
        const double now = game->LevelTime();
        // The slack is about 0.0042 s, so "at 2.5" is refused once the level time is past 2.5042
        // and otherwise stops at the first frame from 2.4958 on.
        if (now > seconds + kFrameSlack) {
            char shown[32];
            std::snprintf(shown, sizeof shown, "%.3f", now);
            return Fail(n, "at " + w[1] + ": the level is already " + shown +
                               " s in; 'at' only waits forward (the commands before it took longer than that)");
        }
        pw::Engine& e = game->engine();
        // Game time stands still while the game is paused; an hour of frames is enough to say so.
        if (!e.AdvanceUntil([&] { return game->LevelTime() >= seconds - kFrameSlack; }, kMaxWaitSeconds))
            return Fail(n, "at " + w[1] + ": game time stopped before it got there (state " +
                               (LevelManager::THIS ? ToString(LevelManager::THIS->gameStatus()) : "none") + ")");
        return true;
    }
    if (cmd == "wait") {
        double seconds = 0;
        if (!need(1)) return false;
        if (!ParseNumberIn(w[1], 0.0, kMaxWaitSeconds, seconds))
            return Fail(n, "wait takes seconds, " + RangeText(0.0, kMaxWaitSeconds));
        // Counts engine time, not level time as the at command does, so it needs no level.
        Game().engine().Advance(seconds);
        return true;
    }
    if (cmd == "settle") {
        if (!need(0)) return false;
        // The result is not looked at: the command succeeds when the board is still or when 120
        // seconds have passed, whichever comes first.
        Game().engine().AdvanceUntil(ScriptBoardStill, 120);
        return true;
    }
    if (cmd == "board") {
        // The rows follow on the next lines; a value here would be silently lost.
        if (!need(0)) return false;
        if (!LevelManager::THIS) return Fail(n, "board needs a level (start one with 'level N')");
        std::vector<std::string> rows;
        // Rows are taken raw from the script: a blank line or one starting with # counts as a row
        // here.
        for (int r = 0; r < LevelManager::THIS->maxRows; ++r) {
            std::string row;
            if (!input || !std::getline(*input, row)) return Fail(n, "board: expected " + std::to_string(LevelManager::THIS->maxRows) + " rows");
            ++currentLine;
            rows.push_back(row);
        }
        std::string why;
        if (!ScriptSetBoard(rows, why)) return Fail(n, "board: " + why);
        return true;
    }
    if (cmd == "swap") {
        int col = 0, row = 0;
        if (!need(3) || !cell(col, row)) return false;
        std::string why;
        if (!ScriptSwap(col, row, w[3], why)) return Fail(n, "swap: " + why);
        return true;
    }
    if (cmd == "tap") {
        int col = 0, row = 0;
        if (!need(2) || !cell(col, row)) return false;
        std::string why;
        if (!ScriptTap(col, row, why)) return Fail(n, "tap: " + why);
        return true;
    }
    if (cmd == "boost") {
        if (!need(1)) return false;
        const std::optional<BoostType> boost = ParseBoostType(w[1]);
        // None parses as a name but marks the end of the boost types, so it has no button to
        // press.
        if (!boost || *boost == BoostType::None)
            return Fail(n, "boost takes a boost's name (ExtraMoves, ExtraTime, Bomb, Hand, Random_color, ...), not \"" + w[1] + "\"");
        if (!LevelManager::THIS) return Fail(n, "boost needs a level (start one with 'level N')");
        for (const pw::ObjectRef& ref : LevelManager::THIS->InGameBoosts) {
            pw::GameObject* o = ref.get();
            auto* icon = o ? o->GetComponent<BoostIcon>() : nullptr;
            // Entries that are gone or carry no icon are passed over; the first icon of the wanted
            // type decides the outcome.
            if (!icon || icon->type != *boost) continue;
            if (!o->activeInHierarchy()) return Fail(n, "the " + w[1] + " button is not shown on this level");
            if (auto* b = o->GetComponent<pw::Button>()) b->Click();
            Game().engine().RunFrame();
            return true;
        }
        return Fail(n, "the level screen has no " + w[1] + " button");
    }
    if (cmd == "map") {
        int number = 0;
        if (!need(1)) return false;
        if (!ParseNumberIn(w[1], 1, kMaxLevelNumber, number))
            return Fail(n, "map takes a level number, " + RangeText(1, kMaxLevelNumber));
        std::string why;
        if (!ScriptTapMapLevel(Game().engine(), number, why)) return Fail(n, "map " + w[1] + ": " + why);
        return true;
    }
    if (cmd == "dump") {
        if (!need(0)) return false;
        out << Dump().dump() << "\n";
        return true;
    }
    if (cmd == "expect") return Expect(w, line, n);
    return Fail(n, "unknown command '" + cmd + "'");
}

// Follows a dotted path into a fresh dump and compares what it finds by its JSON type. A mistake
// in the script ends with code 2, a value that differs with code 1.
bool ScriptRunner::Expect(const std::vector<std::string>& w, const std::string& line, int n) {
    if (w.size() < 3) return Fail(n, "expect PATH VALUE (and a TOLERANCE for a number)");
    const std::string& path = w[1];
    nlohmann::json at = Dump();
    std::istringstream parts(path);
    // For "goals.0.remaining" the steps are the key goals, element 0 of that array, then the key
    // remaining.
    for (std::string part; std::getline(parts, part, '.');) {
        if (at.is_object() && at.contains(part)) {
            // The contains test is needed because [] on a non-const object would add a missing key
            // as null. Assigning a child to its own parent works since json's assignment takes its
            // argument by value.
            at = at[part];
            continue;
        }
        size_t index = 0;
        if (at.is_array() && ParseNumber(part, index) && index < at.size()) {
            at = at[index];
            continue;
        }
        // A path the dump never has is a mistake in the script, not a result of the game.
        return Fail(n, "expect: the dump has no value at " + path);
    }
    const std::string shown = at.is_string() ? at.get<std::string>() : at.dump();
    if (at.is_number()) {
        if (w.size() > 4) return Fail(n, "expect on a number takes a VALUE and at most a TOLERANCE");
        double wanted = 0, tolerance = kExactTolerance;
        if (!ParseNumber(w[2], wanted)) return Fail(n, "expect: " + path + " is a number; " + w[2] + " is not a decimal number");
        if (w.size() == 4 && !ParseNumberIn(w[3], 0.0, kMaxTolerance, tolerance))
            return Fail(n, "expect: the tolerance is " + RangeText(0.0, kMaxTolerance));
        // A float 0.1 widened to double is about 1.5e-9 off, well inside the default tolerance.
        // With "12.5 0.1" a value of 12.45 passes and 12.7 does not.
        if (std::abs(at.get<double>() - wanted) <= tolerance) return true;
        const std::string within = w.size() == 4 ? " (within " + w[3] + ")" : "";
        return Fail(n, "expected " + path + " to be " + w[2] + within + ", it is " + shown, 1);
    }
    // Text may hold spaces: the value is the rest of the line after the path.
    const size_t pathAt = line.find_first_not_of(kWhiteSpaceChars, w[0].size());
    // The check for three words ensures there is a value to find; substr would throw on npos. In
    // "expect state none" the path starts at 7 and the value at 13.
    const size_t valueAt = line.find_first_not_of(kWhiteSpaceChars, line.find_first_of(kWhiteSpaceChars, pathAt));
    const std::string wanted = Trim(std::string_view(line).substr(valueAt));
    bool same = false;
    if (at.is_string()) {
        same = at.get<std::string>() == wanted;
    } else if (at.is_boolean()) {
        if (wanted != "true" && wanted != "false") return Fail(n, "expect: " + path + " is true or false, not " + wanted);
        same = (wanted == "true") == at.get<bool>();
    } else {
        // Arrays, objects and null are compared as compact JSON text, so the script must write
        // them as dump() prints them: no spaces, keys in sorted order.
        same = at.dump() == wanted;
    }
    if (!same) return Fail(n, "expected " + path + " to be " + wanted + ", it is " + shown, 1);
    return true;
}

// The keys scene, map, online and state are there at any time; the rest need a level, so an expect
// on score without one fails as an unknown path.
nlohmann::json ScriptRunner::Dump() {
    nlohmann::json d = nlohmann::json::object();
    LevelManager* lm = LevelManager::THIS;
    d["scene"] = game ? game->engine().sceneName() : "";
    d["map"] = ScriptDumpMap();
    d["online"] = ScriptDumpOnline(game ? &game->engine() : nullptr);
    if (!lm) {
        d["state"] = "none";
        return d;
    }
    d["state"] = ToString(lm->gameStatus());
    d["level"] = lm->currentLevel;
    d["score"] = LevelManager::Score;
    d["limit"] = lm->Limit;
    d["limitType"] = lm->limitType == LIMIT::TIME ? "TIME" : "MOVES";
    d["timeleft"] = lm->timeleft;
    d["stars"] = lm->stars;
    d["myProduct"] = lm->myProduct;
    d["timeCombo"] = lm->timeCombo;
    d["moveID"] = lm->moveID;
    d["dragBlocked"] = lm->dragBlocked;
    d["boostArmed"] = ToString(lm->ActivatedBoost);
    nlohmann::json boosts = nlohmann::json::object();
    // Relies on the boost types running from 0 without gaps and None coming last; a type placed
    // after None would be left out.
    for (int32_t b = 0; b < static_cast<int32_t>(BoostType::None); ++b)
        boosts[ToString(static_cast<BoostType>(b))] = lm->BoostCount(static_cast<BoostType>(b));
    d["boosts"] = boosts;
    nlohmann::json goals = nlohmann::json::array();
    // The order follows targetObject, which is what the index in a path such as goals.0.done
    // refers to.
    for (const TargetObject& t : lm->targetObject)
        goals.push_back({{"type", static_cast<int>(t.type)},
                         {"icon", t.icon},
                         {"color", t.color},
                         {"targetCount", t.targetCount},
                         {"countCollected", t.countCollected},
                         {"remaining", t.GetCount()},
                         {"done", t.Done()}});
    d["goals"] = goals;
    d["board"] = ScriptDumpBoard();
    // What the stored settings hold for this level: the best results across plays.
    pw::StoredSettings& store = Game().engine().settings();
    // A setting that was never stored reads as 0, so an unplayed level shows 0 stars and score 0.
    d["stored"] = {{"openLevel", store.GetInt(SaveKeys::OpenLevel, 0)},
                 {"stars", store.GetInt(SaveKeys::StarsCount(lm->currentLevel), 0)},
                 {"score", store.GetInt(SaveKeys::Score(lm->currentLevel), 0)}};
    return d;
}
