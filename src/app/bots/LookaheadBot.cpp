#include "app/bots/LookaheadBot.h"

#include <climits>

#include "app/GameApp.h"
#include "app/bots/SwapCandidates.h"
#include "board/AI.h"
#include "board/BoardNotation.h"
#include "board/Item.h"
#include "board/PointerGestures.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "sound/SoundBase.h"

namespace {

constexpr float kBotDrag = 0.6f;
constexpr double kCascadeLimit = 60;  // game seconds a tried swap may take to come to rest

// The game's static instances and score belong to the game in play; while the second game
// plays a swap they are its own, and afterwards they are put back.
struct Statics {
    LevelManager* level = nullptr;
    LevelManager* instance = nullptr;
    AI* ai = nullptr;
    SoundBase* sound = nullptr;
    MusicBase* music = nullptr;
    int score = 0;

    static Statics Now() {
        return {LevelManager::THIS, LevelManager::Instance, AI::THIS, SoundBase::Instance, MusicBase::Instance,
                LevelManager::Score};
    }
    void Restore() const {
        LevelManager::THIS = level;
        LevelManager::Instance = instance;
        AI::THIS = ai;
        SoundBase::Instance = sound;
        MusicBase::Instance = music;
        LevelManager::Score = score;
    }
};

std::string Token(const Item* item) {
    if (!item) return ".";
    switch (item->currentType) {
        case ItemsTypes::BOMB: return "b";
        case ItemsTypes::INGREDIENT: return "i";
        default: break;
    }
    if (item->COLOR < 0 || item->COLOR > 3) return "?";  // the notation has no word for it
    std::string t = std::to_string(item->COLOR);
    if (item->currentType == ItemsTypes::HORIZONTAL_STRIPPED) t += "h";
    else if (item->currentType == ItemsTypes::VERTICAL_STRIPPED) t += "v";
    else if (item->currentType == ItemsTypes::PACKAGE) t += "p";
    return t;
}

class LookaheadBot : public Bot {
public:
    bool Start(const BotContext& context, std::string& why) {
        const Statics outer = Statics::Now();
        GameOptions options = context.game ? *context.game : GameOptions{};
        // The second game keeps nothing and records nothing; its seed is its own.
        options.engine.dataDir.clear();
        options.engine.headless = true;
        options.recordFile.clear();
        options.engine.seed = context.seed ^ 0x9e3779b97f4a7c15ull;
        shadow = std::make_unique<GameApp>(options);
        int number = context.level;
        bool ok = context.levelFile.empty() || shadow->UseLevelFile(context.levelFile, number, why);
        if (ok) {
            shadow->StartLevel(number);
            shadow->engine().AdvanceUntil(
                [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 60);
            level = LevelManager::THIS;
            ok = level && level->levelLoaded && level->gameStatus() == GameState::Playing;
            if (!ok) why = "the lookahead bot's own game of the level did not start";
        }
        if (ok) {
            own = Statics::Now();
            // It must never close: no goal can be met and the limit is topped up before each try.
            for (TargetObject& t : level->targetObject) t.targetCount = INT_MAX;
            // The first fill's solid box was never asked for by the level text.
            for (Square* s : level->squaresArray) {
                const size_t i = static_cast<size_t>(s->col + s->row * level->maxCols);
                if (s->type == SquareTypes::SOLIDBLOCK && i < level->levelSquaresFile.size() &&
                    level->levelSquaresFile[i].obstacle != SquareTypes::SOLIDBLOCK)
                    s->DestroyBlock();
            }
            shadow->engine().Advance(1.2);
        }
        outer.Restore();
        return ok;
    }

    std::optional<BotMove> ChooseMove(LevelManager& real) override {
        const std::vector<BotMove> moves = PossibleSwaps(real);
        if (moves.empty()) return std::nullopt;
        std::vector<SwapJudgement> judged;
        for (const BotMove& m : moves) judged.push_back(JudgeSwap(real, m));
        if (moves.size() == 1) return moves.front();

        const Statics outer = Statics::Now();
        own.Restore();
        size_t best = 0;
        int bestScore = -1;
        for (size_t i = 0; i < moves.size(); ++i) {
            const int score = Try(real, moves[i]);
            if (score > bestScore || (score == bestScore && BetterSwap(judged[i], judged[best]))) {
                best = i;
                bestScore = score;
            }
        }
        outer.Restore();
        return moves[best];
    }

    // The points the swap scored on the second board, or -1 when it could not be played there.
    int Try(const LevelManager& real, const BotMove& move) {
        pw::Engine& e = shadow->engine();
        e.AdvanceUntil([&] { return level->gameStatus() == GameState::Playing && BoardStill(*level); }, kCascadeLimit);
        level->DragBlocked(true);
        MatchObstacles(real);
        std::string why;
        const bool laid = ApplyBoardNotation(*level, Notation(real), why);
        level->DragBlocked(false);
        if (!laid) return -1;
        // The level clock runs while the second board is still, as the real one does; left
        // alone it would end that level after a minute of tries, and every try after would
        // wait out its whole limit for a board that never plays again.
        level->timeleft = 59;
        level->Limit = 9999;
        level->myProduct = real.myProduct;
        LevelManager::Score = 0;
        if (!DragPiece(*level, move.col, move.row, move.dir, kBotDrag, why)) return -1;
        e.AdvanceUntil([&] { return level->gameStatus() == GameState::Playing && BoardStill(*level); }, kCascadeLimit);
        return LevelManager::Score;
    }

    // The refill drops a solid box in with every fifth new piece and a thriving block spreads
    // after a move that spares them all, so each try leaves the second board's boxes, blocks
    // and cages unlike the real one's; they are made alike before the next, or a box in the
    // way would refuse the pieces laid out and a cage the swap. Only the second board's score
    // and multiplier see what this breaks, and both are set afterwards.
    void MatchObstacles(const LevelManager& real) {
        for (Square* s : level->squaresArray) {
            const Square* r = real.GetSquare(s->col, s->row);
            if (!r || r->type == s->type) continue;
            if (s->type == SquareTypes::SOLIDBLOCK || s->type == SquareTypes::THRIVING || s->type == SquareTypes::WIREBLOCK)
                s->DestroyBlock();
            if ((r->type == SquareTypes::SOLIDBLOCK || r->type == SquareTypes::THRIVING) && s->type != r->type)
                level->CreateObstacles(s->col, s->row, s, r->type);
        }
        level->thrivingBlockDestroyed = false;
    }

    // The real board's pieces, in the board notation; a cell the second board cannot fill
    // (an obstacle the real game has cleared) stays empty.
    std::vector<std::string> Notation(const LevelManager& real) const {
        std::vector<std::string> rows;
        for (int r = 0; r < real.maxRows; ++r) {
            std::string line;
            for (int c = 0; c < real.maxCols; ++c) {
                const Square* from = real.GetSquare(c, r);
                const Square* to = level->GetSquare(c, r);
                std::string t = from && to && to->CanGoInto() ? Token(from->item) : ".";
                if (t == "?") t = ".";
                line += (c ? " " : "") + t;
            }
            rows.push_back(line);
        }
        return rows;
    }

private:
    std::unique_ptr<GameApp> shadow;
    LevelManager* level = nullptr;
    Statics own;
};

}  // namespace

std::unique_ptr<Bot> MakeLookaheadBot(const BotContext& context, std::string& why) {
    auto bot = std::make_unique<LookaheadBot>();
    if (!bot->Start(context, why)) return nullptr;
    return bot;
}
