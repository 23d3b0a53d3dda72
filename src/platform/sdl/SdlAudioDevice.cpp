#include "platform/sdl/SdlAudioDevice.h"

#include <algorithm>

#ifdef __linux__
#include <dlfcn.h>
#endif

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

#ifdef __linux__
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library prints its own complaints on stderr while SDL looks for a sound card,
// eight lines on a machine without one; the game says it once, in its log. SDL opens the
// same library, so the handler set here is the one it meets.
void SilenceAlsa() {
    static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(Quiet);
}
#else
void SilenceAlsa() {}
#endif

// Runs `work` on a thread of its own at the lowest priority and waits for it. Sounds are
// made while the first frames are drawn, and on a busy or single-core machine the frames
// come first. The speaker's own thread keeps its priority: it holds the lock the game's
// calls take, and a holder the scheduler keeps waiting would keep the game waiting too.
void AtLowPriority(std::function<void()> work) {
    SDL_Thread* maker = SDL_CreateThread(
        [](void* job) {
            SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
            (*static_cast<std::function<void()>*>(job))();
            return 0;
        },
        "sound maker", &work);
    if (!maker) work();
    else SDL_WaitThread(maker, nullptr);
}
}  // namespace

SdlAudioDevice::SdlAudioDevice(std::function<void()> before) : beforeOpening(std::move(before)) {
    worker = SDL_CreateThread(
        [](void* self) {
            static_cast<SdlAudioDevice*>(self)->Run();
            return 0;
        },
        "speaker", this);
    if (!worker) {
        state = State::Failed;
        Log::Warning(std::string("no sound, the game plays in silence: no thread for the speaker: ") + SDL_GetError());
    }
}

SdlAudioDevice::~SdlAudioDevice() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    quitting = true;
    changed.notify_all();
    if (worker) SDL_WaitThread(worker, nullptr);
    if (state != State::Open) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Chunks and music must go before the mixer closes.
    tracks.clear();
    clips.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::OpenMixer(std::string& why) {
    SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    // Asking for no format changes means the clips can be made in exactly this format.
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        why = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS) {
        why = "audio device opened in an unexpected format";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kMixChannels);
    return true;
}

void SdlAudioDevice::Run() {
    if (beforeOpening) beforeOpening();
    std::string why;
    // Opening, and SDL's shutdown after a failed open, take their time here rather than
    // in front of the first frame.
    const bool open = OpenMixer(why);
    // Said before the state is published, so whoever waits for the speaker to be ready finds
    // the reason already in the log.
    if (!open) Log::Warning("no sound, the game plays in silence: " + why);
    {
        std::lock_guard lock(mutex);
        state = open ? State::Open : State::Failed;
        if (open) {
            Mix_Volume(-1, MixerVolume(soundVolume * kSoundLevel));
            Mix_VolumeMusic(MixerVolume(musicVolume * kMusicLevel));
        }
    }
    changed.notify_all();
    if (!open) return;
    std::vector<std::pair<std::string, Clip>> made;
    AtLowPriority([this, &made] {
        for (const auto& [name, recipe] : synth::GameSoundRecipes()) {
            if (quitting) return;
            made.emplace_back(name, Clip{synth::ToPcm16(synth::Render(recipe, rate), channels), nullptr});
        }
    });
    if (quitting) return;
    for (auto& [name, clip] : made) {
        clip.chunk.reset(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.pcm.data()),
                                           static_cast<Uint32>(clip.pcm.size() * sizeof(int16_t))));
        if (!clip.chunk) Log::Warning("sound \"" + name + "\" could not be made: " + Mix_GetError());
    }
    std::unique_lock lock(mutex);
    // The vectors' buffers do not move when the Clips are moved into the map.
    for (auto& [name, clip] : made)
        if (clip.chunk) clips.emplace(name, std::move(clip));
    soundsMade = true;
    changed.notify_all();
    while (true) {
        changed.wait(lock, [this] { return stopping || !trackQueue.empty(); });
        if (stopping) return;
        const std::string name = trackQueue.front();
        trackQueue.pop_front();
        makingTrack = name;
        lock.unlock();
        MakeTrack(name);
        lock.lock();
        makingTrack.clear();
        if (wantedTrack == name) StartWantedMusic();
        changed.notify_all();
    }
}

