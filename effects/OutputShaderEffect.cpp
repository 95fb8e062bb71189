#include "effects/OutputShaderEffect.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "edit/Object.h"
#include "effects/CameraControl.h"
#include "effects/CameraOption.h"
#include "media/AudioBuffer.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/VertexList.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "media/pipeline/RasterizerStateList.h"
#include "media/pipeline/SamplerStateList.h"
#include "render/RenderSection.h"
#include "render/ViewMatrices.h"

namespace Effect {

namespace {

using Render::RenderSection;
using Render::SectionView;

// Built-in pixel shaders of the pixel-offset path and the plain copy.
constexpr std::uint32_t kOpacityShift = 10;
constexpr std::uint32_t kBlendShift = 29;
// Blend states: premultiplied over, blending off, add on all channels.
constexpr std::size_t kBlendOver = 0, kBlendCopy = 4, kBlendAddAll = 18;
// Samplers: linear with a transparent border (the image's own quad), linear clamped (custom lists).
constexpr std::size_t kSamplerClip = 0, kSamplerClamp = 1;

const std::shared_ptr<Platform::Gpu::ShaderResourceView> kNoView;

// Modes the frame drawing knows; anything else is drawn as 通常.
std::int32_t frameBlendMode(std::uint32_t mode) {
    const auto m = static_cast<std::int32_t>(mode);
    return m < 0 || m >= OutputShaderEffect::kFirstImageOnlyBlend ? 0 : m;
}

float viewAlpha(const Effect::OutputView& view) { return view.values[OutputView::kAlpha]; }

// The view an output effect gives for the section's current object, drawn into frame.
SectionView outputViewOf(RenderSection& section, Media::RenderBuffer* frame) {
    SectionView view = section.view;
    section.getOutputView(view);
    if (frame) view.target = frame;
    return view;
}

void bindPixelResource(Media::Direct3DService& service, std::uint32_t slot,
                       const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view) {
    service.context->setShaderResources(Platform::Gpu::ShaderStage::Pixel, slot, 1, &view);
}

std::int32_t roundHalfAway(float v) { return static_cast<std::int32_t>(std::round(v)); }

}  // namespace

Media::Direct3DService& OutputShaderEffect::service() const {
    Media::Direct3DService* s = Media::Direct3DService::instance();
    if (!s) throw std::runtime_error("Effect::OutputShaderEffect: no Direct3D service.");
    return *s;
}

Shader::BuiltinShaderList& OutputShaderEffect::shaders() const {
    Shader::BuiltinShaderList* set = builtinShaders ? builtinShaders : Shader::BuiltinShaderList::current();
    if (!set) throw std::runtime_error("Effect::OutputShaderEffect: no built-in shader set.");
    return *set;
}

Shader::BlendStateList& OutputShaderEffect::blends() const {
    Shader::BlendStateList* list = blendStates ? blendStates : service().blendStates;
    if (!list) throw std::runtime_error("Effect::OutputShaderEffect: no blend state list.");
    return *list;
}

Shader::SamplerStateList& OutputShaderEffect::samplers() const {
    Shader::SamplerStateList* list = samplerStates ? samplerStates : service().samplerStates;
    if (!list) throw std::runtime_error("Effect::OutputShaderEffect: no sampler state list.");
    return *list;
}

Shader::RasterizerStateList& OutputShaderEffect::rasterizers() const {
    Shader::RasterizerStateList* list = rasterizerStates ? rasterizerStates : service().rasterizerStates;
    if (!list) throw std::runtime_error("Effect::OutputShaderEffect: no rasterizer state list.");
    return *list;
}

Media::Matrix4 OutputShaderEffect::placementMatrix(const SectionView& view) {
    if (view.cameraObject() && view.orientation() == CameraOption::kFaceCamera) {
        const auto camera = view.cameraObject();
        const auto* control =
            camera->effects.empty() ? nullptr : dynamic_cast<const CameraControl*>(camera->effects.front().get());
        if (control) {
            // The object's own turn is replaced by the one that shows it square to the camera.
            const auto& v = view.values;
            Media::Matrix4 m = Media::multiplyMatrix(
                Media::Matrix4::translation(-v[SectionView::kCenterX], -v[SectionView::kCenterY],
                                            -v[SectionView::kCenterZ]),
                Media::Matrix4::scaling(v[SectionView::kScaleX], v[SectionView::kScaleY], v[SectionView::kScaleZ]));
            m = Media::multiplyMatrix(m, control->facingRotation());
            m = Media::multiplyMatrix(
                m, Media::Matrix4::translation(v[SectionView::kPositionX], v[SectionView::kPositionY],
                                               v[SectionView::kPositionZ]));
            return Media::multiplyMatrix(m, Render::getCameraMatrix(view));
        }
    }
    return Media::multiplyMatrix(Render::getGroupMatrix(view), Render::getCameraMatrix(view));
}

void OutputShaderEffect::uploadObjectConstants(const Media::Matrix4& matrix, float alpha, std::int32_t blend) {
    Shader::BuiltinShaderList& set = shaders();
    Shader::BuiltinShaderList::Constant& c = set.constants.data;
    // The shader reads row i as clip coordinate i: the transposed row-vector matrix.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) c.projection[i][j] = matrix.m[j][i];
    c.alpha = alpha;
    c.blend = blend;
    set.constants.update();
    Platform::Gpu::DeviceContext& context = *service().context;
    context.setConstantBuffers(Platform::Gpu::ShaderStage::Vertex, 0, 1, &set.constants.buffer);
    context.setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &set.constants.buffer);
}

