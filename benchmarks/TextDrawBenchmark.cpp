// Layout and drawing of text objects into the 2-D bitmap that is uploaded into the object's texture: a
// 20-character outlined title at a 1080p title size, and a 200-character vertical paragraph.
//
//     bench_TextDrawBenchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// The upload into the GPU texture is not part of these figures.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "media/FontManager.h"
#include "media/TextDraw.h"
#include "system/Singleton.h"

namespace {

void ensureFonts() {
    static System::Singleton<Media::FontManager>* fonts = new System::Singleton<Media::FontManager>();
    (void)fonts;
}

void layoutAndDraw(benchmark::State& state, const wchar_t* text, const wchar_t* font, float size, float border,
                   bool vertical) {
    ensureFonts();
    for (auto _ : state) {
        Media::TextDraw draw(text, font, size, border, 0.0f, true, false, false, vertical, 0.5f, 0, 0, 1e9, 0,
                             {1, 1, 1, 1}, {0, 0, 0, 1});
        draw.drawLines(nullptr);
        std::shared_ptr<Platform::Draw2d::Bitmap> bitmap;
        Platform::Draw2d::Bitmap::create(
            static_cast<std::uint32_t>(std::ceil(draw.overhangLeft + draw.width + draw.overhangRight)),
            static_cast<std::uint32_t>(std::ceil(draw.overhangTop + draw.height + draw.overhangBottom)),
            Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, &bitmap);
        draw.drawToBitmap(bitmap);
        benchmark::DoNotOptimize(bitmap->pixels());
    }
}

void BM_OutlinedTitle1080p(benchmark::State& state) {
    // 20 characters at the size a title takes on a 1920 × 1080 frame, with a border of 5 % of the size.
    layoutAndDraw(state, L"Mobrix 動画の編集タイトル2026", L"IPAexGothic", 96, 0.05f, false);
}
BENCHMARK(BM_OutlinedTitle1080p)->Unit(benchmark::kMillisecond);

void BM_VerticalParagraph(benchmark::State& state) {
    static const std::wstring text = [] {
        const std::wstring line = L"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。";
        std::wstring out;
        while (out.size() < 200) out += line + L"\n";
        return out.substr(0, 200);
    }();
    layoutAndDraw(state, text.c_str(), L"IPAexGothic", 36, 0, true);
}
BENCHMARK(BM_VerticalParagraph)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
