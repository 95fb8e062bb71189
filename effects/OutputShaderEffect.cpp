#include "effects/OutputShaderEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "edit/Object.h"
#include "effect/MoveEffect.h"
#include "effects/CameraControl.h"
#include "effects/CameraOption.h"
#include "effects/ControlMath.h"
#include "media/AudioBuffer.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/VertexList.h"
#include "media/VertexListDraw.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "media/pipeline/RasterizerStateList.h"
#include "media/pipeline/SamplerStateList.h"
#include "platform/gpu/PassProfile.h"
#include "render/RenderSection.h"
#include "render/ViewMatrices.h"

namespace Effect {

namespace {

using Render::RenderSection;
using Render::SectionView;

// Built-in pixel shaders of the pixel-offset path and the plain copy.
constexpr std::uint32_t kOpacityShift = 10;
constexpr std::uint32_t kBlendShift = 29;
// Blend states: premultiplied over, blending off, the frame multiplied by the output (alpha kept), add
// on all channels.
constexpr std::size_t kBlendOver = 0, kBlendCopy = 4, kBlendMultiply = 11, kBlendAddAll = 18;
// Samplers: linear with a transparent border (the image's own quad), linear clamped (custom lists),
// linear with an opaque white border (outside a shadow map everything is lit).
constexpr std::size_t kSamplerClip = 0, kSamplerClamp = 1, kSamplerWhiteBorder = 7;
// The 3-D programs: the lighting quad, the transparent composite, the focus radii and the depth of field.
constexpr std::uint32_t kLightingVertexShader = 6;
constexpr std::uint32_t kLightingShader = 33, kTransparentLayerShader = 34, kFocusMapShader = 35,
                        kDepthOfFieldShader = 36;
// Lights that the lighting and shadow passes read, and the kinds of a light record.
constexpr std::size_t kMaxLights = 8;
constexpr std::int32_t kAmbientLight = 0, kShadowedLight = 2;
// The first shader-resource slot of the shadow maps in the lighting pass.
constexpr std::uint32_t kFirstShadowSlot = 2;
constexpr std::uint32_t kFormatR32Float = 41;

// The lighting program's constants: per light the pixel-to-shadow-map matrix and the record as it is,
// then the count and the ambient light.
struct LightingConstants {
    float projection[kMaxLights][4][4] = {};
    Media::LightSource source[kMaxLights];
    std::int32_t lightNum = 0;
    float ambient[3] = {0, 0, 0};
};
static_assert(sizeof(LightingConstants) == 912);

// The focus-radius program's constants.
struct FocusConstants {
    float focusDepth = 0;
    float level = 0;
    float padding[2] = {0, 0};
};
static_assert(sizeof(FocusConstants) == 16);

void storeTransposed(float (&out)[4][4], const Media::Matrix4& m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = m.m[j][i];
}

Render::LightRecord lightRecordOf(const Media::LightSource& light) {
    Render::LightRecord record;
    for (int i = 0; i < 3; ++i) record.direction[i] = light.pos[i];
    record.range = light.range;
    record.depth = light.depth;
    return record;
}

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

// Whether the section's drawn object goes into the enclosing image composite: its output (標準描画, 映像再生)
// asks the composite for its target. The other outputs draw into the frame, under the composite's placement.
bool drawnIntoComposite(const RenderSection& section, const SectionView& view) {
    if (!compositeTargetOf(view)) return false;
    const std::shared_ptr<Edit::Object>& drawn = section.filterObjects && !section.filterObjects->empty()
                                                     ? section.filterObjects->front()
                                                     : section.currentObject;
    if (!drawn || drawn->effects.size() < 2) return false;
    auto* output = dynamic_cast<MoveEffect*>(drawn->effects[1].get());
    return output && output->asBasicOutput() != nullptr;
}

void bindPixelResource(Media::Direct3DService& service, std::uint32_t slot,
                       const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view) {
    service.context->setShaderResources(Platform::Gpu::ShaderStage::Pixel, slot, 1, &view);
}

// The whole pixels of a copy's offset, halves away from zero. A script may have moved the object anywhere:
// an offset that is no number counts 0 and one past 2^30 pixels, where no image reaches any frame, is held
// there, so that it stays an integer and so does the shader's pixel plus offset.
std::int32_t roundHalfAway(double v) {
    constexpr double kFarthest = 1073741824.0;
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::round(std::clamp(v, -kFarthest, kFarthest)));
}

// A place of the section's own view: one that is no number counts 0, as the outputs count their items.
double placeOf(const SectionView& view, int index) {
    const float v = view.values[index];
    return std::isnan(v) ? 0.0 : static_cast<double>(v);
}

// The footprint sampling of the object's own quad (Common.hlsli's sampleFootprint) takes one sample
// below 1.05 texels on both axes, and n = clamp((int)(f / 2 + 1.5), 1, 16) samples an axis above: a
// 2 × 2 grid for footprints from 1 to 3. When the quad is drawn without perspective its footprint is the
// same at every pixel, and the drawing picks the way once (the built-in set's fast forms of pixel shader 30) instead of
// every pixel running all of them. Footprints this close to a limit keep the general program, so that
// the derivatives' rounding in the pixels cannot choose another way than the one chosen here.
enum class QuadSampling { General, Single, Grid };
constexpr double kSingleLimit = 1.05, kGridLow = 1, kGridHigh = 3, kLimitMargin = 0.01;

QuadSampling quadSampling(const Media::Matrix4& matrix, float targetWidth, float targetHeight, std::uint32_t imageWidth,
                          std::uint32_t imageHeight) {
    if (imageWidth == 0 || imageHeight == 0 || !(targetWidth > 0) || !(targetHeight > 0)) return QuadSampling::General;
    const float w = static_cast<float>(imageWidth) / 2, h = static_cast<float>(imageHeight) / 2;
    // The corners of texture coordinates (0, 0), (1, 0), (0, 1) and (1, 1) as the vertex program places them.
    const Media::Float4 corners[4] = {
        Media::transformVector4({-w, -h, 0, 1}, matrix), Media::transformVector4({w, -h, 0, 1}, matrix),
        Media::transformVector4({-w, h, 0, 1}, matrix), Media::transformVector4({w, h, 0, 1}, matrix)};
    // The same w at every corner: no perspective, the texture coordinate is linear in the pixel position.
    const float w0 = corners[0].w;
    if (!(w0 > 0)) return QuadSampling::General;
    for (const Media::Float4& c : corners) {
        if (std::fabs(c.w - w0) > 1e-6f * w0) return QuadSampling::General;
    }
    double px[3], py[3];
    for (int i = 0; i < 3; ++i) {
        px[i] = (corners[i].x / w0 + 1) * 0.5 * targetWidth;
        py[i] = (1 - corners[i].y / w0) * 0.5 * targetHeight;
    }
    // Pixels per unit of u (a) and of v (b); their inverse gives the texture coordinate per pixel.
    const double ax = px[1] - px[0], ay = py[1] - py[0], bx = px[2] - px[0], by = py[2] - py[0];
    const double det = ax * by - bx * ay;
    if (!(std::fabs(det) > 1e-9)) return QuadSampling::General;
    const double fx = imageWidth * (std::fabs(by / det) + std::fabs(bx / det));
    const double fy = imageHeight * (std::fabs(ay / det) + std::fabs(ax / det));
    if (fx < kSingleLimit - kLimitMargin && fy < kSingleLimit - kLimitMargin) return QuadSampling::Single;
    const bool surelyNotSingle = fx > kSingleLimit + kLimitMargin || fy > kSingleLimit + kLimitMargin;
    auto inGrid = [](double f) { return f > kGridLow + kLimitMargin && f < kGridHigh - kLimitMargin; };
    if (surelyNotSingle && inGrid(fx) && inGrid(fy)) return QuadSampling::Grid;
    return QuadSampling::General;
}

// After the flat shader pair is bound for the object's own quad in the plain blend: the program of the
// quad's one way of sampling, when it has one.
void bindQuadProgram(Media::Direct3DService& s, Shader::BuiltinShaderList& set, const Media::Matrix4& matrix,
                     std::uint32_t targetWidth, std::uint32_t targetHeight, const Media::ResourceBuffer& image) {
    const QuadSampling sampling = quadSampling(matrix, static_cast<float>(targetWidth),
                                               static_cast<float>(targetHeight), image.width, image.height);
    if (sampling == QuadSampling::General) return;
    Media::PixelShader& program =
        sampling == QuadSampling::Single ? set.quadSingleSampleShader : set.quadGridSampleShader;
    s.bindPixelShader(&program, program.shader);
}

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

Media::Matrix4 OutputShaderEffect::modelMatrix(const SectionView& view) {
    if (view.cameraObject() && view.orientation() == CameraOption::kFaceCamera) {
        const auto camera = view.cameraObject();
        const auto* control =
            camera->effects.empty() ? nullptr : dynamic_cast<const CameraControl*>(camera->effects.front().get());
        if (control) {
            // The object is first turned square to the viewing direction, upright, and then placed as any
            // object: its own turn, centre, scale and any group still apply on top.
            const Media::Float4& d = control->viewDirection();
            const Media::Matrix4 facing =
                Media::invertMatrix(Media::lookToMatrix({0, 0, 0}, {d.x, d.y, d.z}, {0, 1, 0}));
            return Media::multiplyMatrix(facing, Render::getGroupMatrix(view));
        }
    }
    return Render::getGroupMatrix(view);
}

Media::Matrix4 OutputShaderEffect::placementMatrix(const SectionView& view) {
    return Media::multiplyMatrix(modelMatrix(view), Render::getCameraMatrix(view));
}

void OutputShaderEffect::uploadObjectConstants(const Media::Matrix4& matrix, float alpha, std::int32_t blend,
                                               const Media::Matrix4* normalWorld, float shine) {
    Shader::BuiltinShaderList& set = shaders();
    Shader::BuiltinShaderList::Constant& c = set.constants.data;
    // The shader reads row i as clip coordinate i: the transposed row-vector matrix.
    storeTransposed(c.projection, matrix);
    c.alpha = alpha;
    c.blend = blend;
    // A normal turns by the inverse transpose: row i of the inverse, untransposed, gives component i.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) c.normalWorld[i][j] = normalWorld ? normalWorld->m[i][j] : (i == j ? 1.0f : 0.0f);
    c.shine = shine;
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
    const Media::Matrix4 matrix = placementMatrix(view);
    uploadObjectConstants(matrix, alpha, blend);
    const std::shared_ptr<Media::VertexList>& custom = section.customVertexList;
    setDrawStates(section.samplerOverride, view.cullBackFaces(), custom != nullptr);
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
    if (view.cameraObject()) {
        // An object turned to the camera has no size of its own on the screen to resize: its anchor is a
        // point.
        if (view.orientation() != 0) section.fixedSize = 1;
        drawUnderCamera(section, view, frame, image, *list, copy ? copy->createShaderResourceView() : kNoView);
        return;
    }
    s.setRenderTarget(frame);
    list->setShaderFlat();
    if (!custom && blend == 0) bindQuadProgram(s, shaders(), matrix, frame.width, frame.height, *image);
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
    setDrawStates(sampler, view.cullBackFaces(), custom != nullptr);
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
    if (!custom && blend == 0) bindQuadProgram(s, shaders(), matrix, target.width, target.height, *image);
    drawWithVertexList(image, *list);
}

void OutputShaderEffect::drawObjectToImage(RenderSection& section, Media::ResourceBuffer& target,
                                           Media::ResourceBuffer& image) {
    drawObjectInto(section, target, image, 1.0f, kBlendOver);
}

void OutputShaderEffect::addObjectToImage(RenderSection& section, Media::ResourceBuffer& target,
                                          Media::ResourceBuffer& image, float weight) {
    // The object programs scale their premultiplied output by the alpha constant.
    drawObjectInto(section, target, image, weight, kBlendAddAll);
}

void OutputShaderEffect::drawObjectInto(RenderSection& section, Media::ResourceBuffer& target,
                                        Media::ResourceBuffer& image, float alpha, std::size_t blendState) {
    const SectionView view = outputViewOf(section, section.view.target);
    // An object that its output puts into an image composite stands in the composite's own image as that
    // output would draw it there, about the composite's centre; the composite then places the whole image.
    // With the composite's placement drawn in here too, the composite would move the object a second time.
    const Media::Matrix4 matrix =
        drawnIntoComposite(section, view)
            ? Media::multiplyMatrix(Render::getObjectMatrix(view),
                                    Render::getScreenMatrix(view, target.width, target.height))
            : placementMatrix(view);
    uploadObjectConstants(matrix, alpha, 0);
    const std::shared_ptr<Media::VertexList>& custom = section.customVertexList;
    setDrawStates(section.samplerOverride, false, custom != nullptr);
    if (blendState != kBlendOver) service().bindBlendState(blends().get(blendState), nullptr);
    std::shared_ptr<Media::VertexList> list = custom;
    if (!list) list = Media::VertexListQuadPosUvCommon::setSize(image.width, image.height);
    Media::Direct3DService& s = service();
    s.setResourceRenderTarget(target);
    list->setShaderFlat();
    if (!custom) bindQuadProgram(s, shaders(), matrix, target.width, target.height, image);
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
    bindQuadProgram(s, shaders(), matrix, frame.width, frame.height, image);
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
    const std::int32_t offsetX =
        roundHalfAway(placeOf(placed, SectionView::kCenterX) - placeOf(placed, SectionView::kPositionX) +
                      (static_cast<double>(image.width) - static_cast<double>(frame.width)) / 2);
    const std::int32_t offsetY =
        roundHalfAway(placeOf(placed, SectionView::kCenterY) - placeOf(placed, SectionView::kPositionY) +
                      (static_cast<double>(image.height) - static_cast<double>(frame.height)) / 2);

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

void OutputShaderEffect::drawListAtOffset(RenderSection& section, Media::RenderBuffer& frame, Media::VertexList& list,
                                          Media::ResourceBuffer* image) {
    // As the image copy: the output's X, Y, Z and centre items do not move the list, its rotation, scale and
    // any camera or group do not apply.
    const SectionView view = outputViewOf(section, &frame);
    const float alpha = viewAlpha(view);
    if (!(alpha > 0)) return;
    const std::int32_t blend = frameBlendMode(view.blendMode());
    const SectionView& placed = section.view;
    SectionView at = SectionView::initial();
    at.values[SectionView::kPositionX] = static_cast<float>(
        roundHalfAway(placeOf(placed, SectionView::kPositionX) - placeOf(placed, SectionView::kCenterX)));
    at.values[SectionView::kPositionY] = static_cast<float>(
        roundHalfAway(placeOf(placed, SectionView::kPositionY) - placeOf(placed, SectionView::kCenterY)));
    uploadObjectConstants(
        Media::multiplyMatrix(Render::getObjectMatrix(at), Render::getScreenMatrix(at, frame.width, frame.height)),
        alpha, blend);
    setDrawStates(section.samplerOverride, false, true);
    Media::Direct3DService& s = service();
    std::unique_ptr<Media::ResourceBuffer> copy;
    if (blend != 0) {
        copy = frame.copyToResource(true);
        bindPixelResource(s, 1, copy->createShaderResourceView());
    }
    s.setRenderTarget(frame);
    list.setShaderFlat();
    drawWithVertexList(image, list);
}

void OutputShaderEffect::bindDepthBuffers(Media::RenderBuffer& frame) {
    const std::shared_ptr<Platform::Gpu::UnorderedAccessView> views[3] = {
        frame.getDepthBuffer()->createUnorderedAccessView(), frame.getTransparentBuffer()->createUnorderedAccessView(),
        frame.getTransparentDepthBuffer()->createUnorderedAccessView()};
    service().setRenderTargetAndUnorderedAccessViews(frame, 3, views);
}

void OutputShaderEffect::drawUnderCamera(RenderSection& section, const SectionView& view, Media::RenderBuffer& frame,
                                         Media::ResourceBuffer* image, Media::VertexList& list,
                                         const std::shared_ptr<Platform::Gpu::ShaderResourceView>& frameCopy) {
    Media::Direct3DService& s = service();
    const Platform::Gpu::PassScope scope(*s.context, "camera object");
    if (frame.lightSources.empty()) {
        bindDepthBuffers(frame);
        list.setShaderDepthTest();
        drawWithVertexList(image, list);
        return;
    }
    const Media::Matrix4 model = modelMatrix(view);
    // A flat object (Z scale 0) has no inverse; the adjugate still carries its normal's direction.
    const Media::Matrix4 normalWorld = Media::invertOrAdjugate(model);
    uploadObjectConstants(Media::multiplyMatrix(model, Render::getCameraMatrix(view)), viewAlpha(view),
                          frameBlendMode(view.blendMode()), &normalWorld, view.values[SectionView::kShininess]);
    const std::shared_ptr<Platform::Gpu::UnorderedAccessView> views[5] = {
        frame.getDepthBuffer()->createUnorderedAccessView(), frame.getTransparentBuffer()->createUnorderedAccessView(),
        frame.getTransparentDepthBuffer()->createUnorderedAccessView(),
        frame.getNormalBuffer()->createUnorderedAccessView(),
        frame.getNormalTransparentBuffer()->createUnorderedAccessView()};
    s.setRenderTargetAndUnorderedAccessViews(frame, 5, views);
    // Binding the targets unbinds views of the same textures; the frame copy is bound again after them.
    if (frameCopy) bindPixelResource(s, 1, frameCopy);
    list.setShaderLit();
    bindPixelResource(s, 0, image ? image->createShaderResourceView() : kNoView);
    list.drawNormal();
    bindPixelResource(s, 0, kNoView);
    bindPixelResource(s, 1, kNoView);
    s.context->setRenderTargets(0, nullptr);

    // Only objects drawn with the plain blend cast shadows.
    if (view.blendMode() != 0) return;
    const std::size_t count = std::min(kMaxLights, frame.lightSources.size());
    for (std::size_t i = 0; i < count; ++i) {
        // A record without a slot has no map to draw into.
        if (frame.lightSources[i].type != kShadowedLight || i >= frame.shadowMaps.size()) continue;
        drawShadow(frame.lightSources[i], view, *frame.getShadowBuffer(i), image, list, section.samplerOverride,
                   section.customVertexList != nullptr);
    }
}

void OutputShaderEffect::drawShadow(const Media::LightSource& light, const SectionView& view,
                                    Media::ResourceBuffer& shadowMap, Media::ResourceBuffer* image,
                                    Media::VertexList& list,
                                    const std::shared_ptr<Platform::Gpu::SamplerState>& samplerOverride,
                                    bool customVertexList) {
    Media::Direct3DService& s = service();
    Shader::BuiltinShaderList& set = shaders();
    const Platform::Gpu::PassScope scope(*s.context, "shadow");
    storeTransposed(set.lightConstants.data.lightProjection,
                    Media::multiplyMatrix(modelMatrix(view), Render::getLightMatrix(view, lightRecordOf(light))));
    set.lightConstants.update();
    s.context->setConstantBuffers(Platform::Gpu::ShaderStage::Vertex, 1, 1, &set.lightConstants.buffer);
    s.bindPixelSampler0(samplerOverride ? samplerOverride
                                        : samplers().get(customVertexList ? kSamplerClamp : kSamplerClip));
    s.bindBlendState(blends().get(kBlendCopy), nullptr);
    s.bindRasterizerState(rasterizers().get(0));
    list.setShaderDepthWrite();
    bindPixelResource(s, 0, image ? image->createShaderResourceView() : kNoView);
    const std::shared_ptr<Platform::Gpu::UnorderedAccessView> map = shadowMap.createUnorderedAccessView();
    s.context->setRenderTargetsAndUnorderedAccessViews(0, nullptr, 0, 1, &map);
    const Platform::Gpu::Viewport viewport{
        0, 0, static_cast<float>(shadowMap.width), static_cast<float>(shadowMap.height), 0, 1};
    s.context->setViewports(1, &viewport);
    list.draw();
    bindPixelResource(s, 0, kNoView);
    bindPixelResource(s, 1, kNoView);
    s.context->setRenderTargets(0, nullptr);
}

void OutputShaderEffect::composeTransparentLayer(Media::RenderBuffer& frame) {
    Media::Direct3DService& s = service();
    const Platform::Gpu::PassScope scope(*s.context, "transparent layer");
    bindDepthBuffers(frame);
    Media::PixelShader& ps = shaders().pixelShader(kTransparentLayerShader);
    ps.drawCallback(ps, blends().get(kBlendOver), nullptr);
    s.context->setRenderTargets(0, nullptr);
}

void OutputShaderEffect::applyLighting(const SectionView& view, Media::RenderBuffer& frame,
                                       const std::array<float, 12>& cornerRays) {
    if (frame.lightSources.empty() || frame.width == 0 || frame.height == 0) return;
    Media::Direct3DService& s = service();
    Shader::BuiltinShaderList& set = shaders();
    const Platform::Gpu::PassScope scope(*s.context, "lighting");

    // Pixel (x, y, depth, 1) to clip space, then back through the camera into the world.
    Media::Matrix4 toClip = Media::Matrix4::identity();
    toClip.m[0][0] = 2.0f / static_cast<float>(frame.width);
    toClip.m[1][1] = -2.0f / static_cast<float>(frame.height);
    toClip.m[3][0] = -1;
    toClip.m[3][1] = 1;
    const Media::Matrix4 pixelToWorld =
        Media::multiplyMatrix(toClip, Media::invertMatrix(Render::getCameraMatrix(view)));
    // Shadow maps are addressed with y down.
    const Media::Matrix4 flipY = Media::Matrix4::scaling(1, -1, 1);

    LightingConstants constants;
    const std::size_t count = std::min(kMaxLights, frame.lightSources.size());
    float flatWeight = 1;
    float ambient[3] = {0, 0, 0};
    for (std::size_t i = 0; i < count; ++i) {
        const Media::LightSource& light = frame.lightSources[i];
        constants.source[i] = light;
        flatWeight *= light.col[3];
        if (light.type == kAmbientLight)
            for (int k = 0; k < 3; ++k) ambient[k] += light.col[k];
        if (light.type == kShadowedLight) {
            const Media::Matrix4 toMap = Media::multiplyMatrix(
                Media::multiplyMatrix(pixelToWorld, Render::getLightMatrix(view, lightRecordOf(light))), flipY);
            storeTransposed(constants.projection[i], toMap);
        }
    }
    for (int k = 0; k < 3; ++k) constants.ambient[k] = ambient[k] + flatWeight;
    constants.lightNum = static_cast<std::int32_t>(count);
    // The block is made for this call: the next call may carry other lights.
    Media::ConstantBuffer<LightingConstants> block;
    block.data = constants;
    block.ConstantBufferCommon::create(&block.data, sizeof(LightingConstants));
    s.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &block.buffer);
    for (std::size_t i = 0; i < count && i < frame.shadowMaps.size(); ++i) {
        // A shadowed light that no object drew into (only other blend modes were drawn) reads a map of
        // nothing drawn, so that it lights the frame as far as its map reaches; an empty slot reads as no
        // depth at all, which put far surfaces in shadow.
        if (frame.lightSources[i].type == kShadowedLight) frame.getShadowBuffer(i);
        if (frame.shadowMaps[i])
            bindPixelResource(s, kFirstShadowSlot + static_cast<std::uint32_t>(i),
                              frame.shadowMaps[i]->createShaderResourceView());
    }
    s.bindPixelSampler0(samplers().get(kSamplerWhiteBorder));
    s.bindRasterizerState(rasterizers().get(0));
    s.bindBlendState(blends().get(kBlendMultiply), nullptr);
    set.vertexShader(kLightingVertexShader).bind();
    Media::PixelShader& ps = set.pixelShader(kLightingShader);
    s.bindPixelShader(&ps, ps.shader);

    // The corners as a strip (top-left, top-right, bottom-left, bottom-right), each with its ray.
    static constexpr float kCorners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    static constexpr std::size_t kRayOf[4] = {0, 1, 3, 2};
    Media::XYZ_UV_NORM quad[4];
    for (std::size_t i = 0; i < 4; ++i) {
        quad[i].x = kCorners[i][0];
        quad[i].y = kCorners[i][1];
        quad[i].nx = cornerRays[kRayOf[i] * 3];
        quad[i].ny = cornerRays[kRayOf[i] * 3 + 1];
        quad[i].nz = cornerRays[kRayOf[i] * 3 + 2];
        quad[i].alpha = 1;
    }
    // Pass 1 the opaque surfaces in the frame, pass 2 the transparent layer.
    s.setRenderTarget(frame);
    bindPixelResource(s, 0, frame.getNormalBuffer()->createShaderResourceView());
    bindPixelResource(s, 1, frame.getDepthBuffer()->createShaderResourceView());
    Media::drawSharedQuadBytes(quad, sizeof(Media::XYZ_UV_NORM));
    bindPixelResource(s, 0, kNoView);
    bindPixelResource(s, 1, kNoView);
    s.context->setRenderTargets(0, nullptr);

    s.setResourceRenderTarget(*frame.getTransparentBuffer());
    bindPixelResource(s, 0, frame.getNormalTransparentBuffer()->createShaderResourceView());
    bindPixelResource(s, 1, frame.getTransparentDepthBuffer()->createShaderResourceView());
    Media::drawSharedQuadBytes(quad, sizeof(Media::XYZ_UV_NORM));
    bindPixelResource(s, 0, kNoView);
    bindPixelResource(s, 1, kNoView);
    for (std::uint32_t i = 0; i < kMaxLights; ++i) bindPixelResource(s, kFirstShadowSlot + i, kNoView);
    s.context->setRenderTargets(0, nullptr);
}

void OutputShaderEffect::applyFocusBlur(const SectionView& view, Media::RenderBuffer& frame,
                                        const Media::Float4& focusPoint, float level) {
    if (frame.width == 0 || frame.height == 0) return;
    Media::Direct3DService& s = service();
    Shader::BuiltinShaderList& set = shaders();
    const Platform::Gpu::PassScope scope(*s.context, "depth of field");

    const Media::Float4 clip = Media::transformVector4(focusPoint, Render::getCameraMatrix(view));
    FocusConstants constants;
    constants.focusDepth = clip.z != 0 ? 51.2f * clip.w / clip.z : 0;
    constants.level = level * 8;
    std::memcpy(set.smallConstants.data.bytes, &constants, sizeof(constants));
    set.smallConstants.update();

    const std::uint32_t limit = Media::ResourceBuffer::kMaxSize;
    Media::ResourceBuffer radii(std::min(frame.width, limit), std::min(frame.height, limit), kFormatR32Float);
    s.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &set.smallConstants.buffer);
    s.setResourceRenderTarget(radii);
    bindPixelResource(s, 0, frame.getDepthBuffer()->createShaderResourceView());
    bindPixelResource(s, 1, frame.getTransparentDepthBuffer()->createShaderResourceView());
    bindPixelResource(s, 2, frame.getTransparentBuffer()->createShaderResourceView());
    Media::PixelShader& focus = set.pixelShader(kFocusMapShader);
    focus.drawCallback(focus, blends().get(kBlendCopy), nullptr);
    for (std::uint32_t i = 0; i < 3; ++i) bindPixelResource(s, i, kNoView);
    s.context->setRenderTargets(0, nullptr);

