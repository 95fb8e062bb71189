// Reading media files through the built-in readers: 1080p MJPEG AVI frames in order and at random, and
// one-second WAV blocks in order and at random. The files are written once into the temporary folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "GradientFrames.h"
#include "platform/codec/Encoder.h"
#include "plugin/AviFileReader.h"
#include "plugin/WaveFileReader.h"
#include "tests/plugin/AviFixture.h"

namespace {

// Times in-order and random access through the AVI and WAV readers, on files the benchmark
// generates itself. Each file is built inside a function-local static, so encoding and writing
// happen once per process, at the first request and before the timed loop starts. One shared
// routine per format opens the file and then reads one frame or block per iteration; the two
// benchmarks of a format differ only in how the next index is chosen.
std::filesystem::path writeTemp(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

constexpr int kFrames = 24;

const std::filesystem::path& mjpegAvi() {
    static const std::filesystem::path path = [] {
        constexpr int w = 1920, h = 1080;
        const std::vector<std::vector<std::uint8_t>> frames = Bench::gradientFrames(w, h, kFrames, 8);
        Platform::Codec::EncodedVideo video;
        Platform::Codec::encodeVideo("mjpeg", Fixture::fcc("MJPG"), w, h, frames, 1, video);
        Fixture::AviStreams s;
        // The stream handler and the bitmap header carry the same code that the encoder was given,
        // so the three must change together.
        s.handler = Fixture::fcc("MJPG");
        s.compressed = true;
        s.videoFormat = Fixture::bitmapHeader(w, h, 24, Fixture::fcc("MJPG"));
        for (const auto& frame : video.frames) s.frames.emplace_back(frame.begin(), frame.end());
        return writeTemp("mobrix-bench-1080p.avi", Fixture::avi(s, Fixture::AviIndex::RelativeIdx1));
    }();
    return path;
}

constexpr std::uint32_t kSeconds = 60;

const std::filesystem::path& wave() {
    static const std::filesystem::path path = [] {
        // Sixty seconds of 48,000 sample frames at 4 bytes (two channels of 16 bits) make
        // 11,520,000 bytes. The 4 has to follow the format given below.
        std::string data(std::size_t(kSeconds) * 48000 * 4, '\0');
        // As 7 is odd, the bytes run through all 256 values before repeating; index 37 gives 259,
        // stored as 3.
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
        return writeTemp("mobrix-bench.wav", Fixture::wave(Fixture::waveFormat(1, 2, 48000, 16), data));
    }();
    return path;
}

void readFrames(benchmark::State& state, bool random) {
    Plugin::AviFileReader reader;
    const std::shared_ptr<Plugin::InputFile> file = reader.open(mjpegAvi().wstring(), 0);
    if (!file) {
        state.SkipWithError("the AVI did not open");
        return;
    }
    // The fixed seed repeats the same random order on every run, so results stay comparable.
    std::mt19937 generator(5);
    std::int32_t frame = 0;
    for (auto _ : state) {
        // The sequential index advances before the read, so the order is 1, 2 and on to 23, then
        // 0.
        frame = random ? std::int32_t(generator() % kFrames) : (frame + 1) % kFrames;
        benchmark::DoNotOptimize(file->readVideo(frame));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AviMjpeg1080pSequential(benchmark::State& state) { readFrames(state, false); }
BENCHMARK(BM_AviMjpeg1080pSequential)->Unit(benchmark::kMillisecond);
void BM_AviMjpeg1080pRandom(benchmark::State& state) { readFrames(state, true); }
BENCHMARK(BM_AviMjpeg1080pRandom)->Unit(benchmark::kMillisecond);

void readBlocks(benchmark::State& state, bool random) {
    Plugin::WaveFileReader reader;
    const std::shared_ptr<Plugin::InputFile> file = reader.open(wave().wstring(), 0);
    if (!file) {
        state.SkipWithError("the WAV did not open");
        return;
    }
    std::mt19937 generator(5);
    std::uint32_t block = 0;
    for (auto _ : state) {
        // Sequential reading wraps from block 59 to block 0, so the index stays inside the file
        // however many iterations run.
        block = random ? generator() % kSeconds : (block + 1) % kSeconds;
        benchmark::DoNotOptimize(file->readAudio(block));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_WavBlockSequential(benchmark::State& state) { readBlocks(state, false); }
BENCHMARK(BM_WavBlockSequential)->Unit(benchmark::kMicrosecond);
void BM_WavBlockRandom(benchmark::State& state) { readBlocks(state, true); }
BENCHMARK(BM_WavBlockRandom)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
