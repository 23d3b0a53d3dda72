/*
 * Turns a list of timed layers into finished samples and packs them for a player. Add builds the
 * list; Render and RenderLoop then synthesise each layer with RenderTone or RenderNoise, sum it
 * into one buffer with MixInto and scale the total to the recipe's peak with Normalize. Render
 * lets the buffer grow, while RenderLoop fixes its length first and folds tails back to the start.
 * ToPcm16 turns the result into interleaved integers, which WavFile puts behind a header.
 */
#include "platform/sdl/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pw::synth {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// Rounds up so a fraction of a sample is kept: 0.25 s at 22050 Hz is 5512.5, giving 5513. Negative
// times count as zero.
size_t SamplesFor(float seconds, int sampleRate) {
    return static_cast<size_t>(std::ceil(std::max(0.0f, seconds) * static_cast<float>(sampleRate)));
}

// Partial ratios of a small struck bar; the upper ones die away faster, as in a real bell.
constexpr std::array<float, 3> kBellRatio{1.0f, 2.756f, 5.404f};
constexpr std::array<float, 3> kBellGain{1.0f, 0.45f, 0.2f};
// Decay rates per second for exp(-fade * t): after 0.1 s the partials keep about 82%, 50% and 25%
// of their gain.
constexpr std::array<float, 3> kBellFade{2.0f, 7.0f, 14.0f};

// One oscillator voice; phases are kept per partial so a glide never jumps.
struct Voice {
    std::array<float, 3> phase{};

    float Next(Wave wave, float hz, float t, int sampleRate) {
        const float step = hz / static_cast<float>(sampleRate);
        float out = 0;
        switch (wave) {
        case Wave::Sine: out = std::sin(kTwoPi * phase[0]); break;
        case Wave::Triangle: out = 4 * std::abs(phase[0] - 0.5f) - 1; break;
        case Wave::Soft:
            // The divisor is the sum of the three gains, 1 + 0.3 + 0.12, so the wave stays within
            // -1..1; Bell's 1.65 is found the same way.
            out = (std::sin(kTwoPi * phase[0]) + 0.3f * std::sin(2 * kTwoPi * phase[0]) +
                   0.12f * std::sin(3 * kTwoPi * phase[0])) /
                  1.42f;
            break;
        case Wave::Bell:
            for (size_t i = 0; i < kBellRatio.size(); ++i)
                out += kBellGain[i] * std::exp(-kBellFade[i] * t) * std::sin(kTwoPi * phase[i]);
            out /= 1.65f;
            break;
        }
        // Phases count cycles, not radians. Dropping whole cycles keeps them small, so precision
        // holds on long notes, and leaves each sine unchanged.
        for (size_t i = 0; i < phase.size(); ++i) {
            phase[i] += step * kBellRatio[i];
            phase[i] -= std::floor(phase[i]);
        }
        return out;
    }
};

// A small fixed generator: the same burst on every run and every platform.
struct XorShift {
    uint32_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Smoothing factor for y += k * (x - y). The cap keeps the cut-off under half the sample rate: at
// 22050 Hz a 10000 Hz request is taken as 9922.5.
float OnePole(float cutoffHz, int sampleRate) {
    const float nyquistSafe = std::min(cutoffHz, 0.45f * static_cast<float>(sampleRate));
    return 1 - std::exp(-kTwoPi * nyquistSafe / static_cast<float>(sampleRate));
}

}  // namespace

Recipe& Recipe::Add(const Tone& t, float at) {
    Layer p;
    p.kind = Layer::Kind::Tone;
    p.tone = t;
    p.at = at;
    layers.push_back(p);
    return *this;
}

Recipe& Recipe::Add(const NoiseBurst& n, float at) {
    Layer p;
    p.kind = Layer::Kind::Noise;
    p.noise = n;
    p.at = at;
    layers.push_back(p);
    return *this;
}

// The release starts from whatever level the note had reached, not from sustain, so a short note
// has no jump. With attack 0.001, decay 0.01, sustain 0.2 and held 0.004, the level at release is
// 1 - 0.8 * 0.3 = 0.76, and halfway through the release it is 0.76 * 0.25 = 0.19. The comparisons
// come before the divisions, so a zero attack, decay or release never divides by zero.
float EnvelopeAt(const Envelope& e, float held, float seconds) {
    auto attackDecay = [&e](float t) {
        if (t < e.attack) return t / e.attack;
        const float d = t - e.attack;
        if (d < e.decay) return 1 + (e.sustain - 1) * (d / e.decay);
        return e.sustain;
    };
    if (seconds < 0) return 0;
    if (seconds < held) return attackDecay(seconds);
    const float r = seconds - held;
    if (r >= e.release) return 0;
    // A curved release sounds like a natural fade; a straight one ends abruptly.
    const float left = 1 - r / e.release;
    return attackDecay(held) * left * left;
}

Buffer RenderTone(const Tone& tone, int sampleRate) {
    const float total = tone.seconds + tone.envelope.release;
    Buffer out(SamplesFor(total, sampleRate));
    // Without an end pitch the ratio below is 1 and the pitch holds. The glide spans the release
    // too, so the target is reached only as the tone dies out.
    const float endHz = tone.endHz > 0 ? tone.endHz : tone.startHz;
    const float detune = std::pow(2.0f, tone.detuneCents / 1200.0f);
    Voice a, b;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
        // An exponential glide moves evenly in pitch, as the ear hears it.
        const float hz = tone.startHz * std::pow(endHz / tone.startHz, std::min(1.0f, t / total));
        float v = a.Next(tone.wave, hz, t, sampleRate);
        if (tone.detuneCents != 0) v = 0.5f * (v + b.Next(tone.wave, hz * detune, t, sampleRate));
        out[i] = v * tone.amplitude * EnvelopeAt(tone.envelope, tone.seconds, t);
    }
    if (!out.empty()) out.back() = 0;
    return out;
}