void OutputShaderEffect::setDrawStates(const std::shared_ptr<Platform::Gpu::SamplerState>& samplerOverride,
                                       bool cullBackFaces, bool customVertexList) {
    Media::Direct3DService& s = service();
    s.bindPixelSampler0(samplerOverride ? samplerOverride
                                        : samplers().get(customVertexList ? kSamplerClamp : kSamplerClip));
    s.bindBlendState(blends().get(kBlendOver), nullptr);
    s.bindRasterizerState(rasterizers().get(cullBackFaces ? 1 : 0));
}

void OutputShaderEffect::drawWithVertexList(Media::ResourceBuffer* image, Media::VertexList& list) {
    Media::Direct3DService& s = service();
    bindPixelResource(s, 0, image ? image->createShaderResourceView() : kNoView);
    list.draw();
    bindPixelResource(s, 0, kNoView);
    bindPixelResource(s, 1, kNoView);
    s.context->setRenderTargets(0, nullptr);
}

void OutputShaderEffect::drawObject(RenderSection& section, Media::RenderBuffer& frame, Media::ResourceBuffer* image) {
    if (!image && !section.customVertexList) return;
    const SectionView view = outputViewOf(section, &frame);
    const float alpha = viewAlpha(view);
    if (!(alpha > 0)) return;
    const std::int32_t blend = frameBlendMode(view.blendMode());
    uploadObjectConstants(placementMatrix(view), alpha, blend);
    const std::shared_ptr<Media::VertexList>& custom = section.customVertexList;
    setDrawStates(section.samplerOverride, view.cameraObject() && view.cullBackFaces(), custom != nullptr);
    Media::Direct3DService& s = service();
    // The blend modes read what is under the object from a copy: a texture cannot be read and written
    // in one pass.
    std::unique_ptr<Media::ResourceBuffer> copy;
    if (blend != 0) {
        copy = frame.copyToResource(true);
        bindPixelResource(s, 1, copy->createShaderResourceView());
    }
    std::shared_ptr<Media::VertexList> list = custom;
    if (!list) list = Media::VertexListQuadPosUvCommon::setSize(image->width, image->height);
    s.setRenderTarget(frame);
    list->setShaderFlat();
    drawWithVertexList(image, *list);
}

void OutputShaderEffect::drawObjectToComposite(const SectionView& view, Media::ResourceBuffer& target,
                                               Media::ResourceBuffer* image,
                                               const std::shared_ptr<Media::VertexList>& custom,
                                               const std::shared_ptr<Platform::Gpu::SamplerState>& sampler) {
    if (!image && !custom) return;
    const Media::Matrix4 matrix = Media::multiplyMatrix(Render::getObjectMatrix(view),
                                                        Render::getScreenMatrix(view, target.width, target.height));
    const auto blend = static_cast<std::int32_t>(view.blendMode());
    uploadObjectConstants(matrix, viewAlpha(view), blend);
    setDrawStates(sampler, false, custom != nullptr);
    Media::Direct3DService& s = service();
    std::unique_ptr<Media::ResourceBuffer> copy;
    if (blend >= 1 && blend <= 29) {
        copy = target.clone();
        bindPixelResource(s, 1, copy->createShaderResourceView());
        // The alpha modes compute the whole result in the shader and store it as it is.
        if (blend >= kFirstImageOnlyBlend) s.bindBlendState(blends().get(kBlendCopy), nullptr);
    } else if (blend == 30) {
        s.bindBlendState(blends().get(kBlendAddAll), nullptr);
    }
    std::shared_ptr<Media::VertexList> list = custom;
    if (!list) list = Media::VertexListQuadPosUvCommon::setSize(image->width, image->height);
    s.setResourceRenderTarget(target);
    list->setShaderFlat();
    drawWithVertexList(image, *list);
}

