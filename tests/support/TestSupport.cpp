/*
 * Runs a real level without a window for board tests. It writes level text around a grid, starts
 * it as level 999 through resource overrides, and steps the engine until play begins; tests then
 * lay out their own pieces and read cells back. The level is reached through the global
 * LevelManager::THIS, so the helpers act on whichever level that points to.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include "board/BoardNotation.h"
#include "board/Item.h"
#include "board/Square.h"
#include "core/GameState.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"

const char* const BoardFixture::kScoreGoal = R"({ "targets": [ { "type": 0, "icon": "score", "color": 0, "targetCount": 100000 } ] })";

BoardFixture::BoardFixture(uint64_t seed) {
    pw::EngineOptions options;
    options.headless = true;
    options.seed = seed;
    scene = std::make_unique<GameScene>(options);
}

BoardFixture::~BoardFixture() = default;

std::string BoardFixture::LevelText(const std::vector<std::string>& grid, int mode, int limit,
                                    const std::string& collectItems, const std::string& collectCount) {
    // The width comes from the first row alone, counted as runs of non-spaces: "11 20 11" gives 3,
    // however wide the gaps. An empty grid gives SIZE 0/0.
    size_t cols = 0;
    if (!grid.empty()) {
        std::string first = grid.front();
        for (size_t i = 0; i < first.size();) {
            while (i < first.size() && first[i] == ' ') ++i;
            // Trailing spaces end the count here; otherwise they would add a column.
            if (i >= first.size()) break;
            ++cols;
            while (i < first.size() && first[i] != ' ') ++i;
        }
    }
    std::string text = "MODE " + std::to_string(mode) + "\n";
    text += "SIZE " + std::to_string(cols) + "/" + std::to_string(grid.size()) + "\n";
    text += "LIMIT 0/" + std::to_string(limit) + "\n";
    text += "COLOR LIMIT 4\nSTARS 100/200/300\n";
    text += "COLLECT COUNT " + collectCount + "\n";
    text += "COLLECT ITEMS " + collectItems + "\n";
    for (const std::string& row : grid) text += row + "\n";
    return text;
}

bool BoardFixture::Load(const std::string& levelText, const std::string& goalsJson) {
    pw::Engine& e = engine();
    // Both overrides go in before the scene loads, so that level 999 finds this text and goal
    // list.
    e.resources().Override("Levels/999", levelText);
    e.resources().Override("Targets/Level999", goalsJson);
    scene->StartLevel(999);
    bool playing = e.AdvanceUntil(
        [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 60);
    if (!playing) {
        failure = LevelManager::THIS ? "state " + std::string(ToString(LevelManager::THIS->gameStatus()))
                                     : std::string("no level controller");
        if (LevelManager::THIS && !LevelManager::THIS->levelLoaded)
            failure += " (the level did not load: " + DescribeFailure(LevelManager::THIS->lastLoad()) + ")";
        return false;
    }
    // Pieces of the board fill may still be dropping in when play starts.
    Settle();
    return true;
}

bool BoardFixture::SetBoard(const std::vector<std::string>& rows) {
    std::string reason;
    if (!LevelManager::THIS) {
        // ADD_FAILURE marks the test failed but does not stop it; the caller has to check the
        // result to leave early.
        ADD_FAILURE() << "SetBoard before a level was loaded";
        return false;
    }
    if (!ApplyBoardNotation(*LevelManager::THIS, rows, reason)) {
        ADD_FAILURE() << "SetBoard: " << reason;
        return false;
    }
    return true;
}

void BoardFixture::Advance(double seconds) { engine().Advance(seconds); }

bool BoardFixture::Still() const {
    LevelManager* level = LevelManager::THIS;
    // No level counts as still, so Settle returns instead of using up its 120 s.
    if (!level) return true;
    if (level->dragBlocked) return false;
    for (pw::GameObject* o : scene->engine().world().FindWithTag("Item")) {
        auto* item = o->GetComponent<Item>();
        if (item && (item->falling || item->destroying)) return false;
    }
    return true;
}

bool BoardFixture::Settle() {
    return engine().AdvanceUntil([this] { return Still(); }, 120);
}

// Unlike Cell and Piece, this has no null check: a level must exist before it is called.
LevelManager& BoardFixture::level() const { return *LevelManager::THIS; }

Square* BoardFixture::Cell(int col, int row) const {
    return LevelManager::THIS ? LevelManager::THIS->GetSquare(col, row) : nullptr;
}

Item* BoardFixture::Piece(int col, int row) const {
    Square* s = Cell(col, row);
    return s ? s->item : nullptr;
}

// Keeps the order of the items. Each one must be non-null and sit on a square.
std::vector<CellPos> CellsOf(const std::vector<Item*>& items) {
    std::vector<CellPos> cells;
    for (const Item* item : items) cells.emplace_back(item->square->col, item->square->row);
    return cells;
}
