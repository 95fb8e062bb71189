// Every built-in video filter of the registry on one 1920 × 1080 image in the working format, in the
// program's own services on the offscreen platform: a row at its defaults, and rows with the items that set
// tap counts, radii, window and outline sizes and sample counts at the expensive end of their range
// (expensiveRows). Printed as a table of ms a frame and the multiple of a plain copy pass (the built-in copy
// shader over the same frame), then the median multiple and the rows above 50 copy passes.
//
// Each row filters a fresh copy of the image (made outside the timing) and waits for the driver. A row is
// the median of three runs after a warm-up, or the single run when that took more than a second. The
// machine's load changes the numbers a lot: compare builds in alternating runs.
// Arguments: a part of a filter's name (UTF-8) keeps only the filters whose name holds it; --items lists
// the number items of each filter with their ranges instead of measuring; --profile prints, under each
// row, the pass profile of three more runs (ms a run by pass kind; each pass waits for the driver).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/ProcessFigures.h"
#include "benchmarks/ProgramFilters.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/DeviceContext.h"
#include "render/RenderSection.h"
#include "render/ResourceCache.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

constexpr std::uint32_t kWidth = 1920, kHeight = 1080;
constexpr double kCopyBudget = 50;  // copy passes a row may cost

Media::Direct3DService& gpu() { return Media::Direct3DService::Get(); }

// The settings that make each filter's pixels cost the most: the items that set tap counts, radii, window
// and outline sizes, and sample counts, at the expensive end of their range. A filter with several rows
// has a cost that does not grow with its item (a direct window below a size and a reduced one above).
// Filters not listed have no such item; they get their defaults row only.
struct Setting {
    const wchar_t* item;
    const char* value;
};
struct Expensive {
    const wchar_t* filter;
    std::vector<Setting> settings;
};
const std::vector<Expensive>& expensiveRows() {
    static const std::vector<Expensive> rows = {
        // The keys pass the image through until a colour is picked: the rows pick one.
        {L"特定色域変換", {{L"変換前の色", "a08040"}, {L"変換後の色", "3060ff"}, {L"境界補正", "0"}}},
        {L"特定色域変換", {{L"変換前の色", "a08040"}, {L"変換後の色", "3060ff"}, {L"境界補正", "8"}}},
        {L"斜めクリッピング", {{L"ぼかし", "2000"}}},
        {L"扇クリッピング", {{L"ぼかし", "2000"}}},
        {L"マスク", {{L"ぼかし", "1000"}}},
        {L"ぼかし", {{L"範囲", "1000"}}},
        {L"レンズブラー", {{L"範囲", "39"}}},
        {L"レンズブラー", {{L"範囲", "1000"}}},
        {L"放射ブラー", {{L"範囲", "80"}}},
        {L"放射ブラー", {{L"範囲", "80"}, {L"サイズ固定", "1"}}},
        {L"方向ブラー", {{L"範囲", "1000"}}},
        {L"モーションブラー", {{L"分解能", "100"}}},
        {L"境界ぼかし", {{L"範囲", "1000"}}},
        {L"グロー", {{L"拡散", "500"}, {L"ぼかし", "50"}}},
        {L"発光", {{L"拡散", "1000"}}},
        {L"閃光", {{L"強さ", "100"}}},
        {L"拡散光", {{L"拡散", "500"}}},
        {L"ライト", {{L"拡散", "500"}}},
        {L"縁取り", {{L"サイズ", "40"}}},
        {L"縁取り", {{L"サイズ", "500"}, {L"ぼかし", "100"}}},
        {L"枠線", {{L"サイズ", "1000"}}},
        {L"ドロップシャドウ", {{L"拡散", "500"}}},
        {L"凸エッジ", {{L"幅", "100"}}},
        {L"クロマキー", {{L"基準色", "a08040"}, {L"境界補正", "0"}}},
        {L"クロマキー", {{L"基準色", "a08040"}, {L"境界補正", "8"}}},
        {L"カラーキー", {{L"基準色", "a08040"}, {L"境界補正", "0"}}},
        {L"カラーキー", {{L"基準色", "a08040"}, {L"境界補正", "80"}}},
        {L"ディスプレイスメントマップ", {{L"ぼかし", "1000"}}},
        {L"画像合成", {{L"拡大率", "10"}}},
        {L"シャープ", {{L"範囲", "100"}}},
        {L"ノイズ除去", {{L"範囲", "8"}}},
        {L"ワイプ", {{L"ぼかし", "100"}}},
    };
    return rows;
}