void OutputShaderEffect::drawObjectToImage(RenderSection& section, Media::ResourceBuffer& target,
                                           Media::ResourceBuffer& image) {
    const SectionView view = outputViewOf(section, section.view.target);
    uploadObjectConstants(placementMatrix(view), 1.0f, 0);
    const std::shared_ptr<Media::VertexList>& custom = section.customVertexList;
    setDrawStates(section.samplerOverride, false, custom != nullptr);
    std::shared_ptr<Media::VertexList> list = custom;
    if (!list) list = Media::VertexListQuadPosUvCommon::setSize(image.width, image.height);
    Media::Direct3DService& s = service();
    s.setResourceRenderTarget(target);
    list->setShaderFlat();
    drawWithVertexList(image, *list);
}

void OutputShaderEffect::drawViewToFrame(const SectionView& view, Media::RenderBuffer& frame,
                                         Media::ResourceBuffer& image, bool keepBlendState) {
    const Media::Matrix4 matrix =
        Media::multiplyMatrix(Render::getObjectMatrix(view), Render::getScreenMatrix(view, frame.width, frame.height));
    uploadObjectConstants(matrix, viewAlpha(view), 0);
    Media::Direct3DService& s = service();
    s.bindPixelSampler0(samplers().get(kSamplerClip));
    s.bindRasterizerState(rasterizers().get(0));
    if (!keepBlendState) s.bindBlendState(blends().get(kBlendCopy), nullptr);
    const auto list = Media::VertexListQuadPosUvCommon::setSize(image.width, image.height);
    s.setRenderTarget(frame);
    list->setShaderFlat();
    drawWithVertexList(image, *list);
}

void OutputShaderEffect::drawObjectAtOffset(RenderSection& section, Media::RenderBuffer& frame,
                                            Media::ResourceBuffer& image) {
    // The placement is the section's own: the output's X, Y, Z and centre items do not move the copy.
    const SectionView& placed = section.view;
    const SectionView view = outputViewOf(section, &frame);
    const float alpha = viewAlpha(view);
    if (!(alpha > 0)) return;
    const std::int32_t blend = frameBlendMode(view.blendMode());
    const auto& v = placed.values;
    const std::int32_t offsetX = roundHalfAway((v[SectionView::kCenterX] - v[SectionView::kPositionX]) +
                                               (static_cast<float>(image.width) - static_cast<float>(frame.width)) / 2);
    const std::int32_t offsetY =
        roundHalfAway((v[SectionView::kCenterY] - v[SectionView::kPositionY]) +
                      (static_cast<float>(image.height) - static_cast<float>(frame.height)) / 2);

    Shader::BuiltinShaderList& set = shaders();
    std::uint8_t* bytes = set.smallConstants.data.bytes;
    std::memset(bytes, 0, sizeof(set.smallConstants.data.bytes));
    Media::Direct3DService& s = service();
    const std::shared_ptr<Platform::Gpu::BlendState> over = blends().get(kBlendOver);
    if (blend == 0) {
        std::memcpy(bytes, &alpha, 4);
        std::memcpy(bytes + 4, &offsetX, 4);
        std::memcpy(bytes + 8, &offsetY, 4);
        set.smallConstants.update();
        set.pixelShader(kOpacityShift).drawToRender(frame, image, set.smallConstants, over);
        return;
    }
    std::memcpy(bytes, &blend, 4);
    std::memcpy(bytes + 4, &alpha, 4);
    std::memcpy(bytes + 8, &offsetX, 4);
    std::memcpy(bytes + 12, &offsetY, 4);
    set.smallConstants.update();
    std::unique_ptr<Media::ResourceBuffer> copy = frame.copyToResource(true);
    s.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &set.smallConstants.buffer);
    set.pixelShader(kBlendShift).draw2ToRender(frame, image, *copy, over);
}

void OutputAudioEffect::mixAudio(AudioGains gains, const AudioGains* group, const AudioGains* inherited,
                                 Media::AudioBuffer& scene, const Media::AudioBuffer& object) {
    for (const AudioGains* factor : {group, inherited}) {
        if (!factor) continue;
        gains.left *= factor->left;
        gains.right *= factor->right;
    }
    scene.mixAdd(object, gains.left, gains.right);
}

}  // namespace Effect
