#pragma once
// The effects player and the music player. Each lives as long as the engine, so sounds
// started in one scene are not cut by the next; the stored switches "Sound" and "Music"
// mute them. Clip lists are indexed as the game's rules name them ("entry 1 of complete").

#include <string>
#include <vector>

#include "platform/InstanceSlot.h"

namespace pw {
class Engine;
}

class SoundBase {
public:
    static SoundBase* Instance;
    explicit SoundBase(pw::Engine& engine);

    void PlayOneShot(const std::string& clip);
    // Re-reads the stored switch (0 mutes).
    void ApplySwitch();

    const std::string click = "click", wrongMatch = "wrongMatch", noMatch = "noMatch", block_destroy = "block_destroy";
    const std::string appearStipedColorBomb = "appearStipedColorBomb", appearPackage = "appearPackage";
    const std::vector<std::string> drop{"drop1", "drop2", "drop3"};
    const std::vector<std::string> destroy{"destroy1", "destroy2", "destroy3"};
    const std::vector<std::string> complete{"complete1", "complete2"};
    const std::vector<std::string> star{"star1", "star2", "star3"};
    // A pop-up panel opening, then closing.
    const std::vector<std::string> swish{"swish1", "swish2"};
    // The continue offer opening, then the game-over panel.
    const std::vector<std::string> gameOver{"gameOver1", "gameOver2"};
    const std::string cash = "cash";
    // The level clock's last half minute.
    const std::string timeOut = "timeOut";
    // One cheer for each praise word of the level screen, in the words' order.
    const std::vector<std::string> voices{"voice1", "voice2", "voice3", "voice4"};

private:
    pw::Engine& engine;
    pw::InstanceSlot<SoundBase> instance{Instance};
};

class MusicBase {
public:
    static MusicBase* Instance;
    explicit MusicBase(pw::Engine& engine);

    const std::vector<std::string> music{"music0", "music1"};
    void Play(size_t track, bool loop = true);
    void Stop();
    void ApplySwitch();

private:
    pw::Engine& engine;
    pw::InstanceSlot<MusicBase> instance{Instance};
};
