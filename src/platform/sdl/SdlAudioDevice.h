#pragma once
// The desktop speaker: SDL_mixer playing the game's synthesised clips and music loops.
// Made by OpenSpeaker and owned by the Engine; it holds the mixer open for its lifetime.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Devices.h"
#include "platform/sdl/SdlHandles.h"

namespace pw {

class SdlAudioDevice : public AudioDevice {
public:
    // Call only after the mixer is open at `sampleRate` with `channels` 16-bit channels.
    SdlAudioDevice(int sampleRate, int channels);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void PlaySound(const std::string& clip) override;
    void PlayMusic(const std::string& track, bool loop) override;
    void StopMusic() override;
    void SetSoundVolume(float volume) override;
    void SetMusicVolume(float volume) override;

private:
    // A chunk plays straight from the samples it was made from, so they live together.
    struct Clip {
        std::vector<int16_t> pcm;
        ChunkPtr chunk;
    };
    // The mixer streams music from the in-memory file while it plays.
    struct Track {
        std::vector<uint8_t> wav;
        MusicPtr music;
    };
    Track* TrackFor(const std::string& name);
    void WarnOnce(const std::string& what, const std::string& name);

    int rate, channels;
    std::unordered_map<std::string, Clip> clips;
    std::unordered_map<std::string, Track> tracks;
    std::unordered_set<std::string> warned;
    float musicVolume = 1;
};

}  // namespace pw
