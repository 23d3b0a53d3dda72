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

// A breath of air that opens up (a panel coming in) or closes down (a panel leaving).
Recipe Swish(float lowFrom, float lowTo) {
    Recipe r;
    r.peak = 0.4f;
    r.Add(Noise(0.2f, 0.8f, lowFrom, lowTo, 250, Env(0.08f, 0.06f, 0.8f, 0.12f), 23));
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

// The continue offer: two soft notes falling a semitone, a question rather than a verdict.
Recipe SadQuestion() {
    Recipe r;
    r.peak = 0.45f;
    r.Add(MakeTone(Wave::Soft, NoteHz(67), 0.12f, 0.55f, Env(0.01f, 0.06f, 0.7f, 0.12f)));
    r.Add(MakeTone(Wave::Soft, NoteHz(66), 0.22f, 0.55f, Env(0.01f, 0.08f, 0.7f, 0.3f)), 0.16f);
    return r;
}

// The level lost: a slow three-note fall ending low.
Recipe SadFall() {
    Recipe r;
    r.peak = 0.5f;
    const int notes[] = {67, 63, 60};
    for (int i = 0; i < 3; ++i)
        r.Add(MakeTone(Wave::Soft, NoteHz(notes[i]), 0.16f + 0.1f * i, 0.5f, Env(0.01f, 0.1f, 0.6f, 0.3f)), 0.22f * i);
    return r;
}

// Gems spent: two bright coin pings a fourth apart.
Recipe Cash() {
    Recipe r;
    r.peak = 0.5f;
    r.Add(MakeTone(Wave::Bell, NoteHz(88), 0.03f, 0.5f, Env(0.002f, 0.05f, 0.4f, 0.2f)));
    r.Add(MakeTone(Wave::Bell, NoteHz(93), 0.05f, 0.5f, Env(0.002f, 0.05f, 0.4f, 0.3f)), 0.07f);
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

// A bright zip along the row: a glide two and a half octaves up over a hiss that opens,
// ending on a small bell so the line sounds finished.
Recipe LineClear() {
    Recipe r;
    r.peak = 0.55f;
    r.Add(MakeTone(Wave::Triangle, 380, 0.11f, 0.5f, Env(0.004f, 0.04f, 0.6f, 0.07f), 2200));
    r.Add(Noise(0.14f, 0.45f, 1200, 9000, 700, Env(0.01f, 0.05f, 0.6f, 0.09f), 61));
    r.Add(MakeTone(Wave::Bell, NoteHz(91), 0.03f, 0.35f, Env(0.002f, 0.05f, 0.4f, 0.25f)), 0.1f);
    return r;
}

// A round candy pop: a short thump, a closing burst of grit, and a major third rung on top
// so a 3x3 blast stays friendly even when several go off together.
Recipe AreaBurst() {
    Recipe r;
    r.peak = 0.6f;
    r.Add(MakeTone(Wave::Sine, 150, 0.05f, 0.8f, Env(0.002f, 0.05f, 0.4f, 0.12f), 60));
    r.Add(Noise(0.12f, 0.6f, 5000, 500, 120, Env(0.002f, 0.04f, 0.5f, 0.12f), 67, 3));
    r.Add(MakeTone(Wave::Bell, NoteHz(79), 0.04f, 0.3f, Env(0.003f, 0.06f, 0.4f, 0.3f)), 0.03f);
    r.Add(MakeTone(Wave::Bell, NoteHz(83), 0.04f, 0.25f, Env(0.003f, 0.06f, 0.4f, 0.3f)), 0.06f);
    return r;
}

// The deeper boom that closes a package or a tap boost: rumble and a falling low sine, no
// pitch on top, so it sits under the pop instead of fighting it.
Recipe Boom() {
    Recipe r;
    r.peak = 0.6f;
    r.Add(MakeTone(Wave::Sine, 95, 0.08f, 0.9f, Env(0.003f, 0.08f, 0.5f, 0.18f), 38));
    r.Add(Noise(0.16f, 0.7f, 1600, 160, 50, Env(0.003f, 0.06f, 0.6f, 0.16f), 71, 4));
    return r;
}

// A colour bomb sweeping its colour away: a falling run of bells over a whoosh that closes,
// the reverse of the bomb's own rising sparkle when it appears.
Recipe ColorSweep() {
    Recipe r;
    r.peak = 0.55f;
    const int notes[] = {98, 95, 91, 88, 86, 83, 79};
    for (int i = 0; i < 7; ++i)
        r.Add(MakeTone(Wave::Bell, NoteHz(notes[i]), 0.025f, 0.45f, Env(0.002f, 0.04f, 0.4f, 0.22f)), 0.035f * i);
    r.Add(MakeTone(Wave::Sine, 1300, 0.22f, 0.25f, Env(0.02f, 0.06f, 0.7f, 0.1f), 320));
    r.Add(Noise(0.26f, 0.3f, 7000, 900, 400, Env(0.04f, 0.06f, 0.7f, 0.12f), 73));
    return r;
}

// A small rocket: a rising whistle, a pop, then a few bright crackles scattered after it.
Recipe Firework() {
    Recipe r;
    r.peak = 0.5f;
    r.Add(MakeTone(Wave::Sine, 700, 0.14f, 0.25f, Env(0.03f, 0.05f, 0.8f, 0.03f), 1900));
    r.Add(Noise(0.03f, 0.8f, 6000, 1200, 200, Env(0.001f, 0.02f, 0.4f, 0.06f), 79, 2), 0.16f);
    const float crackleAt[] = {0.22f, 0.26f, 0.31f, 0.33f, 0.39f, 0.46f};
    for (int i = 0; i < 6; ++i)
        r.Add(Noise(0.006f, 0.35f - 0.04f * i, 9000, 6000, 2500, Env(0.001f, 0.004f, 0.4f, 0.02f), 80 + i),
              crackleAt[i]);
    return r;
}

// A boost button lighting up: two notes a fifth apart, the second slid into, like a
// question the board will answer with the next tap.
Recipe BoostArmed() {
    Recipe r;
    r.peak = 0.45f;
    r.Add(MakeTone(Wave::Triangle, NoteHz(79), 0.05f, 0.5f, Env(0.004f, 0.04f, 0.6f, 0.06f)));
    r.Add(MakeTone(Wave::Triangle, NoteHz(84), 0.09f, 0.5f, Env(0.004f, 0.05f, 0.6f, 0.14f), NoteHz(86)), 0.07f);
    return r;
}

// A boost used up: a puff of air and a warm note falling a fourth, settling the question.
Recipe BoostSpent() {
    Recipe r;
    r.peak = 0.45f;
    r.Add(Noise(0.07f, 0.35f, 3000, 800, 300, Env(0.01f, 0.03f, 0.6f, 0.08f), 89));
    r.Add(MakeTone(Wave::Soft, NoteHz(84), 0.06f, 0.55f, Env(0.004f, 0.05f, 0.6f, 0.08f)), 0.02f);
    r.Add(MakeTone(Wave::Soft, NoteHz(79), 0.1f, 0.55f, Env(0.004f, 0.06f, 0.6f, 0.2f)), 0.1f);
    return r;
}

// The clock's last half minute: a quick tick-tock, twice, then a short high warning beep.
Recipe TimeOut() {
    Recipe r;
    r.peak = 0.5f;
    for (int i = 0; i < 4; ++i) {
        const float hz = i % 2 == 0 ? 1500.0f : 1100.0f;
        r.Add(MakeTone(Wave::Sine, hz, 0.01f, 0.5f, Env(0.001f, 0.02f, 0.3f, 0.04f), hz * 0.8f), 0.18f * i);
        r.Add(Noise(0.008f, 0.3f, 4000, 2500, 1200, Env(0.001f, 0.006f, 0.3f, 0.015f), 131 + static_cast<uint32_t>(i)),
              0.18f * i);
    }
    r.Add(MakeTone(Wave::Soft, NoteHz(93), 0.12f, 0.45f, Env(0.005f, 0.04f, 0.7f, 0.12f)), 0.76f);
    return r;
}

// The cheers of the praise words: each a brighter, longer rising phrase than the one before,
// so the rarer words of a long cascade sound like more.
Recipe Cheer(const std::vector<int>& notes, float step, Wave wave, bool sparkle) {
    Recipe r;
    r.peak = 0.55f;
    for (size_t i = 0; i < notes.size(); ++i) {
        const bool last = i + 1 == notes.size();
        r.Add(MakeTone(wave, NoteHz(notes[i]), last ? 0.18f : 0.06f, 0.5f, Env(0.004f, 0.05f, 0.6f, last ? 0.3f : 0.1f)),
              step * static_cast<float>(i));
    }
    if (sparkle) r.Add(Noise(0.3f, 0.12f, 4000, 10000, 3500, Env(0.05f, 0.1f, 0.7f, 0.15f), 151), step);
    return r;
}

// A goal ticked off: a bright third struck together, then its octave, the way a check
// mark lands.
Recipe TargetDone() {
    Recipe r;
    r.peak = 0.55f;
    for (int n : {81, 85})
        r.Add(MakeTone(Wave::Triangle, NoteHz(n), 0.06f, 0.4f, Env(0.003f, 0.05f, 0.5f, 0.12f)));
    r.Add(MakeTone(Wave::Bell, NoteHz(93), 0.05f, 0.5f, Env(0.003f, 0.08f, 0.5f, 0.4f)), 0.09f);
    r.Add(MakeTone(Wave::Sine, NoteHz(97), 0.03f, 0.15f, Env(0.003f, 0.04f, 0.3f, 0.3f)), 0.11f);
    return r;
}

// The board multiplier going up: a quick whoop up an octave that lands on a coin-like pair
// of bells.
Recipe ComboRise() {
    Recipe r;
    r.peak = 0.5f;
    r.Add(MakeTone(Wave::Soft, NoteHz(67), 0.1f, 0.45f, Env(0.01f, 0.04f, 0.7f, 0.05f), NoteHz(79)));
    r.Add(MakeTone(Wave::Bell, NoteHz(88), 0.04f, 0.45f, Env(0.002f, 0.05f, 0.5f, 0.25f)), 0.12f);
    r.Add(MakeTone(Wave::Bell, NoteHz(95), 0.04f, 0.45f, Env(0.002f, 0.05f, 0.5f, 0.35f)), 0.18f);
    return r;
}

// The bomb boost set down: a lit fuse fizzing for a moment; the boom follows when it goes off.
Recipe FuseLit() {
    Recipe r;
    r.peak = 0.4f;
    r.Add(MakeTone(Wave::Sine, 2400, 0.004f, 0.4f, Env(0.001f, 0.01f, 0.3f, 0.02f), 1800));
    r.Add(Noise(0.3f, 0.6f, 9000, 5000, 2500, Env(0.02f, 0.08f, 0.6f, 0.12f), 97));
    return r;
}

// The colour-change boost: a chorused note wobbling up through a fifth with a glint on top,
// as the pieces around the tap take new colours.
Recipe ColorChange() {
    Recipe r;
    r.peak = 0.45f;
    Tone swirl = MakeTone(Wave::Soft, NoteHz(72), 0.2f, 0.5f, Env(0.01f, 0.06f, 0.7f, 0.15f), NoteHz(79));
    swirl.detuneCents = 25;
    r.Add(swirl);
    r.Add(MakeTone(Wave::Bell, NoteHz(91), 0.03f, 0.3f, Env(0.002f, 0.05f, 0.4f, 0.25f)), 0.08f);
    r.Add(MakeTone(Wave::Bell, NoteHz(96), 0.03f, 0.3f, Env(0.002f, 0.05f, 0.4f, 0.25f)), 0.16f);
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
        {"swish1", Swish(500, 5000)},
        {"swish2", Swish(4500, 400)},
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
        {"gameOver1", SadQuestion()},
        {"gameOver2", SadFall()},
        {"cash", Cash()},
        {"star1", Star(76)},
        {"star2", Star(79)},
        {"star3", Star(84)},
        {"appear", Appear()},
        {"strippedExplosion", LineClear()},
        {"destroyPackage", AreaBurst()},
        {"explosion", Boom()},
        {"colorBombExpl", ColorSweep()},
        {"firework", Firework()},
        {"boostArmed", BoostArmed()},
        {"boostSpent", BoostSpent()},
        {"targetDone", TargetDone()},
        {"timeOut", TimeOut()},
        {"voice1", Cheer({79, 84}, 0.11f, Wave::Soft, false)},
        {"voice2", Cheer({76, 79, 84}, 0.09f, Wave::Bell, false)},
        {"voice3", Cheer({72, 76, 79, 88}, 0.08f, Wave::Soft, true)},
        {"voice4", Cheer({72, 76, 79, 84, 91}, 0.07f, Wave::Bell, true)},
        {"combo", ComboRise()},
        {"bomb", FuseLit()},
        {"colorChange", ColorChange()},
    };
    return recipes;
}

std::optional<MusicRecipe> GameMusicRecipe(std::string_view track) {
    if (track == "music0") return MenuMusic();
    if (track == "music1") return LevelMusic();
    return std::nullopt;
}

}  // namespace pw::synth
