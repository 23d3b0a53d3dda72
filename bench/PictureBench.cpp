// What a picture from the service costs the main thread: decoding a still PNG of each size
// (1448 x 1448 is about as large as the service's encoder keeps under the 8 MiB bound)
// into RGBA, an animated GIF's frames, and refusing a picture whose header claims too much
// (which must cost nothing like its claim).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/Picture.h"
#include "server/Pictures.h"

namespace {

std::string Noise(int w, int h) {
    // Something a compressor cannot squeeze to nothing, as a photograph would be.
    std::string rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, '\0');
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < rgba.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        rgba[i] = static_cast<char>((i % 4 == 3) ? 0xff : (x & 0x07) + static_cast<uint32_t>(i / 4 % static_cast<size_t>(w)) % 192);
    }
    return rgba;
}

void DecodeStill(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::string png = pwserver::EncodePng(side, side, Noise(side, side));
    for (auto _ : state) {
        pw::DecodedPicture d = pw::DecodePicture(png);
        if (!d.picture) state.SkipWithError(d.error.c_str());
        benchmark::DoNotOptimize(d.picture);
    }
    state.counters["bytes"] = static_cast<double>(png.size());
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(DecodeStill)->Arg(256)->Arg(1024)->Arg(1448)->Unit(benchmark::kMillisecond);

void DecodeAnimation(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const int side = 256;
    std::string palette(256 * 3, '\0');
    for (int i = 0; i < 256; ++i) palette[static_cast<size_t>(i) * 3] = static_cast<char>(i);
    std::vector<std::string> list;
    for (int f = 0; f < frames; ++f) {
        std::string indices(static_cast<size_t>(side * side), '\0');
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<char>((i + static_cast<size_t>(f) * 7) % 256);
        list.push_back(std::move(indices));
    }
    const std::string gif = pwserver::EncodeGif(side, side, palette, list, 5);
    for (auto _ : state) {
        pw::DecodedPicture d = pw::DecodePicture(gif);
        if (!d.picture) state.SkipWithError(d.error.c_str());
        benchmark::DoNotOptimize(d.picture);
    }
    state.counters["bytes"] = static_cast<double>(gif.size());
}
BENCHMARK(DecodeAnimation)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

void RefuseClaimedGiant(benchmark::State& state) {
    std::string png = pwserver::EncodePng(2, 2, std::string(16, '\x7f'));
    // The header claims 60000 x 60000.
    for (int i = 0; i < 4; ++i) png[16 + i] = png[20 + i] = static_cast<char>(60000u >> (24 - 8 * i) & 0xff);
    for (auto _ : state) {
        pw::DecodedPicture d = pw::DecodePicture(png);
        if (d.picture) state.SkipWithError("a giant was decoded");
        benchmark::DoNotOptimize(d.error);
    }
}
BENCHMARK(RefuseClaimedGiant);

}  // namespace
