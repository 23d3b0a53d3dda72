#pragma once
// The "game" scene headless, put together the way the program puts it together (the
// component types the scene names, the sound players) but without the program around it,
// so the board and level tests link the layers they test and no app code.

#include <memory>

#include "platform/Engine.h"

class SoundBase;
class MusicBase;

class GameScene {
public:
    explicit GameScene(pw::EngineOptions options = {});
    ~GameScene();
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    pw::Engine& engine() { return *eng; }
    // Starts the "game" scene on level N ("Levels/N", "Targets/LevelN").
    void StartLevel(int level);

private:
    std::unique_ptr<pw::Engine> eng;
    std::unique_ptr<SoundBase> sounds;
    std::unique_ptr<MusicBase> music;
};
