#include "app/GameApp.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/GameRecorder.h"
#include "board/BoardComponents.h"
#include "core/SaveKeys.h"
#include "level/LevelComponents.h"
#include "level/LevelManager.h"
#include "map/MapComponents.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "progress/ProgressComponents.h"
#include "sound/SoundBase.h"
#include "ui/UIComponents.h"

namespace {
// A designer's files get the bounds of the game's own: a FIFO or /dev/zero named as a level
// must neither hang the start nor fill the memory.
std::optional<std::string> ReadFile(const std::filesystem::path& p, std::string& why) { return pw::ReadBoundedFile(p, why); }
}  // namespace

GameApp::GameApp(GameOptions options) : opts(std::move(options)) {
    RegisterLevelComponents();
    RegisterBoardComponents();
    RegisterUIComponents();
    RegisterProgressComponents();
    RegisterMapComponents();
    eng = std::make_unique<pw::Engine>(opts.engine);
    if (!opts.serverAddress.empty()) eng->SetServerAddress(opts.serverAddress);
    if (!opts.caFile.empty()) eng->SetCaFile(opts.caFile);
    sounds = std::make_unique<SoundBase>(*eng);
    music = std::make_unique<MusicBase>(*eng);
    loadFailedListener = LevelManager::OnLoadFailed.Add([this] { ReportLoadFailure(); });
    if (!opts.recordFile.empty()) recorder = std::make_unique<GameRecorder>(*eng, opts.recordFile, opts.engine.seed);
}

bool GameApp::RecordingOk(std::string& why) const { return !recorder || recorder->ok(why); }

double GameApp::LevelTime() const { return eng->clock().time - levelStartTime; }

void GameApp::Reseed(uint64_t seed) {
    eng->random().Seed(seed);
    opts.engine.seed = seed;
    if (recorder) recorder->Reseed(seed);
}

// The players go first; components that outlive them check SoundBase::Instance.
GameApp::~GameApp() = default;

void GameApp::ReportLoadFailure() const {
    // Headless runs and scripts say it themselves once their frames are done; a window would
    // otherwise show a broken level with nothing said where the game was started.
    const LevelManager* lm = LevelManager::THIS;
    if (eng->headless() || !lm) return;
    // The result names its own file: the level text, or the goal list when that is to blame.
    std::cerr << "puzzlewick: level " << (lm->designerLevel ? designerFile : std::to_string(lm->currentLevel))
              << " did not load (" << DescribeFailure(lm->lastLoad()) << ")\n";
}

bool GameApp::OpenDevices(std::string& why) {
    auto screen = pw::OpenWindow("Puzzlewick", why, opts.renderer);
    if (!screen) return false;
    // The speaker opens on a thread of its own and logs its own failure.
    std::string audioWhy;
    auto speaker = pw::OpenSpeaker(audioWhy);
    eng->SetDevices(std::move(screen), std::move(speaker));
    sounds->ApplySwitch();
    music->ApplySwitch();
    return true;
}

int GameApp::ChosenLevel() {
    if (opts.level) return *opts.level;
    const int stored = eng->settings().GetInt(SaveKeys::OpenLevel, 0);
    if (stored <= 0) return 1;
    // An older version stored the level before loading it, so a store may still remember a
    // level that never existed; it must not keep every plain start from playing.
    if (!eng->resources().Text("Levels/" + std::to_string(stored))) {
        pw::Log::Warning("the stored level " + std::to_string(stored) + " does not exist; starting level 1");
        return 1;
    }
    return stored;
}

void GameApp::StartLevel(int level) {
    LevelManager::launchLevel = level;
    LevelManager::launchDesignerLevel = designerNumber != 0 && level == designerNumber;
    levelStartTime = eng->clock().time;
    eng->LoadScene("game");
}

bool GameApp::UseLevelFile(const std::string& path, int& levelNumber, std::string& why) {
    std::filesystem::path text(path);
    auto levelText = ReadFile(text, why);
    if (!levelText) return false;
    std::filesystem::path goals = text;
    goals.replace_extension(".json");
    auto goalText = ReadFile(goals, why);
    if (!goalText) {
        why = "the goal list beside the level text: " + why;
        return false;
    }
    // A number no shipped level uses; the level controller stores nothing for it.
    levelNumber = 999;
    designerNumber = levelNumber;
    designerFile = path;
    if (recorder) recorder->DesignerFile(std::filesystem::absolute(path).string());
    eng->resources().Override("Levels/999", *levelText, path);
    eng->resources().Override("Targets/Level999", *goalText, goals.string());
    return true;
}
