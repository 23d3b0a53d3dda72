#include "platform/sdl/SoundRecipes.h"

#include <cmath>

namespace pw::synth {

namespace {

Envelope Env(float attack, float decay, float sustain, float release) { return {attack, decay, sustain, release}; }

Tone MakeTone(Wave wave, float hz, float seconds, float amplitude, Envelope env, float endHz = 0) {
    Tone t;
    t.wave = wave;
    t.startHz = hz;
    t.endHz = endHz;
    t.seconds = seconds;
    t.amplitude = amplitude;
    t.envelope = env;
    return t;
}

NoiseBurst Noise(float seconds, float amplitude, float lowFrom, float lowTo, float highPass, Envelope env, uint32_t seed,
                 int hold = 1) {
    NoiseBurst n;
    n.seconds = seconds;
    n.amplitude = amplitude;
    n.lowPassStartHz = lowFrom;
    n.lowPassEndHz = lowTo;
    n.highPassHz = highPass;
    n.envelope = env;
    n.seed = seed;
    n.hold = hold;
    return n;
}

Recipe Click() {
    Recipe r;
    r.peak = 0.45f;
    r.Add(MakeTone(Wave::Sine, 1800, 0.004f, 0.6f, Env(0.001f, 0.01f, 0.2f, 0.03f), 1200));
    r.Add(Noise(0.006f, 0.25f, 6000, 3000, 1500, Env(0.001f, 0.004f, 0.3f, 0.01f), 11));
    return r;
}

Recipe Swish() {
    Recipe r;
    r.peak = 0.4f;
    r.Add(Noise(0.2f, 0.8f, 500, 5000, 250, Env(0.08f, 0.06f, 0.8f, 0.12f), 23));
    return r;
}

// A soft thud: a low sine falling an octave under a muffled knock. Each drop is a little
// different so a cascade does not sound like one sample repeated.
Recipe Drop(float hz, uint32_t seed) {
    Recipe r;
    r.peak = 0.6f;
    r.Add(MakeTone(Wave::Sine, hz, 0.03f, 0.8f, Env(0.003f, 0.06f, 0.3f, 0.12f), hz / 2));
    r.Add(Noise(0.015f, 0.3f, 500, 250, 0, Env(0.002f, 0.01f, 0.4f, 0.03f), seed));
    return r;
}

Recipe Destroy(int midi) {
    Recipe r;
    r.peak = 0.55f;
    r.Add(MakeTone(Wave::Sine, 500, 0.012f, 0.4f, Env(0.002f, 0.01f, 0.5f, 0.03f), 1100));
    r.Add(MakeTone(Wave::Bell, NoteHz(midi), 0.05f, 0.7f, Env(0.003f, 0.08f, 0.5f, 0.35f)), 0.01f);
    return r;
}

Recipe WrongMatch() {
    Recipe r;
    r.peak = 0.45f;
    r.Add(MakeTone(Wave::Soft, NoteHz(69), 0.1f, 0.6f, Env(0.01f, 0.05f, 0.7f, 0.1f), NoteHz(68)));
    r.Add(MakeTone(Wave::Soft, NoteHz(65), 0.14f, 0.6f, Env(0.01f, 0.05f, 0.7f, 0.15f), NoteHz(64)), 0.15f);
    return r;
}

// A gentle falling three-note phrase: the board is about to be dealt again.
Recipe NoMatch() {
    Recipe r;
    r.peak = 0.4f;
    r.Add(MakeTone(Wave::Soft, NoteHz(72), 0.12f, 0.6f, Env(0.01f, 0.05f, 0.7f, 0.1f)));
    r.Add(MakeTone(Wave::Soft, NoteHz(67), 0.12f, 0.6f, Env(0.01f, 0.05f, 0.7f, 0.1f)), 0.14f);
    r.Add(MakeTone(Wave::Soft, NoteHz(64), 0.2f, 0.6f, Env(0.01f, 0.08f, 0.6f, 0.2f)), 0.28f);
    return r;
}

Recipe BlockDestroy() {
    Recipe r;
    r.peak = 0.6f;
    r.Add(Noise(0.1f, 0.9f, 3500, 700, 150, Env(0.002f, 0.04f, 0.6f, 0.1f), 37, 5));
    r.Add(MakeTone(Wave::Sine, 110, 0.03f, 0.5f, Env(0.002f, 0.05f, 0.3f, 0.08f), 55));
    return r;
}

Recipe RisingSparkle() {
    Recipe r;
    r.peak = 0.5f;
    const int notes[] = {84, 86, 88, 91, 93, 96};  // a pentatonic run upward
    for (int i = 0; i < 6; ++i)
        r.Add(MakeTone(Wave::Bell, NoteHz(notes[i]), 0.03f, 0.5f, Env(0.002f, 0.05f, 0.4f, 0.25f)), 0.045f * i);
    r.Add(Noise(0.25f, 0.15f, 3000, 9000, 3000, Env(0.05f, 0.05f, 0.8f, 0.1f), 41));
    return r;
}

Recipe RisingChord() {
    Recipe r;
    r.peak = 0.5f;
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        const float hz = NoteHz(notes[i]);
        r.Add(MakeTone(Wave::Soft, hz * 0.97f, 0.25f - 0.05f * i, 0.4f, Env(0.01f, 0.1f, 0.6f, 0.25f), hz), 0.05f * i);
    }
    return r;
}

Recipe Fanfare() {
    Recipe r;
    r.peak = 0.6f;
    const int lead[] = {67, 72, 76, 79};
    for (int i = 0; i < 4; ++i)
        r.Add(MakeTone(Wave::Triangle, NoteHz(lead[i]), 0.08f, 0.5f, Env(0.005f, 0.05f, 0.7f, 0.08f)), 0.12f * i);
    for (int n : {72, 76, 79, 84})
        r.Add(MakeTone(Wave::Soft, NoteHz(n), 0.45f, 0.35f, Env(0.01f, 0.15f, 0.6f, 0.4f)), 0.5f);
    return r;
}

Recipe Arpeggio() {
    Recipe r;
    r.peak = 0.6f;
    const int notes[] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i)
        r.Add(MakeTone(Wave::Bell, NoteHz(notes[i]), 0.06f, 0.5f, Env(0.003f, 0.06f, 0.5f, 0.35f)), 0.08f * i);
    for (int n : {72, 79, 84})
        r.Add(MakeTone(Wave::Soft, NoteHz(n), 0.3f, 0.3f, Env(0.02f, 0.1f, 0.6f, 0.5f)), 0.4f);
    return r;
}

