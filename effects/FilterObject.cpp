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

// Clears the frame to the scene's background colour, premultiplied, as the walk's first task does.
void clearToBackground(Render::RenderSection& section, Media::RenderBuffer& frame) {
    std::array<float, 4> color = {0, 0, 0, 0};
    if (section.scene) {
        const auto& bg = section.scene->background;
        color = {bg[0] * bg[3], bg[1] * bg[3], bg[2] * bg[3], bg[3]};
    }
    Media::Direct3DService::Get().context->clearRenderTargetView(frame.createRenderTargetView(), color.data());
}

}  // namespace

FilterObject::FilterObject() { declare(kControl, kVideoAudio, kVideoAudio, L"", true); }

void FilterObject::onRegister(EffectDefine& define) { define.filterObject = true; }

void FilterObject::preInputVideo(Render::RenderSection& section) {
    section.filterObjectMode = 1;
    section.collectFilterObjects(Render::RenderSection::kVideo);
    section.preInputVideo();
    section.filterObjectMode = 0;
}

void FilterObject::preInputAudio(Render::RenderSection& section) {
    section.filterObjectMode = 1;
    section.collectFilterObjects(Render::RenderSection::kAudio);
    for (const auto& listed : *section.filterObjects)
        for (const auto& effect : listed->effects) {
            if (effect->disable || (effect->kind != kInput && effect->kind != kFilter)) continue;
            section.activeEffect = effect.get();
            effect->preInputAudio(section);
        }
    section.filterObjectMode = 0;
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
    std::unique_ptr<Media::ResourceBuffer> result = section.filterVideo(frame->copyToResource(true));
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
