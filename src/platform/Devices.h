#pragma once
// The devices behind the seam: a screen to draw on and a speaker. Each has a null form, so
// the same game runs headless in tests and benchmarks.

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"

namespace pw {

class World;

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    // Window size in pixels.
    virtual Vec2 ScreenSize() const = 0;
    // Feeds window events into `input`; returns false when the window was closed.
    virtual bool PollEvents(Input& input) = 0;
    // Draws the world's visible objects and presents the frame.
    virtual void Render(World& world) = 0;
    // Writes the last presented frame as a PNG; false (logged) on failure.
    virtual bool SaveScreenshot(const std::string& path) = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void PlaySound(const std::string& clip) = 0;
    virtual void PlayMusic(const std::string& track, bool loop) = 0;
    virtual void StopMusic() = 0;
    virtual void SetSoundVolume(float volume) = 0;  // 0 or 1 from the stored switches
    virtual void SetMusicVolume(float volume) = 0;
};

// Headless screen: a fixed phone-shaped size, no drawing.
class NullRenderDevice : public RenderDevice {
public:
    explicit NullRenderDevice(Vec2 size = {720, 1280}) : size(size) {}
    Vec2 ScreenSize() const override { return size; }
    bool PollEvents(Input&) override { return true; }
    void Render(World&) override {}
    bool SaveScreenshot(const std::string&) override { return false; }

private:
    Vec2 size;
};

// Headless speaker: remembers what was played, so a scenario can tell a sound happened.
class NullAudioDevice : public AudioDevice {
public:
    void PlaySound(const std::string& clip) override { Remember("sound:", clip); }
    void PlayMusic(const std::string& track, bool) override { Remember("music:", track); }
    void StopMusic() override { Remember("music:", "stop"); }
    void SetSoundVolume(float volume) override { soundVolume = volume; }
    void SetMusicVolume(float volume) override { musicVolume = volume; }
    // "sound:NAME", "music:NAME" and "music:stop", oldest first (the last few thousand).
    const std::vector<std::string>& History() const {
        spelt.clear();
        spelt.reserve(played.size());
        for (const auto& [kind, name] : played) spelt.push_back(kind + *name);
        return spelt;
    }
    float soundVolume = 1, musicVolume = 1;  // as the switches last set them
    void ClearHistory() { played.clear(); }

private:
    // A game plays thousands of sounds and most headless runs (benchmarks, reports) never
    // read them back, so each name is kept once and the lines are spelt out when asked for.
    void Remember(const char* kind, const std::string& name) {
        if (played.size() > 4096) played.erase(played.begin(), played.begin() + 2048);
        played.emplace_back(kind, &*names.insert(name).first);
    }
    std::vector<std::pair<const char*, const std::string*>> played;
    std::unordered_set<std::string> names;
    mutable std::vector<std::string> spelt;
};

// The window and speaker of a desktop session (SDL). Null when no display can be opened;
// `why` then says what failed. `renderer` is "auto" (the GPU unless GL draws on the CPU),
// "software" or one of SDL's render drivers; an unknown name opens nothing.
std::unique_ptr<RenderDevice> OpenWindow(const std::string& title, std::string& why, const std::string& renderer = "auto");
std::unique_ptr<AudioDevice> OpenSpeaker(std::string& why);

}  // namespace pw