Buffer RenderNoise(const NoiseBurst& noise, int sampleRate) {
    const float total = noise.seconds + noise.envelope.release;
    Buffer out(SamplesFor(total, sampleRate));
    // Xorshift never leaves a zero state, which would turn every value into -1, so seed 0 is
    // replaced by 1.
    XorShift rng{noise.seed ? noise.seed : 1u};
    const int hold = std::max(1, noise.hold);
    const float highPass = noise.highPassHz > 0 ? OnePole(noise.highPassHz, sampleRate) : 0;
    float held = 0, low = 0, rumble = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (i % static_cast<size_t>(hold) == 0) held = rng.Next();
        const float progress = out.size() > 1 ? static_cast<float>(i) / static_cast<float>(out.size() - 1) : 0;
        const float cutoff = noise.lowPassStartHz * std::pow(noise.lowPassEndHz / noise.lowPassStartHz, progress);
        low += OnePole(cutoff, sampleRate) * (held - low);
        // Low-passing the already filtered signal isolates its slow part; subtracting that part is
        // the high-pass.
        rumble += highPass * (low - rumble);
        out[i] = low - (noise.highPassHz > 0 ? rumble : 0);
    }
    // Filtering changes loudness a lot; bring the raw burst to full scale so `amplitude`
    // means the same for every filter setting.
    Normalize(out, 1.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
        out[i] *= noise.amplitude * EnvelopeAt(noise.envelope, noise.seconds, t);
    }
    if (!out.empty()) out.back() = 0;
    return out;
}

// Layers add up without clipping, so the sum can pass 1 until Normalize. With wrap, a 4-sample
// layer at offset 6 in an 8-sample loop lands on 6, 7, 0 and 1.
void MixInto(Buffer& into, const Buffer& layer, size_t offset, bool wrap) {
    if (wrap) {
        if (into.empty()) return;
        for (size_t i = 0; i < layer.size(); ++i) into[(offset + i) % into.size()] += layer[i];
        return;
    }
    if (into.size() < offset + layer.size()) into.resize(offset + layer.size(), 0.0f);
    for (size_t i = 0; i < layer.size(); ++i) into[offset + i] += layer[i];
}

void Normalize(Buffer& samples, float peak) {
    float loudest = 0;
    for (float s : samples) loudest = std::max(loudest, std::abs(s));
    if (loudest <= 1e-9f) return;
    const float k = peak / loudest;
    for (float& s : samples) s *= k;
}

namespace {
Buffer RenderLayer(const Layer& p, int sampleRate) {
    return p.kind == Layer::Kind::Tone ? RenderTone(p.tone, sampleRate) : RenderNoise(p.noise, sampleRate);
}
}  // namespace

Buffer Render(const Recipe& recipe, int sampleRate) {
    Buffer out;
    for (const Layer& p : recipe.layers) MixInto(out, RenderLayer(p, sampleRate), SamplesFor(p.at, sampleRate));
    Normalize(out, recipe.peak);
    return out;
}

Buffer RenderLoop(const Recipe& recipe, float seconds, int sampleRate) {
    Buffer out(SamplesFor(seconds, sampleRate), 0.0f);
    for (const Layer& p : recipe.layers) MixInto(out, RenderLayer(p, sampleRate), SamplesFor(p.at, sampleRate), true);
    Normalize(out, recipe.peak);
    return out;
}

std::vector<int16_t> ToPcm16(const Buffer& samples, int channels) {
    const size_t ch = static_cast<size_t>(std::max(1, channels));
    std::vector<int16_t> pcm(samples.size() * ch);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float s = std::clamp(samples[i], -1.0f, 1.0f);
        // Scaling by 32767 keeps both ends in range: -1 becomes -32767, and 0.5 becomes 16384.
        const auto v = static_cast<int16_t>(std::lround(s * 32767.0f));
        for (size_t c = 0; c < ch; ++c) pcm[i * ch + c] = v;
    }
    return pcm;
}

std::vector<uint8_t> WavFile(const std::vector<int16_t>& pcm, int sampleRate, int channels) {
    const auto dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    const auto ch = static_cast<uint16_t>(channels);
    std::vector<uint8_t> file(44 + dataBytes);
    size_t at = 0;
    // Writes the low byte first and moves `at` on, so the order of the calls below is the file
    // layout.
    auto put = [&file, &at](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at++] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto tag = [&put](const char* t) {
        put(uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
                uint32_t(uint8_t(t[3])) << 24,
            4);
    };
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte tag and size field, hence 36 rather than 44.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // integer PCM
    put(ch, 2);
    put(static_cast<uint32_t>(sampleRate), 4);
    put(static_cast<uint32_t>(sampleRate) * ch * 2, 4);
    put(ch * 2u, 2);
    put(16, 2);
    tag("data");
    put(dataBytes, 4);
    for (int16_t s : pcm) put(static_cast<uint16_t>(s), 2);
    return file;
}

}  // namespace pw::synth
