#include "effects/WaveImageInput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effectShaders.h"
#include "effects/ExpandedColorFilter.h"
#include "media/AudioBuffer.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

constexpr std::uint32_t kR32Float = 41;

// An image side from a size item: the nearest integer (halves away from zero) within what an image can
// be. A movement may give any number: NaN and values far out of range must not reach an integer cast.
std::int32_t imageSide(double v) {
    if (std::isnan(v)) return 1;
    return static_cast<std::int32_t>(std::round(std::clamp(v, 1.0, double(Media::ResourceBuffer::kMaxSize))));
}

// A sample as the pass may take it: a NaN (a damaged file, a script's sound) is silence and an infinite
// one the largest float, so that every product the pass forms stays a number.
float drawable(float v) {
    if (std::isnan(v)) return 0.0f;
    return std::clamp(v, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
}

// The display gain from 音量: a movement may give NaN (drawn as no gain) or a value beyond any float.
float displayGain(double volume, double scale) {
    if (std::isnan(volume)) return 0.0f;
    return static_cast<float>(std::clamp(volume * scale, -1e30, 1e30));
}

void loadPass(Media::PixelShader& shader, const char* entry) {
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "WaveImageInput.hlsl", entry);
    if (!code) throw std::runtime_error("Effect::WaveImageInput: missing pass.");
    shader.loadFromMemory(code->data(), code->size());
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
    resources->constant0.create();
    return resources;
}

WaveImageInput::Layout WaveImageInput::layoutAt(const Render::RenderSection& section) const {
    Layout l;
    l.width = width.getValue(section);
    l.height = height.getValue(section);
    l.volume = volume.getValue(section);
    const std::array<std::uint8_t, 3> c = ExpandedColorFilter::lookupColorBytes(section, *this, color);
    l.color = static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2];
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
        const std::int32_t w = imageSide(layout.width);
        const std::int32_t bands = layout.columns < 1 || layout.columns > w ? w : layout.columns;
        const auto finite = [&](std::uint32_t ch) {
            const float* p = sound.getChannel(ch);
            return std::all_of(p, p + sound.samples, [](float v) { return std::isfinite(v); });
        };
        if (finite(0) && finite(1)) {
            values = Media::AudioBuffer::analyzeSpectrum(sound, static_cast<std::uint32_t>(bands));
        } else {
            // One bad sample would spread over every band of the analysis.
            const std::unique_ptr<Media::AudioBuffer> clean = sound.clone();
            for (std::uint32_t ch = 0; ch < clean->channels; ++ch) {
                float* p = clean->getChannel(ch);
                for (std::uint32_t i = 0; i < clean->samples; ++i) p[i] = std::isfinite(p[i]) ? p[i] : 0.0f;
            }
            values = Media::AudioBuffer::analyzeSpectrum(*clean, static_cast<std::uint32_t>(bands));
        }
    } else {
        // Mono: the sum of left and right, as the mono float conversion makes it (a mono buffer's one
        // channel is added to itself, so its waveform has the height of the same sound in stereo).
        const float* left = sound.getChannel(0);
        const float* right = sound.getChannel(1);
        values.resize(sound.samples);
        for (std::uint32_t i = 0; i < sound.samples; ++i) values[i] = left[i] + right[i];
    }
    for (float& v : values) v = drawable(v);
    if (values.size() > kMaxTexels) values.resize(kMaxTexels);
    return values;
}

WaveImageInput::Constants WaveImageInput::constantsFor(const Layout& layout, std::uint32_t texels,
                                                       std::uint32_t& outWidth, std::uint32_t& outHeight) {
    const std::int32_t w = imageSide(layout.width);
    const std::int32_t h = imageSide(layout.height);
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
        c.vol = displayGain(layout.volume, 0.01 * 0.00012207031);
    } else {
        // Automatic is one column a pixel, also past the frame's last sample (those columns lie at the
        // middle, as silence); a count above the samples draws one column a sample.
        c.res[0] = layout.columns <= 0 ? w : std::min(layout.columns, t);
        c.vol = displayGain(layout.volume, 0.01 * 0.25);
    }
    c.res[1] = layout.rows < 1 || layout.rows > h ? h : layout.rows;
    // In double: a stored file may hold any integer here, and 100 − INT32_MIN does not fit an int.
    c.pad[0] = static_cast<float>((100.0 - layout.columnSpace) * 0.005);
    c.pad[1] = static_cast<float>((100.0 - layout.rowSpace) * 0.005);
    return c;
}

