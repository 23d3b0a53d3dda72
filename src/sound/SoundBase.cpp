/*
 * Passes clips and tracks to the engine's audio; each player sets its channel's volume from its
 * stored switch when built.
 */
#include "sound/SoundBase.h"

#include "platform/Engine.h"

SoundBase* SoundBase::Instance = nullptr;
MusicBase* MusicBase::Instance = nullptr;

SoundBase::SoundBase(pw::Engine& e) : engine(e) {
    instance.Claim(this);
    ApplySwitch();
}

void SoundBase::PlayOneShot(const std::string& clip) { engine.audio().PlaySound(clip); }

// A switch never stored reads as 1, so sound starts at full volume.
void SoundBase::ApplySwitch() { engine.audio().SetSoundVolume(engine.settings().GetInt("Sound", 1) == 0 ? 0.0f : 1.0f); }

MusicBase::MusicBase(pw::Engine& e) : engine(e) {
    instance.Claim(this);
    ApplySwitch();
}

void MusicBase::Play(size_t track, bool loop) {
    // Track 2 of two is out of range: no audio call is made.
    if (track < music.size()) engine.audio().PlayMusic(music[track], loop);
}

void MusicBase::Stop() { engine.audio().StopMusic(); }

void MusicBase::ApplySwitch() { engine.audio().SetMusicVolume(engine.settings().GetInt("Music", 1) == 0 ? 0.0f : 1.0f); }
