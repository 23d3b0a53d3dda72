#include "platform/sdl/SdlAudioDevice.h"

#include "platform/Log.h"
#include "platform/sdl/SoundRecipes.h"

namespace pw {

namespace {
// Effects sit a little under full scale and music well under them, so the music stays in
// the background of every move.
constexpr float kSoundLevel = 0.9f;
constexpr float kMusicLevel = 0.55f;
constexpr int kMixChannels = 16;

int MixerVolume(float level) { return static_cast<int>(level * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

SdlAudioDevice::SdlAudioDevice(int sampleRate, int channelCount) : rate(sampleRate), channels(channelCount) {
    Mix_AllocateChannels(kMixChannels);
    for (const auto& [name, recipe] : synth::GameSoundRecipes()) {
        Clip clip;
        clip.pcm = synth::ToPcm16(synth::Render(recipe, rate), channels);
        clip.chunk.reset(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.pcm.data()),
                                           static_cast<Uint32>(clip.pcm.size() * sizeof(int16_t))));
        if (!clip.chunk) {
            Log::Warning("sound \"" + name + "\" could not be made: " + Mix_GetError());
            continue;
        }
        // The vector's buffer does not move when the Clip is moved into the map.
        clips.emplace(name, std::move(clip));
    }
    SetSoundVolume(1);
    SetMusicVolume(1);
}

SdlAudioDevice::~SdlAudioDevice() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Chunks and music must go before the mixer closes.
    tracks.clear();
    clips.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::WarnOnce(const std::string& what, const std::string& name) {
    if (warned.insert(what + name).second) Log::Warning("unknown " + what + " \"" + name + "\"");
}

void SdlAudioDevice::PlaySound(const std::string& clip) {
    auto found = clips.find(clip);
    if (found == clips.end()) {
        WarnOnce("sound", clip);
        return;
    }
    // With every channel busy the newest effect is simply dropped; nothing else to do.
    Mix_PlayChannel(-1, found->second.chunk.get(), 0);
}

SdlAudioDevice::Track* SdlAudioDevice::TrackFor(const std::string& name) {
    if (auto found = tracks.find(name); found != tracks.end()) return found->second.music ? &found->second : nullptr;
    auto recipe = synth::GameMusicRecipe(name);
    Track& track = tracks[name];
    if (!recipe) {
        WarnOnce("music", name);
        return nullptr;
    }
    // Rendered on first use rather than at start-up: a loop is a few megabytes and the
    // menu never needs the level's.
    track.wav = synth::WavFile(synth::ToPcm16(synth::RenderLoop(recipe->recipe, recipe->seconds, rate), channels), rate,
                               channels);
    SDL_RWops* file = SDL_RWFromConstMem(track.wav.data(), static_cast<int>(track.wav.size()));
    track.music.reset(file ? Mix_LoadMUS_RW(file, 1) : nullptr);
    if (!track.music) {
        Log::Warning("music \"" + name + "\" could not be made: " + Mix_GetError());
        return nullptr;
    }
    return &track;
}

void SdlAudioDevice::PlayMusic(const std::string& name, bool loop) {
    Track* track = TrackFor(name);
    if (!track) return;
    if (Mix_PlayMusic(track->music.get(), loop ? -1 : 1) != 0) Log::Warning(std::string("music: ") + Mix_GetError());
    Mix_VolumeMusic(MixerVolume(musicVolume * kMusicLevel));
}

void SdlAudioDevice::StopMusic() { Mix_HaltMusic(); }

void SdlAudioDevice::SetSoundVolume(float volume) { Mix_Volume(-1, MixerVolume(Clamp01(volume) * kSoundLevel)); }

void SdlAudioDevice::SetMusicVolume(float volume) {
    musicVolume = Clamp01(volume);
    Mix_VolumeMusic(MixerVolume(musicVolume * kMusicLevel));
}

std::unique_ptr<AudioDevice> OpenSpeaker(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    // Asking for no format changes means the clips can be made in exactly this format.
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        why = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS) {
        why = "audio device opened in an unexpected format";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlAudioDevice>(rate, channels);
}

}  // namespace pw
