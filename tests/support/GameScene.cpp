/*
 * Registers the component types, builds the engine and its sound players, and loads the game scene
 * on a requested level.
 */
#include "GameScene.h"

#include "board/BoardComponents.h"
#include "level/LevelComponents.h"
#include "level/LevelManager.h"
#include "map/MapComponents.h"
#include "progress/ProgressComponents.h"
#include "sound/SoundBase.h"
#include "ui/UIComponents.h"

GameScene::GameScene(pw::EngineOptions options) {
    RegisterLevelComponents();
    RegisterBoardComponents();
    RegisterUIComponents();
    RegisterProgressComponents();
    RegisterMapComponents();
    eng = std::make_unique<pw::Engine>(std::move(options));
    sounds = std::make_unique<SoundBase>(*eng);
    music = std::make_unique<MusicBase>(*eng);
}

// The scene goes before the players it plays through.
GameScene::~GameScene() {
    // Left to themselves, members go in reverse order of declaration, so music and sounds would be
    // destroyed before the engine.
    eng.reset();
}

void GameScene::StartLevel(int level) {
    LevelManager::launchLevel = level;
    LevelManager::launchDesignerLevel = false;
    eng->LoadScene("game");
}