    const std::unique_ptr<Media::ResourceBuffer> copy = frame.copyToResource(true);
    s.bindPixelSampler0(samplers().get(kSamplerClamp));
    set.pixelShader(kDepthOfFieldShader).draw2ToRender(frame, *copy, radii, blends().get(kBlendCopy));
}

ObjectCompositeTarget* compositeTargetOf(const SectionView& view) {
    const std::shared_ptr<Edit::Object> composite = view.compositeObject();
    if (!composite || composite->effects.empty()) return nullptr;
    return dynamic_cast<ObjectCompositeTarget*>(composite->effects.front().get());
}

void OutputAudioEffect::mixAudio(AudioGains gains, const AudioGains* group, const AudioGains* inherited,
                                 Media::AudioBuffer& scene, const Media::AudioBuffer& object) {
    // Each gain may be a script's amplification far past its range and only their product pass any float:
    // it is worked out in double precision and held at the largest float, so that silence times it stays
    // silence instead of no number; a product that is no number (an infinite gain times a muted one) is 0.
    double left = gains.left, right = gains.right;
    for (const AudioGains* factor : {group, inherited}) {
        if (!factor) continue;
        left *= factor->left;
        right *= factor->right;
    }
    constexpr double kLargest = std::numeric_limits<float>::max();
    scene.mixAdd(object, ControlMath::heldWithin(left, kLargest), ControlMath::heldWithin(right, kLargest));
}

}  // namespace Effect