Recipe Star(int midi) {
    Recipe r;
    r.peak = 0.55f;
    const float hz = NoteHz(midi);
    r.Add(MakeTone(Wave::Bell, hz * 0.94f, 0.08f, 0.7f, Env(0.003f, 0.1f, 0.5f, 0.5f), hz));
    r.Add(MakeTone(Wave::Sine, hz * 2, 0.04f, 0.15f, Env(0.003f, 0.05f, 0.3f, 0.3f)), 0.02f);
    return r;
}

Recipe Appear() {
    Recipe r;
    r.peak = 0.35f;
    r.Add(MakeTone(Wave::Sine, 420, 0.02f, 0.7f, Env(0.002f, 0.02f, 0.4f, 0.05f), 900));
    return r;
}

// One chord of a loop: a detuned pad on the chord tones, the root an octave down, and an
// arpeggio over the top in eighth notes.
void Bar(Recipe& r, float at, float beat, const std::vector<int>& chord, Wave arpWave, float arpGain, bool shaker,
         uint32_t seed) {
    const float bar = 4 * beat;
    for (int n : chord) {
        Tone pad = MakeTone(Wave::Triangle, NoteHz(n), bar - 0.3f, 0.16f, Env(0.5f, 0.6f, 0.75f, 0.9f));
        pad.detuneCents = 7;
        r.Add(pad, at);
    }
    r.Add(MakeTone(Wave::Sine, NoteHz(chord[0] - 12), bar - 0.4f, 0.28f, Env(0.05f, 0.5f, 0.6f, 0.5f)), at);
    const size_t pattern[] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int i = 0; i < 8; ++i) {
        const int n = chord[pattern[i] % chord.size()] + 12;
        r.Add(MakeTone(arpWave, NoteHz(n), 0.05f, arpGain, Env(0.004f, 0.08f, 0.4f, 0.35f)), at + beat * 0.5f * i);
    }
    if (shaker)
        for (int i = 0; i < 4; ++i)
            r.Add(Noise(0.02f, 0.04f, 9000, 7000, 5000, Env(0.003f, 0.01f, 0.5f, 0.04f), seed + i), at + beat * (i + 0.5f));
}

MusicRecipe MenuMusic() {
    MusicRecipe m;
    m.recipe.peak = 0.32f;
    const float beat = 60.0f / 90;
    const std::vector<std::vector<int>> chords{{48, 52, 55, 59}, {45, 48, 52, 55}, {41, 45, 48, 52}, {43, 47, 50, 52}};
    for (size_t i = 0; i < chords.size(); ++i)
        Bar(m.recipe, 4 * beat * i, beat, chords[i], Wave::Bell, 0.1f, false, 0);
    m.seconds = 4 * beat * chords.size();
    return m;
}

MusicRecipe LevelMusic() {
    MusicRecipe m;
    m.recipe.peak = 0.32f;
    const float beat = 60.0f / 120;
    const std::vector<std::vector<int>> chords{{41, 45, 48, 52}, {43, 47, 50, 55}, {40, 43, 47, 50}, {45, 48, 52, 55},
                                               {41, 45, 48, 52}, {43, 47, 50, 53}, {48, 52, 55, 59}, {48, 52, 55, 60}};
    for (size_t i = 0; i < chords.size(); ++i)
        Bar(m.recipe, 4 * beat * i, beat, chords[i], Wave::Triangle, 0.12f, true, static_cast<uint32_t>(100 + 10 * i));
    m.seconds = 4 * beat * chords.size();
    return m;
}

}  // namespace

float NoteHz(int midiNote) { return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f); }

const std::vector<NamedRecipe>& GameSoundRecipes() {
    static const std::vector<NamedRecipe> recipes{
        {"click", Click()},
        {"swish", Swish()},
        {"drop1", Drop(150, 51)},
        {"drop2", Drop(130, 52)},
        {"drop3", Drop(170, 53)},
        {"destroy1", Destroy(84)},
        {"destroy2", Destroy(88)},
        {"destroy3", Destroy(91)},
        {"wrongMatch", WrongMatch()},
        {"noMatch", NoMatch()},
        {"block_destroy", BlockDestroy()},
        {"appearStipedColorBomb", RisingSparkle()},
        {"appearPackage", RisingChord()},
        {"complete1", Fanfare()},
        {"complete2", Arpeggio()},
        {"star1", Star(76)},
        {"star2", Star(79)},
        {"star3", Star(84)},
        {"appear", Appear()},
    };
    return recipes;
}

std::optional<MusicRecipe> GameMusicRecipe(std::string_view track) {
    if (track == "music0") return MenuMusic();
    if (track == "music1") return LevelMusic();
    return std::nullopt;
}

}  // namespace pw::synth
