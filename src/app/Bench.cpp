/*
 * Lets a bot play levels and prints what each run scored and cost. Both entry points hand a
 * GameApp and a bot to PlayRun, which fills a RunRecord for PrintRun. The demo plays once in the
 * caller's game, while the bench builds a new game and bot for every run and sums the records for
 * its closing rates.
 */
#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/TextParsing.h"
#include "app/bots/Bot.h"
#include "app/bots/BotPlay.h"
#include "level/LevelManager.h"

namespace {

void PrintRun(const std::string& label, const RunRecord& r) {
    std::printf("%s: score %d, moves %d, stars %d, simulated %.1f s, cpu %.1f ms%s\n", label.c_str(), r.score, r.moves,
                r.stars, r.simulated, r.cpuSeconds * 1000, r.finished ? "" : " (did not complete)");
}

}  // namespace

int RunDemo(GameApp& app, int level) {
    std::string why;
    std::unique_ptr<Bot> bot = MakeBot("first", BotContext{}, why);
    RunRecord r;
    // The 0 stands where RunBench passes cl.think, so the demo bot plays without think time.
    if (!bot || !PlayRun(app, level, *bot, 0, r)) {
        std::fprintf(stderr, "puzzlewick: level %d did not load: %s\n", level,
                     LevelManager::THIS ? DescribeFailure(LevelManager::THIS->lastLoad()).c_str() : "no level scene");
        return 1;
    }
    PrintRun("level " + std::to_string(level) + ", played by the bot", r);
    return r.finished ? 0 : 1;
}

// Plays the level headless `runs` times and reports each run and the totals.
int RunBench(const CommandLine& cl) {
    double cpuTotal = 0, simulatedTotal = 0;
    uint64_t framesTotal = 0, stepsTotal = 0;
    for (int run = 0; run < cl.benchRuns; ++run) {
        GameOptions options = cl.game;
        // Run k plays with the base seed plus k: seed 5 with three runs gives 5, 6 and 7. The bot
        // gets the same seed as its game, so a single run can be repeated alone with --seed.
        options.engine.seed = cl.game.engine.seed + static_cast<uint64_t>(run);
        GameApp app(options);
        if (std::string why; !app.RecordingOk(why)) {
            std::fprintf(stderr, "puzzlewick bench: %s\n", EscapeForTerminal(why).c_str());
            return 2;
        }
        int level = 1;
        int n = 0;
        std::string levelFile;
        // Text that reads as a number above 0 is the level itself. Anything else goes to
        // UseLevelFile, and levelFile then tells the bot where the level came from.
        if (ParseNumber(cl.benchLevel, n) && n > 0) {
            level = n;
        } else {
            std::string why;
            if (!app.UseLevelFile(cl.benchLevel, level, why)) {
                std::fprintf(stderr, "puzzlewick bench: %s\n", why.c_str());
                return 2;
            }
            levelFile = cl.benchLevel;
        }
        std::string why;
        std::unique_ptr<Bot> bot = MakeBot(cl.bot, BotContext{&cl.game, level, levelFile, options.engine.seed}, why);
        if (!bot) {
            std::fprintf(stderr, "puzzlewick bench: %s\n", why.c_str());
            return 2;
        }
        RunRecord r;
        if (!PlayRun(app, level, *bot, cl.think, r)) {
            std::fprintf(stderr, "puzzlewick bench: level %s did not load\n", cl.benchLevel.c_str());
            return 2;
        }
        PrintRun("run " + std::to_string(run + 1), r);
        cpuTotal += r.cpuSeconds;
        framesTotal += r.frames;
        simulatedTotal += r.simulated;
        stepsTotal += r.cascadeSteps;
    }
    // The rates divide by cpu time, not by time on the clock: 10 runs in 2 s of cpu are 5 runs/s,
    // and 300 simulated seconds in them are 150x.
    std::printf("total: %d runs in %.3f s cpu: %.1f runs/s, %.0f simulated frames/s, %.0f cascade steps/s, %.0fx real time\n",
                cl.benchRuns, cpuTotal, cl.benchRuns / cpuTotal, framesTotal / cpuTotal, stepsTotal / cpuTotal,
                simulatedTotal / cpuTotal);
    return 0;
}
