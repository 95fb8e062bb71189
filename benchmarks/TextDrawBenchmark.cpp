// Layout and drawing of text objects: a 20-character outlined title at a 1080p title size, and a
// 200-character vertical paragraph. The *Texture cases do what a text object does every frame: measure,
// make a half-float texture of the measured size and draw into it on the shared drawing context (upload
// included); the *Bitmap cases draw into a CPU bitmap only.
//
//     bench_TextDrawBenchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "media/Direct3DService.h"
#include "media/FontManager.h"
#include "media/ResourceBuffer.h"
#include "media/TextDraw.h"
#include "system/Singleton.h"

namespace {

void ensureFonts() {
    static System::Singleton<Media::FontManager>* fonts = new System::Singleton<Media::FontManager>();
    (void)fonts;
}

// The GPU service of the texture cases, made once (the smallest shadow buffer: no shadows are drawn).
Media::Direct3DService& direct3D() {
    static Media::Direct3DService* service = [] {
        Media::Direct3DSettings settings;
        settings.shadowBufferSize = 8;
        return new Media::Direct3DService(settings);
    }();
    return *service;
}

constexpr std::uint32_t kHalfFloat = 10;

void layoutAndDraw(benchmark::State& state, const wchar_t* text, const wchar_t* font, float size, float border,
                   bool vertical, bool texture) {
    ensureFonts();
    if (texture) direct3D();
    for (auto _ : state) {
        Media::TextDraw draw(text, font, size, border, 0.0f, true, false, false, vertical, 0.5f, 0, 0, 1e9, 0,
                             {1, 1, 1, 1}, {0, 0, 0, 1});
        draw.drawLines(nullptr);
        const auto w = static_cast<std::uint32_t>(std::ceil(draw.overhangLeft + draw.width + draw.overhangRight));
        const auto h = static_cast<std::uint32_t>(std::ceil(draw.overhangTop + draw.height + draw.overhangBottom));
        if (texture) {
            Media::ResourceBuffer buffer(w, h, kHalfFloat);
            draw.drawToBuffer(buffer);
            direct3D().context->flush();
            benchmark::DoNotOptimize(buffer.texture.get());
        } else {
            std::shared_ptr<Platform::Draw2d::Bitmap> bitmap;
            Platform::Draw2d::Bitmap::create(w, h, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, &bitmap);
            draw.drawToBitmap(bitmap);
            benchmark::DoNotOptimize(bitmap->pixels());
        }
    }
}

// 20 characters at the size a title takes on a 1920 × 1080 frame, with a border of 5 % of the size.
constexpr const wchar_t* kTitle = L"Mobrix 動画の編集タイトル2026";

void BM_OutlinedTitle1080pBitmap(benchmark::State& state) {
    layoutAndDraw(state, kTitle, L"IPAexGothic", 96, 0.05f, false, false);
}
BENCHMARK(BM_OutlinedTitle1080pBitmap)->Unit(benchmark::kMillisecond);

void BM_OutlinedTitle1080pTexture(benchmark::State& state) {
    layoutAndDraw(state, kTitle, L"IPAexGothic", 96, 0.05f, false, true);
}
BENCHMARK(BM_OutlinedTitle1080pTexture)->Unit(benchmark::kMillisecond);

const std::wstring& paragraph() {
    static const std::wstring text = [] {
        const std::wstring line = L"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。";
        std::wstring out;
        while (out.size() < 200) out += line + L"\n";
        return out.substr(0, 200);
    }();
    return text;
}

void BM_VerticalParagraphBitmap(benchmark::State& state) {
    layoutAndDraw(state, paragraph().c_str(), L"IPAexGothic", 36, 0, true, false);
}
BENCHMARK(BM_VerticalParagraphBitmap)->Unit(benchmark::kMillisecond);

void BM_VerticalParagraphTexture(benchmark::State& state) {
    layoutAndDraw(state, paragraph().c_str(), L"IPAexGothic", 36, 0, true, true);
}
BENCHMARK(BM_VerticalParagraphTexture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
