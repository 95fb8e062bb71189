#include "effects/WaveImageInput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/Movements.h"
#include "effectShaders.h"
#include "media/AudioBuffer.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

constexpr std::uint32_t kR32Float = 41;

std::int32_t roundHalfAway(double v) { return static_cast<std::int32_t>(std::round(v)); }

void loadPass(Media::PixelShader& shader, const char* entry) {
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "WaveImageInput.hlsl", entry);
    if (!code) throw std::runtime_error("Effect::WaveImageInput: missing pass.");
    shader.loadFromMemory(code->data(), code->size());
}

// The first sample of frame f at the scene's audio rate (halves away from zero).
std::int64_t firstSample(const Edit::Scene& scene, std::int64_t frame) {
    if (scene.videoRate <= 0) return 0;
    return static_cast<std::int64_t>(
        std::round(double(scene.audioRate) * double(frame) * scene.videoScale / scene.videoRate));
}

// The samples of the section's frame: offset from the object's first sample, and count.
struct SampleRange {
    std::uint64_t offset = 0;
    std::uint32_t rate = 0;
    std::uint32_t count = 0;
};

bool sampleRangeOf(const Render::RenderSection& section, SampleRange& out) {
    if (!section.scene || !section.currentObject || section.scene->audioRate <= 0) return false;
    const Edit::Scene& scene = *section.scene;
    const std::int64_t frame = section.frame;
    const std::int64_t first = firstSample(scene, frame);
    const std::int64_t next = firstSample(scene, frame + 1);
    const std::int64_t start = firstSample(scene, section.currentObject->start);
    if (next <= first || first < start) return false;
    out = {static_cast<std::uint64_t>(first - start), static_cast<std::uint32_t>(scene.audioRate),
           static_cast<std::uint32_t>(next - first)};
    return true;
}

constexpr std::array<WaveImageInput::Preset, 5> kPresets{{
    {L"Type1", 0, 0, 0, 0, false, false},
    {L"Type2", 200, 100, 50, 50, false, false},
    {L"Type3", 32, 40, 25, 25, true, false},
    {L"Type4", 0, 0, 0, 0, true, false},
    {L"Type5", 40, 40, 80, 0, true, true},
}};

}  // namespace

std::span<const WaveImageInput::Preset> WaveImageInput::presets() { return kPresets; }

std::function<void(WaveImageInput&)> WaveImageInput::presetMenu;

WaveImageInput::WaveImageInput() {
    declare(kInput, kVideo, kVideo, L"カスタムオブジェクト", false);
    initialize(kMediaAudio, position, speed, &file, nullptr);
    // Without a file the scene's own sound is drawn; a 0 in the layout rows means automatic.
    file.emptyText = L"現在のシーンの音声";
    for (EffectItemInteger* row : {&columns, &rows, &columnSpace, &rowSpace}) row->zeroText = L"---";
    preset.action = [this] {
        if (presetMenu) presetMenu(*this);
    };
}

std::shared_ptr<WaveImageInput::CommonResource> WaveImageInput::makeCommonResource() {
    // Without a device nothing is drawn at all (tools and tests that register the catalogue only).
    if (!Media::Direct3DService::instance()) return nullptr;
    auto resources = std::make_shared<CommonResource>();
    loadPass(resources->waveform, "waveform");
    loadPass(resources->spectrum, "spectrum");
    loadPass(resources->mirror, "mirror");
    return resources;
}

WaveImageInput::Layout WaveImageInput::layoutAt(const Render::RenderSection& section) const {
    Layout l;
    l.width = width.getValue(section);
    l.height = height.getValue(section);
    l.volume = volume.getValue(section);
    l.color = color.rgb();
    l.spectrum = spectrum.value != 0;
    l.mirror = mirror.value != 0;
    l.columns = columns.value;
    l.rows = rows.value;
    l.columnSpace = columnSpace.value;
    l.rowSpace = rowSpace.value;
    return l;
}

std::vector<float> WaveImageInput::valuesFor(const Layout& layout, const Media::AudioBuffer& sound) {
    std::vector<float> values;
    if (layout.spectrum) {
        const std::int32_t w = roundHalfAway(layout.width);
        const std::int32_t bands = layout.columns < 1 || layout.columns > w ? w : layout.columns;
        values = Media::AudioBuffer::analyzeSpectrum(sound, static_cast<std::uint32_t>(std::max(bands, 1)));
    } else {
        // Mono: the sum of left and right.
        const float* left = sound.getChannel(0);
        const float* right = sound.getChannel(1);
        values.resize(sound.samples);
        for (std::uint32_t i = 0; i < sound.samples; ++i)
            values[i] = sound.channels == 2 ? left[i] + right[i] : left[i];
    }
    if (values.size() > kMaxTexels) values.resize(kMaxTexels);
    return values;
}