std::unique_ptr<Media::ResourceBuffer> WaveImageInput::drawSound(CommonResource& resources, const Layout& layout,
                                                                 const Media::AudioBuffer& sound) {
    const std::vector<float> values = valuesFor(layout, sound);
    if (values.empty()) return nullptr;
    std::uint32_t w = 0, h = 0;
    resources.constant0.data = constantsFor(layout, static_cast<std::uint32_t>(values.size()), w, h);
    // One row of values, read with integer loads.
    Media::ResourceBuffer row(0, 0, kR32Float);
    row.width = static_cast<std::uint32_t>(values.size());
    row.height = 1;
    row.createTexture2D(values.data(), row.width * sizeof(float));
    resources.constant0.update();
    auto out = std::make_unique<Media::ResourceBuffer>(w, h);
    Media::PixelShader& pass =
        !layout.spectrum ? resources.waveform : (layout.mirror ? resources.mirror : resources.spectrum);
    pass.draw(*out, row, resources.constant0, nullptr);
    return out;
}

void WaveImageInput::preInputVideo(Render::RenderSection& section) {
    if (file.path().empty()) {
        // The scene's own mix of the frame, which the audio worker fills while this frame is drawn; a
        // buffer that an earlier object of the walk left in the section is not this object's.
        section.preInputBuffer.reset();
        if (section.audioWorker && section.scene)
            section.preInputBuffer = section.audioWorker->requestPreInputBuffer(*section.scene, section.frame);
        return;
    }
    if (!updateSourceInfo(section.scene)) return;
    requestSourceAudio(cacheService, file.path(), 0, section, Render::RenderSection::getAudioSampleRange(section));
}

std::unique_ptr<Media::AudioBuffer> WaveImageInput::fileSound(const Render::RenderSection& section) const {
    if (file.path().empty() || !updateSourceInfo(section.scene)) return nullptr;
    return readSourceAudio(cacheService, file.path(), 0, section, Render::RenderSection::getAudioSampleRange(section));
}

std::unique_ptr<Media::AudioBuffer> WaveImageInput::sceneSound(Render::RenderSection& section) {
    auto* mix = Render::PreInputBuffer::find<Render::RenderAudioWorker::RenderingBuffer>(section.preInputBuffer);
    if (!mix) return nullptr;
    // Keeps the buffer while it is waited for and read, whatever the section does with its slot.
    const std::shared_ptr<Render::PreInputBuffer> held = section.preInputBuffer;
    mix->wait();
    if (mix->samples == 0) return nullptr;
    return mix->clone();
}

bool WaveImageInput::canDropFile(const std::vector<std::wstring>& paths) const {
    if (paths.empty()) return false;
    const std::shared_ptr<const InputFileLookup> lookup = InputFileLookup::current();
    InputFileFacts facts;
    return lookup && lookup->findInputFile(paths.front(), kMediaAudio, facts);
}

void WaveImageInput::inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) {
    out.reset();
    CommonResource* resources = commonResource();
    if (!resources) return;
    std::unique_ptr<Media::AudioBuffer> sound;
    sound = file.path().empty() ? sceneSound(section) : fileSound(section);
    if (!sound || sound->samples == 0) return;
    out = drawSound(*resources, layoutAt(section), *sound);
}

std::wstring WaveImageInput::getDisplayName() const { return fileNameOf(file.path(), EffectBase::getDisplayName()); }

void WaveImageInput::applyPreset(const Preset& row) {
    columns.value = row.columns;
    rows.value = row.rows;
    columnSpace.value = row.columnSpace;
    rowSpace.value = row.rowSpace;
    spectrum.value = row.spectrum ? 1 : 0;
    mirror.value = row.mirror ? 1 : 0;
}

}  // namespace Effect
