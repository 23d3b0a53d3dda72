#pragma once
// The desktop speaker: SDL_mixer playing the game's synthesised clips and music loops.
// Made by OpenSpeaker and owned by the Engine; it holds the mixer open for its lifetime.
// Opening the device and synthesising the sounds take a few hundred milliseconds, so they
// happen on a thread of the speaker's own and the first frame never waits for them: a clip
// asked for before it is made is skipped, music asked for starts once its loop is made. A
// machine without a sound device plays in silence, with one log line to say why.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Devices.h"
#include "platform/sdl/SdlHandles.h"

namespace pw {

class SdlAudioDevice : public AudioDevice {
public:
    // Starts opening the mixer and making the sounds; `beforeOpening` runs first on that
    // thread (tests hold it there to play before anything is ready).
    explicit SdlAudioDevice(std::function<void()> beforeOpening = {});
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void PlaySound(const std::string& clip) override;
    void PlayMusic(const std::string& track, bool loop) override;
    void StopMusic() override;
    void SetSoundVolume(float volume) override;
    void SetMusicVolume(float volume) override;

    // Waits until the device is open (or failed) and every sound and asked-for track is made.
    void WaitUntilReady();
    // Whether a sound device opened; false before that and on a machine without one.
    bool IsOpen();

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
        bool made = false;
    };
    void Run();
    bool OpenMixer(std::string& why);
    void MakeTrack(const std::string& name);
    void StartWantedMusic();  // with the lock held
    void WarnOnce(const std::string& what, const std::string& name);

    std::atomic<bool> quitting{false};  // `stopping`, for the sound maker, which takes no lock
    std::mutex mutex;                   // guards everything below
    std::condition_variable changed;
    enum class State { Opening, Open, Failed } state = State::Opening;
    bool soundsMade = false;
    bool stopping = false;
    std::deque<std::string> trackQueue;  // tracks asked for and not made yet
    std::string makingTrack;             // the one being made now
    int rate = 0, channels = 0;
    std::unordered_map<std::string, Clip> clips;
    std::unordered_map<std::string, Track> tracks;
    std::unordered_set<std::string> warned;
    std::string wantedTrack;  // the music that should be playing; empty when stopped
    bool wantedLoop = true;
    float soundVolume = 1, musicVolume = 1;
    std::function<void()> beforeOpening;
    // An SDL thread rather than a std::thread: SDL frees what it keeps per thread (its error
    // text) only for threads it started.
    SDL_Thread* worker = nullptr;
};

}  // namespace pw