void SdlAudioDevice::MakeTrack(const std::string& name) {
    // Rendered when first asked for rather than with the effects: a loop is a few megabytes
    // and the menu never needs the level's.
    auto recipe = synth::GameMusicRecipe(name);
    Track made;
    AtLowPriority([&] {
        made.wav = synth::WavFile(synth::ToPcm16(synth::RenderLoop(recipe->recipe, recipe->seconds, rate), channels),
                                  rate, channels);
    });
    SDL_RWops* file = SDL_RWFromConstMem(made.wav.data(), static_cast<int>(made.wav.size()));
    made.music.reset(file ? Mix_LoadMUS_RW(file, 1) : nullptr);
    if (!made.music) Log::Warning("music \"" + name + "\" could not be made: " + Mix_GetError());
    made.made = true;
    std::lock_guard lock(mutex);
    tracks[name] = std::move(made);
}

void SdlAudioDevice::StartWantedMusic() {
    auto found = tracks.find(wantedTrack);
    if (state != State::Open || found == tracks.end() || !found->second.made || !found->second.music) return;
    if (Mix_PlayMusic(found->second.music.get(), wantedLoop ? -1 : 1) != 0) Log::Warning(std::string("music: ") + Mix_GetError());
    Mix_VolumeMusic(MixerVolume(musicVolume * kMusicLevel));
}

void SdlAudioDevice::WaitUntilReady() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] {
        return state == State::Failed || (state == State::Open && soundsMade && trackQueue.empty() && makingTrack.empty());
    });
}

bool SdlAudioDevice::IsOpen() {
    std::lock_guard lock(mutex);
    return state == State::Open;
}

void SdlAudioDevice::WarnOnce(const std::string& what, const std::string& name) {
    if (warned.insert(what + name).second) Log::Warning("unknown " + what + " \"" + name + "\"");
}

void SdlAudioDevice::PlaySound(const std::string& clip) {
    std::lock_guard lock(mutex);
    if (state != State::Open) return;
    auto found = clips.find(clip);
    if (found == clips.end()) {
        // Not made yet is no fault: the start of the game goes on without its first clicks.
        if (soundsMade) WarnOnce("sound", clip);
        return;
    }
    // With every channel busy the newest effect is simply dropped; nothing else to do.
    Mix_PlayChannel(-1, found->second.chunk.get(), 0);
}

void SdlAudioDevice::PlayMusic(const std::string& name, bool loop) {
    std::lock_guard lock(mutex);
    if (!synth::GameMusicRecipe(name)) {
        WarnOnce("music", name);
        return;
    }
    wantedTrack = name;
    wantedLoop = loop;
    if (state == State::Failed) return;
    if (tracks.count(name)) {
        StartWantedMusic();
        return;
    }
    // Asked for and not made: the thread makes it next and starts it if it is still wanted.
    const bool queued =
        makingTrack == name || std::find(trackQueue.begin(), trackQueue.end(), name) != trackQueue.end();
    if (!queued) trackQueue.push_back(name);
    changed.notify_all();
}

void SdlAudioDevice::StopMusic() {
    std::lock_guard lock(mutex);
    wantedTrack.clear();
    if (state == State::Open) Mix_HaltMusic();
}

void SdlAudioDevice::SetSoundVolume(float volume) {
    std::lock_guard lock(mutex);
    soundVolume = Clamp01(volume);
    if (state == State::Open) Mix_Volume(-1, MixerVolume(soundVolume * kSoundLevel));
}

void SdlAudioDevice::SetMusicVolume(float volume) {
    std::lock_guard lock(mutex);
    musicVolume = Clamp01(volume);
    if (state == State::Open) Mix_VolumeMusic(MixerVolume(musicVolume * kMusicLevel));
}

std::unique_ptr<AudioDevice> OpenSpeaker(std::string&) { return std::make_unique<SdlAudioDevice>(); }

}  // namespace pw
