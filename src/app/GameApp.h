#pragma once
// Puts the game together: the engine with its devices, the sound players that outlive
// scenes, the component types the scene files name, and the first scene.

#include <memory>
#include <optional>
#include <string>

#include "level/GameEvent.h"
#include "platform/Engine.h"

class SoundBase;
class MusicBase;

struct GameOptions {
    pw::EngineOptions engine;
    std::optional<int> level;  // --level N
    std::string levelFile;     // a designer's level text, stands in for its level number
};

class GameApp {
public:
    explicit GameApp(GameOptions options);
    ~GameApp();

    pw::Engine& engine() { return *eng; }
    // Opens a window and a speaker; false (with the reason) when no display answers.
    bool OpenDevices(std::string& why);
    // Starts the "game" scene on `level`; the number UseLevelFile gave plays the designer's file.
    void StartLevel(int level);
    // Makes "Levels/N" and "Targets/LevelN" read from a level text file and the .json beside it.
    bool UseLevelFile(const std::string& path, int& levelNumber, std::string& why);
    // The option, else the stored "OpenLevel" when that level exists, else 1.
    int ChosenLevel();

private:
    void ReportLoadFailure() const;

    GameOptions opts;
    std::string designerFile;  // the level file UseLevelFile took, for messages
    int designerNumber = 0;    // the number it stands in for; 0 when none
    GameEvent::Subscription loadFailedListener;
    std::unique_ptr<pw::Engine> eng;
    std::unique_ptr<SoundBase> sounds;
    std::unique_ptr<MusicBase> music;
};