// Applies the settings; their text ("範囲 80, サイズ固定 1"), or empty when the filter lacks an item.
std::string apply(Effect::EffectBase& effect, const std::vector<Setting>& settings) {
    std::string said;
    for (const Setting& s : settings) {
        Effect::EffectItem* item = effect.findItem(s.item);
        if (!item) return {};
        item->fromString(s.value);
        if (!said.empty()) said += ", ";
        said += System::wideToUtf8(s.item) + " " + s.value;
    }
    return said;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Where a filter runs: in an object of the scene, drawn into a frame, as every filter of the program does
// (オフスクリーン描画 places the object in an image of the frame's size).
struct Place {
    Render::ResourceCache* cache = nullptr;
    Media::RenderBuffer* frame = nullptr;
    Edit::Scene* scene = nullptr;
    std::shared_ptr<Edit::Object> object;
};

// Milliseconds of one filterVideo on a fresh copy of the source in a fresh section (a filter may leave
// its marks on the section, as オフスクリーン描画 does); the output's size into width, height.
double filterOnce(Effect::EffectBase& filter, Media::ResourceBuffer& source, const Place& place, std::uint32_t& width,
                  std::uint32_t& height) {
    Render::RenderSection section;
    section.resourceCache = place.cache;
    section.view.target = place.frame;
    section.scene = place.scene;
    if (place.object) {
        section.setCurrentObject(place.object);
        section.filterObjects = std::make_shared<Render::RenderSection::ObjectList>(1, place.object);
    }
    std::unique_ptr<Media::ResourceBuffer> input = source.clone();
    gpu().context->finish();
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<Media::ResourceBuffer> out;
    filter.filterVideo(out, section, std::move(input));
    gpu().context->finish();
    const double ms = seconds(start) * 1000;
    width = out ? out->width : 0;
    height = out ? out->height : 0;
    return ms;
}

// The median of three runs after a warm-up, or the first run alone when it took more than a second.
double measure(Effect::EffectBase& filter, Media::ResourceBuffer& source, const Place& place, std::uint32_t& width,
               std::uint32_t& height) {
    const double first = filterOnce(filter, source, place, width, height);
    if (first > 1000) return first;
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(filterOnce(filter, source, place, width, height));
    std::sort(runs.begin(), runs.end());
    return runs[1];
}

// The built-in copy pass over the frame: the unit of the table.
double copyPassMs(Media::ResourceBuffer& source) {
    Media::ResourceBuffer target(kWidth, kHeight);
    Media::PixelShader& copy = gpu().builtinPixelShader(2);
    std::vector<double> runs;
    for (int i = 0; i < 21; ++i) {
        gpu().context->finish();
        const auto start = std::chrono::steady_clock::now();
        copy.drawNoConstant(target, source, nullptr);
        gpu().context->finish();
        runs.push_back(seconds(start) * 1000);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

struct Row {
    std::string name, setting;
    double ms = 0;
    std::uint32_t width = 0, height = 0;
};

void listItems(const std::vector<Effect::EffectDefine*>& filters) {
    for (Effect::EffectDefine* define : filters) {
        std::printf("%s:", System::wideToUtf8(define->getName()).c_str());
        std::shared_ptr<Effect::EffectBase> effect = define->createEffect();
        for (Effect::EffectItem* item : effect->items)
            if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(item))
                std::printf(" %s[%g..%g]", System::wideToUtf8(item->name).c_str(),
                            number->minimum() / double(number->scale()), number->maximum() / double(number->scale()));
        std::printf("\n");
    }
}

// Three more runs with the pass profile on, printed per run.
void profileRow(Effect::EffectBase& filter, Media::ResourceBuffer& source, const Place& place) {
    constexpr std::int32_t kRuns = 3;
    std::uint32_t width = 0, height = 0;
    Platform::Gpu::PassProfile::reset();
    Platform::Gpu::PassProfile::setEnabled(true);
    double ms = 0;
    for (std::int32_t i = 0; i < kRuns; ++i) ms += filterOnce(filter, source, place, width, height);
    Platform::Gpu::PassProfile::setEnabled(false);
    std::printf("\n");
    Bench::printProfile(kRuns, ms / 1000);
    std::printf("\n");
}

int runTable(const std::string& only, bool items, bool profile) {
    Effect::EffectService* effects = Effect::EffectService::instance();
    if (!effects) return std::fprintf(stderr, "no effect service\n"), 1;
    std::vector<Effect::EffectDefine*> filters;
    for (Effect::EffectDefine* define : effects->getSortedEffectDefines()) {
        if (define->getKind() != Effect::EffectBase::kFilter || !(define->getMedia() & Effect::EffectBase::kVideo))
            continue;
        if (!only.empty() && System::wideToUtf8(define->getName()).find(only) == std::string::npos) continue;
        filters.push_back(define);
    }
    if (items) return listItems(filters), 0;

    static Render::ResourceCache cache(std::int64_t(1) << 30);
    Media::RenderBuffer frame;
    frame.createTexture2D(kWidth, kHeight);
    Place place;
    place.cache = &cache;
    place.frame = &frame;
    if (Edit::EditService* edit = System::Singleton<Edit::EditService>::instance())
        place.scene = edit->getCurrentScene().get();
    // A figure drawn by 標準描画.
    if (place.scene) place.object = place.scene->createObject(L"図形", 0, 0, 299);
    const std::unique_ptr<Media::ResourceBuffer> image = Bench::filterPattern(kWidth, kHeight);
    Media::ResourceBuffer& source = *image;
    const double copy = copyPassMs(source);
    std::printf("renderer: %s\ncopy pass: %.3f ms a 1920 x 1080 frame\n\n", System::wideToUtf8(gpu().gpuName).c_str(),
                copy);
    std::printf("| filter | setting | ms a frame | copy passes | output |\n|---|---|---|---|---|\n");
    std::fflush(stdout);
    std::vector<Row> rows;
    for (Effect::EffectDefine* define : filters) {
        std::vector<const std::vector<Setting>*> settings{nullptr};  // null: the defaults
        for (const Expensive& e : expensiveRows())
            if (std::wstring(define->getName()) == e.filter) settings.push_back(&e.settings);
        for (const std::vector<Setting>* setting : settings) {
            std::shared_ptr<Effect::EffectBase> filter = define->createEffect();
            Row row{System::wideToUtf8(define->getName()), "defaults"};
            if (setting) {
                row.setting = apply(*filter, *setting);
                if (row.setting.empty()) {
                    std::printf("| %s | | failed: an item is missing | | |\n", row.name.c_str());
                    continue;
                }
            }
            try {
                row.ms = measure(*filter, source, place, row.width, row.height);
            } catch (const std::exception& e) {
                std::printf("| %s | %s | failed: %s | | |\n", row.name.c_str(), row.setting.c_str(), e.what());
                continue;
            }
            std::printf("| %s | %s | %.1f | %.1f | %u × %u |\n", row.name.c_str(), row.setting.c_str(), row.ms,
                        row.ms / copy, row.width, row.height);
            if (profile) profileRow(*filter, source, place);
            std::fflush(stdout);
            rows.push_back(row);
        }
    }
    if (place.object) place.scene->detachObject(*place.object);
    if (rows.empty()) return 0;
    std::vector<double> multiples;
    for (const Row& row : rows) multiples.push_back(row.ms / copy);
    std::vector<double> sorted = multiples;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    const double median = n % 2 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
    std::printf("\n%zu rows; median %.1f copy passes; above %.0f:", n, median, kCopyBudget);
    bool any = false;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (multiples[i] > kCopyBudget) {
            std::printf("%s %s (%s) %.0f", any ? "," : "", rows[i].name.c_str(), rows[i].setting.c_str(), multiples[i]);
            any = true;
        }
    std::printf("%s\n", any ? "" : " none");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string only;
    bool items = false, profile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--items")
            items = true;
        else if (arg == "--profile")
            profile = true;
        else
            only = arg;
    }
    int status = 0;
    Bench::runInProgram("mobrix-filter-table", [&] { status = runTable(only, items, profile); });
    return status;
}
