#include "effects/FilterObject.h"

#include <array>
#include <memory>

#include "edit/Scene.h"
#include "effect/EffectDefine.h"
#include "media/AudioBuffer.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/DeviceContext.h"
#include "render/RenderSection.h"
#include "system/Log.h"

namespace Effect {

namespace {

constexpr const char* kControlPlace = "Effect::FilterObject::controlVideo";

// Clears the frame to the scene's background colour, premultiplied, as the walk's first task does; a frame
// that handed its texture to the filters gets a new one.
void clearToBackground(Render::RenderSection& section, Media::RenderBuffer& frame) {
    frame.createTexture2D(frame.width, frame.height, true);
    std::array<float, 4> color = {0, 0, 0, 0};
    if (section.scene) {
        const auto& bg = section.scene->background;
        color = {bg[0] * bg[3], bg[1] * bg[3], bg[2] * bg[3], bg[3]};
    }
    Media::Direct3DService::Get().context->clearRenderTargetView(frame.createRenderTargetView(), color.data());
}

// Whether any filter that the object's chain will run may look at the frame while it runs.
bool chainReadsFrame(const Render::RenderSection& section) {
    if (!section.filterObjects) return false;
    for (const auto& listed : *section.filterObjects) {
        if (!listed) continue;
        for (const auto& effect : listed->effects) {
            if (effect->disable || effect->kind != EffectBase::kFilter) continue;
            if (effect->readsFrameWhileFiltering()) return true;
        }
    }
    return false;
}

// Filter-object mode on the walk's section for the pre-input steps only. It ends on every way out: a filter
// whose step fails must not leave the layers below walked in filter-object mode (without the filter-effect
// objects below them, their filters keeping their size).
class FilterObjectModeScope {
public:
    explicit FilterObjectModeScope(Render::RenderSection& section) : section_(section) {
        section_.filterObjectMode = 1;
    }
    ~FilterObjectModeScope() { section_.filterObjectMode = 0; }
    FilterObjectModeScope(const FilterObjectModeScope&) = delete;
    FilterObjectModeScope& operator=(const FilterObjectModeScope&) = delete;

private:
    Render::RenderSection& section_;
};

}  // namespace

FilterObject::FilterObject() { declare(kControl, kVideoAudio, kVideoAudio, L"", true); }

void FilterObject::onRegister(EffectDefine& define) { define.filterObject = true; }

void FilterObject::preInputVideo(Render::RenderSection& section) {
    const FilterObjectModeScope mode(section);
    section.collectFilterObjects(Render::RenderSection::kVideo);
    section.preInputVideo();
}

void FilterObject::preInputAudio(Render::RenderSection& section) {
    const FilterObjectModeScope mode(section);
    section.collectFilterObjects(Render::RenderSection::kAudio);
    for (const auto& listed : *section.filterObjects)
        for (const auto& effect : listed->effects) {
            if (effect->disable || (effect->kind != kInput && effect->kind != kFilter)) continue;
            section.activeEffect = effect.get();
            effect->preInputAudio(section);
        }
}

void FilterObject::controlAudio(Render::RenderSection& section) {
    section.filterObjectMode = 1;
    section.groupAudioObject.reset();
    if (!section.filterObjects) section.collectFilterObjects(Render::RenderSection::kAudio);
    Media::AudioBuffer* mix = section.audioTarget;
    if (!mix) return;
    std::unique_ptr<Media::AudioBuffer> block = mix->clone();
    for (const auto& listed : *section.filterObjects) {
        for (const auto& effect : listed->effects) {
            if (!block) break;
            if (effect->disable || effect->kind != kFilter || (effect->media & kAudio) == 0) continue;
            std::unique_ptr<Media::AudioBuffer> out;
            section.activeEffect = effect.get();
            effect->filterAudio(out, section, std::move(block));
            block = std::move(out);
        }
    }
    if (block && block->samples == mix->samples && block->channels == mix->channels) {
        mix->clear();
        mix->mixAdd(*block, section.leftGain, section.rightGain);
        return;
    }
    System::Log::warn("Effect::FilterObject::controlAudio",
                      block ? "different audio buffer size" : "no filter audio buffer");
}

void FilterObject::controlVideo(Render::RenderSection& section) {
    section.filterObjectMode = 1;
    section.view.setCameraObject(nullptr);
    section.view.setGroupObject(nullptr);
    if (!section.filterObjects) section.collectFilterObjects(Render::RenderSection::kVideo);
    section.collectObjectOptions();
    Media::RenderBuffer* frame = section.view.target;
    if (!frame || !frame->texture) return;
    // The frame must stay as it was while a filter may look at it; otherwise the copy would only be read
    // by the first filter, so the filters get the frame's own texture.
    std::unique_ptr<Media::ResourceBuffer> image;
    if (!chainReadsFrame(section)) image = frame->handOverTexture();
    const bool handedOver = image != nullptr;
    if (!handedOver) image = frame->copyToResource(true);
    std::unique_ptr<Media::ResourceBuffer> result;
    try {
        result = section.filterVideo(std::move(image));
    } catch (...) {
        // What the layers above drew went with the texture: the frame at least stays drawable for the
        // layers below.
        if (handedOver) clearToBackground(section, *frame);
        throw;
    }
    if (result && result->width == frame->width && result->height == frame->height) {
        frame->takeContent(std::move(result));
        return;
    }
    System::Log::warn(kControlPlace, result ? "different frame buffer size" : "no filter frame buffer");
    clearToBackground(section, *frame);
}

void FilterObject::createAnchor(Render::RenderSection& section, std::uint32_t, std::uint32_t) {
    if (!section.scene) return;
    section.collectMediaAnchors(kVideo, static_cast<std::uint32_t>(section.scene->width),
                                static_cast<std::uint32_t>(section.scene->height));
}

void FilterObject::getOutputView(OutputView& out, Render::RenderSection&) { out = Render::SectionView::initial(); }

}  // namespace Effect
