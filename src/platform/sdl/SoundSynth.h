#pragma once
// The building blocks of the game's sounds: enveloped tones, filtered noise bursts and their
// mix into one mono buffer. Pure functions of a recipe and a sample rate, so the sounds are
// the same on every machine and can be checked without a sound card.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pw::synth {

using Buffer = std::vector<float>;  // mono samples in -1..1

// Attack, decay and release in seconds; sustain is a level 0..1 held until the release.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.6f;
    float release = 0.1f;
};

enum class Wave {
    Sine,
    Triangle,
    Soft,  // a sine with a little second and third harmonic: warmer, never buzzy
    Bell,  // inharmonic partials whose upper ones fade first
};

struct Tone {
    float startHz = 440;
    float endHz = 0;       // 0: no glide
    float seconds = 0.1f;  // held time before the release starts
    float amplitude = 0.5f;
    Wave wave = Wave::Sine;
    Envelope envelope;
    float detuneCents = 0;  // a second voice this far off the first, for a chorus-like pad
};

struct NoiseBurst {
    float seconds = 0.1f;
    float amplitude = 0.5f;
    // One-pole low-pass cut-off swept from start to end over the burst; a high-pass removes
    // rumble below `highPassHz`.
    float lowPassStartHz = 4000;
    float lowPassEndHz = 4000;
    float highPassHz = 0;
    int hold = 1;  // each random value kept this many samples: higher is grittier
    Envelope envelope;
    uint32_t seed = 1;
};

// A sound is a list of layers, each starting `at` seconds into it.
struct Layer {
    enum class Kind { Tone, Noise } kind = Kind::Tone;
    Tone tone;
    NoiseBurst noise;
    float at = 0;
};

struct Recipe {
    std::vector<Layer> layers;
    float peak = 0.8f;  // the loudest sample after the mix
    Recipe& Add(const Tone& t, float at = 0);
    Recipe& Add(const NoiseBurst& n, float at = 0);
};

// Gain of the envelope `seconds` into a note held for `held` seconds; 0 after the release.
float EnvelopeAt(const Envelope& e, float held, float seconds);

Buffer RenderTone(const Tone& tone, int sampleRate);
Buffer RenderNoise(const NoiseBurst& noise, int sampleRate);
// Adds `layer` into `into` from `offset` samples on; the buffer grows to fit, or with `wrap`
// the tail folds round to the start so a loop has no seam.
void MixInto(Buffer& into, const Buffer& layer, size_t offset, bool wrap = false);
// Scales the buffer so its loudest sample is `peak` (a silent buffer stays silent).
void Normalize(Buffer& samples, float peak);

// The whole recipe, as long as its longest layer.
Buffer Render(const Recipe& recipe, int sampleRate);
// The recipe as a loop of exactly `seconds`.
Buffer RenderLoop(const Recipe& recipe, float seconds, int sampleRate);

// 16-bit signed samples, the mono source repeated on each of `channels`.
std::vector<int16_t> ToPcm16(const Buffer& samples, int channels);
// A complete RIFF/WAVE file of 16-bit PCM, for players that read files.
std::vector<uint8_t> WavFile(const std::vector<int16_t>& pcm, int sampleRate, int channels);

}  // namespace pw::synth
