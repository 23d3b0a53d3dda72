// The bots that need nothing but the board in front of them.
#include <random>

#include "app/bots/Bot.h"
#include "app/bots/LookaheadBot.h"
#include "app/bots/SwapCandidates.h"
#include "board/PointerGestures.h"
#include "level/LevelManager.h"

namespace {

// The move the hint search shows first: what the game itself would point a player to.
class FirstBot : public Bot {
public:
    std::optional<BotMove> ChooseMove(LevelManager& level) override {
        BotMove m;
        if (!FirstPossibleMove(level, m.col, m.row, m.dir)) return std::nullopt;
        return m;
    }
};

// Any move that stands, each equally likely; its own generator, so its choices leave the
// game's refills as they would be.
class RandomBot : public Bot {
public:
    explicit RandomBot(uint64_t seed) : rng(seed) {}
    std::optional<BotMove> ChooseMove(LevelManager& level) override {
        const std::vector<BotMove> moves = PossibleSwaps(level);
        if (moves.empty()) return std::nullopt;
        std::uniform_int_distribution<size_t> pick(0, moves.size() - 1);
        return moves[pick(rng)];
    }

private:
    std::mt19937_64 rng;
};

// The move whose own match does most, by the shape detector on the exchanged board; the
// first in the search order wins a tie.
class GreedyBot : public Bot {
public:
    std::optional<BotMove> ChooseMove(LevelManager& level) override {
        std::optional<BotMove> best;
        SwapJudgement bestJudgement;
        for (const BotMove& m : PossibleSwaps(level)) {
            const SwapJudgement j = JudgeSwap(level, m);
            if (!best || BetterSwap(j, bestJudgement)) {
                best = m;
                bestJudgement = j;
            }
        }
        return best;
    }
};

}  // namespace

const std::vector<std::string>& BotNames() {
    static const std::vector<std::string> names{"first", "random", "greedy", "lookahead"};
    return names;
}

bool IsBotName(std::string_view name) {
    for (const std::string& n : BotNames())
        if (n == name) return true;
    return false;
}

std::unique_ptr<Bot> MakeBot(std::string_view name, const BotContext& context, std::string& why) {
    if (name == "first") return std::make_unique<FirstBot>();
    if (name == "random") return std::make_unique<RandomBot>(context.seed);
    if (name == "greedy") return std::make_unique<GreedyBot>();
    if (name == "lookahead") return MakeLookaheadBot(context, why);
    why = "unknown bot " + std::string(name);
    return nullptr;
}
