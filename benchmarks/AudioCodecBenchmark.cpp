// One second of 48 kHz stereo through the audio buffer's loops (mix, decoded PCM16 to planar, planar to
// PCM16 and float), and 1080p MJPEG frames through the video decompressor into YUY2 and 32-bit RGB.
//
//     bench_AudioCodecBenchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GradientFrames.h"
#include "media/AudioBuffer.h"
#include "media/VideoDecompressor.h"
#include "platform/codec/Encoder.h"

namespace {

// Both the sample rate and the frame count of the test buffers, so one iteration handles one
// second of sound: 48,000,000 items per second means 1000 times real time.
constexpr std::uint32_t kRate = 48000;

// Two steady tones within -1 to 1, different in each channel: 0.01 radians a sample is 480 radians
// a second, about 76 Hz, and 0.013 is about 99 Hz.
Media::AudioBuffer second() {
    Media::AudioBuffer b;
    b.allocate(kRate, 2);
    for (std::uint32_t i = 0; i < kRate; ++i) {
        b.getChannel(0)[i] = std::sin(float(i) * 0.01f);
        b.getChannel(1)[i] = std::cos(float(i) * 0.013f);
    }
    return b;
}

void BM_MixAddOneSecond(benchmark::State& state) {
    const Media::AudioBuffer source = second();
    Media::AudioBuffer target = second();
    for (auto _ : state) {
        // The same target is mixed into on each pass and not refilled, which keeps the refill out
        // of the timing.
        target.mixAdd(source, 0.5f, 0.25f);
        benchmark::DoNotOptimize(target.getChannel(0));
    }
    state.SetItemsProcessed(state.iterations() * kRate);
}
BENCHMARK(BM_MixAddOneSecond);

void BM_ConvertToPcm16OneSecond(benchmark::State& state) {
    const Media::AudioBuffer source = second();
    // The 4 matches one stereo frame of 16-bit samples, 2 × 2 bytes. The buffer is declared
    // outside the loop, so later passes can reuse storage that the first one needed.
    Media::RawAudioBuffer raw{{}, 0, 4, Media::AudioFormatTag::kPcm, 16, 2};
    for (auto _ : state) {
        source.convertTo(raw);
        benchmark::DoNotOptimize(raw.data.data());
    }
    state.SetItemsProcessed(state.iterations() * kRate);
}
BENCHMARK(BM_ConvertToPcm16OneSecond);

void BM_ConvertToFloatOneSecond(benchmark::State& state) {
    const Media::AudioBuffer source = second();
    // Here a stereo frame is 2 × 4 bytes, hence the 8.
    Media::RawAudioBuffer raw{{}, 0, 8, Media::AudioFormatTag::kIeeeFloat, 32, 2};
    for (auto _ : state) {
        source.convertTo(raw);
        benchmark::DoNotOptimize(raw.data.data());
    }
    state.SetItemsProcessed(state.iterations() * kRate);
}
BENCHMARK(BM_ConvertToFloatOneSecond);

void BM_DecodedPcm16ToPlanarOneSecond(benchmark::State& state) {
    Media::DecodedAudio decoded;
    decoded.formatTag = Media::AudioFormatTag::kPcm;
    decoded.bits = 16;
    decoded.channels = 2;
    decoded.frames = kRate;
    // Four bytes a frame make 192,000 bytes, room for the 96,000 interleaved samples written
    // below.
    decoded.data.allocMemory(kRate * 4);
    auto* s = reinterpret_cast<std::int16_t*>(decoded.data.data());
    // A ramp that wraps through the whole 16-bit range: i = 4681 gives 32767 and i = 4682 gives
    // 32774, which becomes -32762.
    for (std::uint32_t i = 0; i < kRate * 2; ++i) s[i] = std::int16_t(i * 7);
    for (auto _ : state) {
        // The block is built and destroyed inside the loop, so both are timed together with the
        // conversion.
        Media::AudioBlockBuffer block(decoded);
        benchmark::DoNotOptimize(block.getChannel(1));
    }
    state.SetItemsProcessed(state.iterations() * kRate);
}
BENCHMARK(BM_DecodedPcm16ToPlanarOneSecond);

// Encoded once, on the first call, and shared by both decode benchmarks. The call comes before the
// timed loop, so the encoding is not measured.
const Platform::Codec::EncodedVideo& mjpeg1080() {
    static const Platform::Codec::EncodedVideo encoded = [] {
        constexpr int w = 1920, h = 1080;
        const std::vector<std::vector<std::uint8_t>> frames = Bench::gradientFrames(w, h, 4, 16);
        Platform::Codec::EncodedVideo out;
        Platform::Codec::encodeVideo("mjpeg", Platform::Codec::fourCC('M', 'J', 'P', 'G'), w, h, frames, 1, out);
        return out;
    }();
    return encoded;
}

void decodeMjpeg(benchmark::State& state, std::uint32_t compression, std::uint16_t bits) {
    const auto& encoded = mjpeg1080();
    // The encoder's failure shows up here as an empty list, which would also make the modulo in
    // the loop divide by zero.
    if (encoded.frames.empty()) {
        state.SkipWithError("the MJPEG encoder failed");
        return;
    }
    Media::VideoDecompressor d;
    d.sourceFormat.allocMemory(40);
    std::memcpy(d.sourceFormat.data(), &encoded.format, 40);
    if (!d.open(0) || !d.queryFormat(compression, bits)) {
        state.SkipWithError("no MJPEG decoder");
        return;
    }
    std::int32_t i = 0;
    for (auto _ : state) {
        // The frames repeat while i runs on as the number passed to send: with four frames, i = 5
        // sends frame 1 under number 5.
        const auto& frame = encoded.frames[std::size_t(i) % encoded.frames.size()];
        if (!d.send(frame.data(), std::uint32_t(frame.size()), false, i++) || !d.takePicture(true))
            state.SkipWithError("decode failed");
    }
    // One item is one decoded frame, so items per second reads as frames per second.
    state.SetItemsProcessed(state.iterations());
}

// YUY2 takes 16 bits a pixel, 4,147,200 bytes for a 1920 × 1080 frame, half of what the 32-bit RGB
// case writes.
void BM_DecodeMjpeg1080pToYuy2(benchmark::State& state) { decodeMjpeg(state, Platform::Codec::kFourCCYUY2, 16); }
BENCHMARK(BM_DecodeMjpeg1080pToYuy2)->Unit(benchmark::kMillisecond);

void BM_DecodeMjpeg1080pToRgb32(benchmark::State& state) { decodeMjpeg(state, Platform::Codec::kBiRgb, 32); }
BENCHMARK(BM_DecodeMjpeg1080pToRgb32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
