#include "app/GameApp.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/BoardComponents.h"
#include "level/LevelComponents.h"
#include "level/LevelManager.h"
#include "level/SoundBase.h"
#include "platform/Log.h"
#include "ui/UIComponents.h"

namespace {
std::optional<std::string> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

GameApp::GameApp(GameOptions options) : opts(std::move(options)) {
    RegisterLevelComponents();
    RegisterBoardComponents();
    RegisterUIComponents();
    eng = std::make_unique<pw::Engine>(opts.engine);
    sounds = std::make_unique<SoundBase>(*eng);
    music = std::make_unique<MusicBase>(*eng);
}

// The players go first; components that outlive them check SoundBase::Instance.
GameApp::~GameApp() = default;

bool GameApp::OpenDevices(std::string& why) {
    auto screen = pw::OpenWindow("Puzzlewick", why);
    if (!screen) return false;
    std::string audioWhy;
    auto speaker = pw::OpenSpeaker(audioWhy);
    if (!speaker) pw::Log::Warning("no sound: " + audioWhy);
    eng->SetDevices(std::move(screen), std::move(speaker));
    sounds->ApplySwitch();
    music->ApplySwitch();
    return true;
}

int GameApp::ChosenLevel() {
    if (opts.level) return *opts.level;
    int stored = eng->settings().GetInt("OpenLevel", 0);
    return stored > 0 ? stored : 1;
}

void GameApp::StartLevel(int level) {
    LevelManager::launchLevel = level;
    eng->LoadScene("game");
}

bool GameApp::UseLevelFile(const std::string& path, int& levelNumber, std::string& why) {
    std::filesystem::path text(path);
    auto levelText = ReadFile(text);
    if (!levelText) {
        why = "cannot read " + path;
        return false;
    }
    std::filesystem::path goals = text;
    goals.replace_extension(".json");
    auto goalText = ReadFile(goals);
    if (!goalText) {
        why = "cannot read the goal list " + goals.string() + " beside the level text";
        return false;
    }
    // A number no shipped level uses, so the designer's level never overwrites stored results.
    levelNumber = 999;
    eng->resources().Override("Levels/999", *levelText);
    eng->resources().Override("Targets/Level999", *goalText);
    return true;
}
