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
class GameRecorder;

struct GameOptions {
    pw::EngineOptions engine;
    std::optional<int> level;  // --level N
    std::string levelFile;     // a designer's level text, stands in for its level number
    std::string recordFile;    // --record FILE: write the game played as a script
    std::string renderer = "auto";  // --renderer NAME, else PUZZLEWICK_RENDERER
    std::string serverAddress;      // --server URL: the web service, over the stored one
    std::string caFile;             // --ca-file PATH: the authority that vouches for it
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
    // Game seconds since StartLevel last started a level (what a script's `at` counts).
    double LevelTime() const;
    // Seeds the random generator now; a recording's next level starts from this seed.
    void Reseed(uint64_t seed);
    bool recording() const { return recorder != nullptr; }
    // False, with the reason, when --record names a file that cannot be written.
    bool RecordingOk(std::string& why) const;

private:
    void ReportLoadFailure() const;

    GameOptions opts;
    std::string designerFile;  // the level file UseLevelFile took, for messages
    int designerNumber = 0;    // the number it stands in for; 0 when none
    GameEvent::Subscription loadFailedListener;
    std::unique_ptr<pw::Engine> eng;
    std::unique_ptr<SoundBase> sounds;
    std::unique_ptr<MusicBase> music;
    double levelStartTime = 0;
    // Last, so it goes first and can still write what the level came to.
    std::unique_ptr<GameRecorder> recorder;
};
