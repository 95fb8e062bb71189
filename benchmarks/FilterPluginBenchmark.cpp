// A filter plug-in on one 1920 × 1080 image in the working format: (a) a plug-in that returns true without
// touching the image, against no filter at all (the image moved on), so the difference is the host's cost
// of a call (writing the items, the summaries, the guard); (b) a plug-in that reads the image as RGBA
// (get_image_data: one draw into an 8-bit target and a read-back) and writes it back (set_image_data: one
// upload and conversion). The tables live in this program, registered as a common plug-in's would be.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only for medians.

#include <memory>
#include <vector>

#include "benchmarks/GpuBenchmarkSetup.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "plugin/FilterPluginEffect.h"
#include "plugin/FilterPluginService.h"
#include "render/RenderSection.h"

namespace {

using Bench::kHeight;
using Bench::kWidth;

std::vector<std::uint8_t>& pixels() {
    static std::vector<std::uint8_t> buffer(std::size_t(kWidth) * kHeight * 4);
    return buffer;
}

bool passThrough(FILTER_PROC_VIDEO*) { return true; }

bool readWrite(FILTER_PROC_VIDEO* video) {
    video->get_image_data(pixels().data());
    video->set_image_data(pixels().data(), video->object->width, video->object->height);
    return true;
}

struct FilterFixture : Bench::GpuServices {
    Plugin::FilterPluginService filters{false};
    std::unique_ptr<Plugin::FilterPluginEffect> pass;
    std::unique_ptr<Plugin::FilterPluginEffect> copy;
    std::unique_ptr<Media::ResourceBuffer> image;
    Render::RenderSection section;

    FilterFixture() {
        void* noItems[] = {nullptr};
        FILTER_PLUGIN_TABLE passTable{1, u"pass", nullptr, u"pass", noItems, &passThrough, nullptr};
        FILTER_PLUGIN_TABLE copyTable{1, u"copy", nullptr, u"copy", noItems, &readWrite, nullptr};
        filters.registerPlugin(&passTable, nullptr);
        filters.registerPlugin(&copyTable, nullptr);
        pass = std::make_unique<Plugin::FilterPluginEffect>(filters.plugins()[0]);
        copy = std::make_unique<Plugin::FilterPluginEffect>(filters.plugins()[1]);
        auto source = Media::ImageBuffer::makeShared(10, kWidth, kHeight);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(source->row(y));
            for (std::uint32_t i = 0; i < kWidth * 4; ++i) row[i] = static_cast<std::uint16_t>(0x3000 + (i + y) % 1024);
        }
        image = std::make_unique<Media::ResourceBuffer>(0, 0);
        image->uploadImage(*source);
    }
};

FilterFixture& fixture() { return Bench::fixture<FilterFixture>(); }

void noFilter(benchmark::State& state) {
    FilterFixture& f = fixture();
    for (auto _ : state) {
        std::unique_ptr<Media::ResourceBuffer> out = std::move(f.image);
        benchmark::DoNotOptimize(out.get());
        f.image = std::move(out);
    }
}

void run(benchmark::State& state, Plugin::FilterPluginEffect& effect) {
    FilterFixture& f = fixture();
    for (auto _ : state) {
        std::unique_ptr<Media::ResourceBuffer> out;
        effect.filterVideo(out, f.section, std::move(f.image));
        f.service->context->finish();
        if (!out) {
            state.SkipWithError("the filter gave no image");
            break;
        }
        f.image = std::move(out);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void passThroughFilter(benchmark::State& state) { run(state, *fixture().pass); }
void getAndSetImageData(benchmark::State& state) { run(state, *fixture().copy); }

}  // namespace

BENCHMARK(noFilter)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(passThroughFilter)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(getAndSetImageData)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return Bench::runBenchmarks<FilterFixture>(argc, argv); }