WaveImageInput::Constants WaveImageInput::constantsFor(const Layout& layout, std::uint32_t texels,
                                                       std::uint32_t& outWidth, std::uint32_t& outHeight) {
    const std::int32_t w = std::max(1, roundHalfAway(layout.width));
    const std::int32_t h = std::max(1, roundHalfAway(layout.height));
    outWidth = static_cast<std::uint32_t>(w);
    outHeight = static_cast<std::uint32_t>(h);
    Constants c;
    c.color[0] = float((layout.color >> 16) & 0xff) / 255.0f;
    c.color[1] = float((layout.color >> 8) & 0xff) / 255.0f;
    c.color[2] = float(layout.color & 0xff) / 255.0f;
    c.color[3] = 1;
    c.size[0] = w;
    c.size[1] = h;
    const auto t = static_cast<std::int32_t>(texels);
    if (layout.spectrum) {
        c.res[0] = t;
        c.vol = static_cast<float>(layout.volume * 0.01 * 0.00012207031);
    } else {
        c.res[0] = layout.columns <= 0 ? w : layout.columns;
        if (c.res[0] > t) c.res[0] = t;
        c.vol = static_cast<float>(layout.volume * 0.01 * 0.25);
    }
    c.res[1] = layout.rows < 1 || layout.rows > h ? h : layout.rows;
    c.pad[0] = static_cast<float>((100 - layout.columnSpace) * 0.005);
    c.pad[1] = static_cast<float>((100 - layout.rowSpace) * 0.005);
    return c;
}

std::unique_ptr<Media::ResourceBuffer> WaveImageInput::drawSound(CommonResource& resources, const Layout& layout,
                                                                 const Media::AudioBuffer& sound) {
    const std::vector<float> values = valuesFor(layout, sound);
    if (values.empty()) return nullptr;
    std::uint32_t w = 0, h = 0;
    const Constants constants = constantsFor(layout, static_cast<std::uint32_t>(values.size()), w, h);
    // One row of values, read with integer loads.
    Media::ResourceBuffer row(0, 0, kR32Float);
    row.width = static_cast<std::uint32_t>(values.size());
    row.height = 1;
    row.createTexture2D(values.data(), row.width * sizeof(float));
    Media::ConstantBufferCommon buffer;
    buffer.create(&constants, sizeof(constants));
    auto out = std::make_unique<Media::ResourceBuffer>(w, h);
    Media::PixelShader& pass =
        !layout.spectrum ? resources.waveform : (layout.mirror ? resources.mirror : resources.spectrum);
    pass.draw(*out, row, buffer, nullptr);
    return out;
}

// The source time and playback rate of the frame's sound. The position runs free (再生範囲) at the first
// speed point; a negative speed plays from the end of the file backwards. A video source starts backwards
// at its last frame, one source frame before the end; a source of sound has no frames (1 / 0 there would
// put the start at minus infinity and play nothing), so it starts one frame of the scene before the end:
// the read of a frame covers the frame's length from its time on and is then reversed, so that frame 0
// plays the last frame's worth of sound backwards.
bool WaveImageInput::audioRead(const Render::RenderSection& section, double& anchor, double& rate) const {
    const Edit::Scene* scene = section.scene;
    if (!scene || scene->videoRate <= 0 || !section.currentObject) return false;
    const double elapsed = (section.time - section.currentObject->start) * scene->videoScale / scene->videoRate;
    const double s = speed.pointValue(0) * 0.01;
    const double played = std::fabs(s) * elapsed;
    double t;
    if (position.movement() == &Movements::movieRange()) {
        const double start = std::clamp(position.pointValue(0), 0.0, duration);
        t = start + elapsed * s;
        const double framePeriod = double(scene->videoScale) / scene->videoRate;
        if (s < 0) t += duration - start - framePeriod;
        if (t < start || t >= duration) return false;
    } else {
        t = static_cast<float>(position.getValue(section));
        if (t < 0 || t >= duration) return false;
    }
    anchor = t - played;
    rate = s;
    return true;
}

void WaveImageInput::preInputVideo(Render::RenderSection& section) {
    if (file.path().empty()) return;  // the scene's own mix: see sceneSound
    SampleRange range;
    double anchor = 0, rate = 0;
    if (!cacheService || !updateSourceInfo(section.scene) || !sampleRangeOf(section, range) ||
        !audioRead(section, anchor, rate))
        return;
    cacheService->audio.requestAudio(file.path(), 0, {range.offset, range.rate}, range.count, anchor, rate);
}

std::unique_ptr<Media::AudioBuffer> WaveImageInput::sceneSound(Render::RenderSection&) {
    // The scene's mix of the frame is rendered by the audio render worker into the section's pre-input
    // buffer from preInputVideo; until that worker exists there is no such sound.
    return nullptr;
}

void WaveImageInput::inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) {
    out.reset();
    CommonResource* resources = commonResource();
    if (!resources) return;
    std::unique_ptr<Media::AudioBuffer> sound;
    if (file.path().empty()) {
        sound = sceneSound(section);
    } else {
        SampleRange range;
        double anchor = 0, rate = 0;
        if (!cacheService || !updateSourceInfo(section.scene) || !sampleRangeOf(section, range) ||
            !audioRead(section, anchor, rate))
            return;
        sound = cacheService->audio.readAudio(file.path(), 0, {range.offset, range.rate}, range.count, anchor, rate);
    }
    if (!sound || sound->samples == 0) return;
    out = drawSound(*resources, layoutAt(section), *sound);
}

std::wstring WaveImageInput::getDisplayName() const {
    const std::wstring& path = file.path();
    if (path.empty()) return EffectBase::getDisplayName();
    const std::size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void WaveImageInput::applyPreset(const Preset& row) {
    columns.value = row.columns;
    rows.value = row.rows;
    columnSpace.value = row.columnSpace;
    rowSpace.value = row.rowSpace;
    spectrum.value = row.spectrum ? 1 : 0;
    mirror.value = row.mirror ? 1 : 0;
}

}  // namespace Effect
