#include "platform/sdl/SoundSynth.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sdl/SoundRecipes.h"

namespace pw::synth {
namespace {

constexpr int kRate = 22050;

float Peak(const Buffer& b) {
    float p = 0;
    for (float s : b) p = std::max(p, std::abs(s));
    return p;
}

// Zero-lag normalised correlation: 1 for the same waveform at any loudness.
double Similarity(const Buffer& a, const Buffer& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

int ZeroCrossings(const Buffer& b, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (b[i - 1] < 0) != (b[i] < 0);
    return n;
}

// The strongest period between 150 Hz and 2.5 kHz in [from, to), by autocorrelation.
float DominantHz(const Buffer& b, size_t from, size_t to) {
    size_t bestLag = 0;
    double best = 0;
    for (size_t lag = kRate / 2500; lag <= kRate / 150; ++lag) {
        double sum = 0;
        for (size_t i = from; i + lag < to; ++i) sum += double(b[i]) * b[i + lag];
        if (sum > best) best = sum, bestLag = lag;
    }
    return bestLag ? float(kRate) / float(bestLag) : 0;
}

const Recipe* Find(const std::string& name) {
    for (const auto& r : GameSoundRecipes())
        if (r.name == name) return &r.recipe;
    return nullptr;
}

TEST(SoundSynthTest, EveryGameClipIsShortStartsAndEndsInSilenceAndNeverClips) {
    ASSERT_FALSE(GameSoundRecipes().empty());
    for (const auto& [name, recipe] : GameSoundRecipes()) {
        SCOPED_TRACE(name);
        const Buffer b = Render(recipe, kRate);
        ASSERT_GT(b.size(), size_t(kRate / 100));  // at least 10 ms
        EXPECT_LT(b.size(), size_t(kRate * 2));     // an effect, not a tune
        EXPECT_LE(Peak(b), std::min(1.0f, recipe.peak) + 1e-4f);
        EXPECT_GT(Peak(b), 0.1f);
        // A hard start or a cut-off tail is heard as a click.
        EXPECT_LT(std::abs(b.front()), 0.05f);
        const size_t tail = kRate / 1000;
        for (size_t i = b.size() - tail; i < b.size(); ++i) ASSERT_LT(std::abs(b[i]), 0.01f) << "sample " << i;
        for (int16_t s : ToPcm16(b, 2)) ASSERT_LT(std::abs(int(s)), 32767);
    }
}

TEST(SoundSynthTest, ClipsThatShareARoleStillSoundDifferent) {
    const auto& all = GameSoundRecipes();
    std::vector<Buffer> rendered;
    for (const auto& r : all) rendered.push_back(Render(r.recipe, kRate));
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            SCOPED_TRACE(all[i].name + " vs " + all[j].name);
            EXPECT_LT(Similarity(rendered[i], rendered[j]), 0.95);
        }
}

// The level plays these by name; a missing one is silence and a log line in the middle of play.
TEST(SoundSynthTest, EveryClipTheBoardAndTheBoostsPlayHasARecipe) {
    const char* played[] = {
        "strippedExplosion",  // a striped piece clears its line
        "destroyPackage",     // a package bursts its 3x3 area
        "explosion",          // the boom after a package and after a tap boost
        "colorBombExpl",      // a colour bomb sweeps away one colour
        "firework",           // the boost effect's firework
        "star1", "star2", "star3",
        "boostArmed", "boostSpent",
        "targetDone",   // a goal reached
        "combo",        // the board multiplier rises
        "bomb",         // the bomb boost set down on a piece
        "colorChange",  // the colour-change boost
        "timeOut",      // the clock's last half minute
        "voice1", "voice2", "voice3", "voice4",  // the praise words' cheers
    };
    for (const char* name : played) EXPECT_NE(Find(name), nullptr) << name;
}

// Earning the stars one after another climbs, so the third sounds like the best.
TEST(SoundSynthTest, TheThreeStarClipsRiseInPitch) {
    float last = 0;
    for (const char* name : {"star1", "star2", "star3"}) {
        SCOPED_TRACE(name);
        const Recipe* r = Find(name);
        ASSERT_NE(r, nullptr);
        const float hz = DominantHz(Render(*r, kRate), kRate / 50, kRate / 12);
        EXPECT_GT(hz, last * 1.05f);
        last = hz;
    }
}

TEST(SoundSynthTest, LoudOverlappingLayersAreScaledDownToThePeak) {
    Recipe r;
    r.peak = 0.7f;
    Tone t;
    t.amplitude = 1;
    t.seconds = 0.05f;
    for (int i = 0; i < 8; ++i) r.Add(t, 0.001f * i);
    const Buffer b = Render(r, kRate);
    EXPECT_NEAR(Peak(b), 0.7f, 1e-4f);
}

TEST(SoundSynthTest, EnvelopeRisesHoldsAndFadesToNothing) {
    const Envelope e{0.01f, 0.05f, 0.5f, 0.2f};
    EXPECT_FLOAT_EQ(EnvelopeAt(e, 0.3f, 0), 0);
    EXPECT_FLOAT_EQ(EnvelopeAt(e, 0.3f, 0.01f), 1);
    EXPECT_FLOAT_EQ(EnvelopeAt(e, 0.3f, 0.2f), 0.5f);
    EXPECT_GT(EnvelopeAt(e, 0.3f, 0.35f), EnvelopeAt(e, 0.3f, 0.45f));
    EXPECT_NEAR(EnvelopeAt(e, 0.3f, 0.5f), 0, 1e-6);
    EXPECT_EQ(EnvelopeAt(e, 0.3f, 0.6f), 0);
    // A note released during its attack fades from where it got to, not from full.
    EXPECT_LT(EnvelopeAt(e, 0.005f, 0.006f), 0.5f);
}

TEST(SoundSynthTest, AGlideEndsAnOctaveUp) {
    Tone t;
    t.startHz = 200;
    t.endHz = 400;
    t.seconds = 1;
    t.envelope = {0.001f, 0.001f, 1, 0.001f};
    const Buffer b = RenderTone(t, kRate);
    const size_t window = kRate / 10;
    const int early = ZeroCrossings(b, 0, window), late = ZeroCrossings(b, b.size() - window - 30, b.size() - 30);
    EXPECT_NEAR(double(late) / early, 2.0, 0.25);
}

TEST(SoundSynthTest, NoiseIsRepeatableBySeed) {
    NoiseBurst n;
    n.seconds = 0.05f;
    const Buffer a = RenderNoise(n, kRate), again = RenderNoise(n, kRate);
    n.seed = 2;
    const Buffer other = RenderNoise(n, kRate);
    EXPECT_EQ(a, again);
    EXPECT_NE(a, other);
}

TEST(SoundSynthTest, MusicLoopsAreQuietWholeBarsWithoutASeam) {
    for (const char* track : {"music0", "music1"}) {
        SCOPED_TRACE(track);
        auto m = GameMusicRecipe(track);
        ASSERT_TRUE(m);
        EXPECT_GE(m->seconds, 8.0f);
        EXPECT_LE(m->seconds, 16.5f);
        const Buffer b = RenderLoop(m->recipe, m->seconds, kRate);
        EXPECT_EQ(b.size(), size_t(std::ceil(m->seconds * kRate)));
        EXPECT_LE(Peak(b), 0.35f);
        // Where the loop comes round, the step between samples is no bigger than inside it.
        float biggestStep = 0;
        for (size_t i = 1; i < b.size(); ++i) biggestStep = std::max(biggestStep, std::abs(b[i] - b[i - 1]));
        EXPECT_LE(std::abs(b.front() - b.back()), biggestStep);
        EXPECT_GT(Peak(b), 0.1f);
    }
    EXPECT_FALSE(GameMusicRecipe("music7"));
}

TEST(SoundSynthTest, WavFileIsReadBackBySdl) {
    Tone t;
    t.seconds = 0.05f;
    const auto pcm = ToPcm16(RenderTone(t, kRate), 2);
    auto wav = WavFile(pcm, kRate, 2);
    SDL_AudioSpec got;
    Uint8* data = nullptr;
    Uint32 length = 0;
    ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1, &got, &data, &length), nullptr)
        << SDL_GetError();
    EXPECT_EQ(got.freq, kRate);
    EXPECT_EQ(got.channels, 2);
    EXPECT_EQ(got.format, AUDIO_S16LSB);
    ASSERT_EQ(length, pcm.size() * 2);
    EXPECT_EQ(std::memcmp(data, pcm.data(), length), 0);
    SDL_FreeWAV(data);
}

}  // namespace
}  // namespace pw::synth
