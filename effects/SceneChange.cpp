/*
 * Draws the change from a before image to an after image over the length of an object.
 * preInputVideo has a worker render the before image, and controlVideo then combines it with the
 * frame drawn so far, which is both the after image and the render target. The type's number picks
 * either a function from the table of built-in transitions or, from kFirstWipe on, a wipe drawn
 * through a mask. Since the frame is source and target at once, a transition that has to move or
 * cover the after image copies it first. The progress t runs from 0, the before image, to 1, the
 * after image.
 */
#include "effects/SceneChange.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effectShaders.h"
#include "effects/BlurFilter.h"
#include "effects/BokashiFilter.h"
#include "effects/FilterPasses.h"
#include "effects/OptionList.h"
#include "effects/SettingRefresh.h"
#include "effects/TransitionMask.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "render/RenderSection.h"
#include "render/RenderVideoWorker.h"
#include "system/Exception.h"
#include "system/Log.h"

namespace Effect {

// ---- The transitions ----

namespace {

constexpr const char* kControlPlace = "Effect::SceneChange::controlVideo";
constexpr std::uint32_t kCopyShader = 2;
constexpr std::uint32_t kDualOutputShader = 7;
constexpr std::size_t kBlendOver = 0;
constexpr std::size_t kBlendCopy = 4;
constexpr std::size_t kBlendBeforeByInverseMask = 5;  // before × (1 − mask) + frame × mask
constexpr std::size_t kBlendBeforeByMask = 6;         // before × mask + frame × (1 − mask)
constexpr std::size_t kBlendByFactor = 21;            // source × (1 − factor) + target × factor
constexpr float kPi = 3.14159265358979323846f;

using Params = SceneChange::SceneChangeParams;

Shader::BuiltinShaderList& builtins() {
    Shader::BuiltinShaderList* shaders = Shader::BuiltinShaderList::current();
    if (!shaders) throw System::Exception::fromMessage(kControlPlace, "built-in shaders not created.", nullptr);
    return *shaders;
}

std::shared_ptr<Platform::Gpu::BlendState> blend(std::size_t index) {
    return Media::Direct3DService::Get().blendStates->get(index);
}

// The shared 16 bytes of constants, filled with one pass's values.
template <typename T>
Media::ConstantBuffer<Shader::BuiltinShaderList::SmallConstants>& smallConstants(const T& values) {
    static_assert(sizeof(T) <= sizeof(Shader::BuiltinShaderList::SmallConstants));
    // The buffer is shared by the passes here, so a caller has to draw with it before the next
    // call refills it.
    auto& constants = builtins().smallConstants;
    // Cleared first, so that a T smaller than the buffer leaves no bytes of an earlier pass behind
    // it.
    constants.data = {};
    std::memcpy(constants.data.bytes, &values, sizeof(T));
    constants.update();
    return constants;
}

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, so that opposite shifts have the same length.
std::int32_t roundAway(float v) { return static_cast<std::int32_t>(std::lround(v)); }

// Has to be taken before anything is drawn or cleared, since until then the frame holds the after
// image.
std::unique_ptr<Media::ResourceBuffer> copyOfFrame(Media::RenderBuffer& frame) { return frame.copyToResource(true); }

void putIntoFrame(Media::RenderBuffer& frame, Media::ResourceBuffer& image) {
    builtins().pixelShader(kCopyShader).drawToRenderBlendFactor(frame, image, blend(kBlendCopy), nullptr);
}

void clearFrame(Media::RenderBuffer& frame, const float colour[4]) {
    Media::Direct3DService::Get().context->clearRenderTargetView(frame.createRenderTargetView(), colour);
}

// F = B (1 − f) + F f.
void mixBefore(const Params& p, float f) {
    const float factor[4] = {f, f, f, f};
    builtins().pixelShader(kCopyShader).drawToRenderBlendFactor(*p.frame, *p.before, blend(kBlendByFactor), factor);
}

struct OffsetConstants {
    std::int32_t offset[2];
};
void drawOffset(const Params& p, Media::ResourceBuffer& image, std::int32_t dx, std::int32_t dy) {
    p.resource->offsetCopy.drawToRender(*p.frame, image, smallConstants(OffsetConstants{{dx, dy}}), nullptr);
}

// The line count of the slices and random lines: the divisions, but no more than half the frame's rows.
std::int32_t lineCount(const Params& p) {
    // With 1080 rows the cap is 540: 20 divisions stay 20, 1000 become 540, and 0 or a negative
    // number becomes 1.
    const auto halfHeight = static_cast<std::int32_t>(p.frame->height / 2);
    return halfHeight >= p.divisions ? std::max(p.divisions, 1) : halfHeight;
}

// Inverted, the value falls from 1 to 0. slice, slide and shrinkRotate then move the after image
// instead of the before image, and it reaches its resting place at t = 1.
float progressOf(const Params& p) { return p.invert ? 1 - p.t : p.t; }

Render::SectionView plainView() { return Render::SectionView::initial(); }

void drawView(const Params& p, const Render::SectionView& view, Media::ResourceBuffer& image, bool over) {
    if (over) Media::Direct3DService::Get().bindBlendState(blend(kBlendOver), nullptr);
    p.effect->drawViewToFrame(view, *p.frame, image, over);
}

void crossFade(const Params& p) { mixBefore(p, p.t); }

// In the first half the frame is cleared to the colour and the before image fades into it. In the
// second half the before image is overwritten with the colour, which then fades into the untouched
// after image. At t = 0.25 and at t = 0.75 f is 0.5, half image and half colour. Overwriting is
// allowed because controlVideo passes in a copy made for this draw.
void fadeThrough(const Params& p, const float colour[4]) {
    float f;
    if (2 * p.t < 1) {
        clearFrame(*p.frame, colour);
        f = 2 * p.t;
    } else {
        p.before->clear(colour);
        f = 2 * p.t - 1;
    }
    mixBefore(p, f);
}

void fadeToBlack(const Params& p) {
    static constexpr float kBlack[4] = {0, 0, 0, 1};
    fadeThrough(p, kBlack);
}

void fadeToWhite(const Params& p) {
    static constexpr float kWhite[4] = {1, 1, 1, 1};
    fadeThrough(p, kWhite);
}

struct SliceConstants {
    std::int32_t offsetX;
    std::int32_t offsetY;
    std::uint32_t divide;
};
void slice(const Params& p) {
    const auto shift = static_cast<std::int32_t>(static_cast<float>(p.frame->width) * progressOf(p));
    const SliceConstants c{p.vertical ? 0 : shift, p.vertical ? shift : 0, static_cast<std::uint32_t>(lineCount(p))};
    // The frame already holds the after image, so the before image can be drawn straight onto it.
    if (!p.invert) {
        p.resource->slice.drawToRender(*p.frame, *p.before, smallConstants(c), nullptr);
        return;
    }
    // Inverted, the after image comes in over the before image.
    std::unique_ptr<Media::ResourceBuffer> after = copyOfFrame(*p.frame);
    // This overwrites the after image in the frame, so the copy above has to come first.
    putIntoFrame(*p.frame, *p.before);
    p.resource->slice.drawToRender(*p.frame, *after, smallConstants(c), nullptr);
}

struct RandomLineConstants {
    float ratio;
    std::uint32_t divideX;
    std::uint32_t divideY;
};
void randomLine(const Params& p) {
    Resource::ResourceService* resources = Resource::ResourceService::instance();
    // The shared pointer keeps the texture alive until the draw below is issued.
    std::shared_ptr<Media::ResourceBuffer> thresholds = resources ? resources->randomTexture.get() : nullptr;
    if (!thresholds) throw System::Exception::fromMessage(kControlPlace, "no random texture.", nullptr);
    const auto n = static_cast<std::uint32_t>(lineCount(p));
    // The line count goes to one of the two axes and the other gets 0. The ratio is t itself, so
    // the invert setting plays no part in this transition.
    auto& constants = smallConstants(RandomLineConstants{p.t, p.vertical ? n : 0, p.vertical ? 0 : n});
    // The two-source draw binds no constants of its own.
    Media::Direct3DService::Get().context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1,
                                                              &constants.buffer);
    p.resource->randomLine.draw2ToRender(*p.frame, *p.before, *thresholds, nullptr);
}

// Finds the shortest shift along the angle that takes an image wholly out of the frame, then
// scales it by the progress. For 1920 × 1080, 0 degrees gives (1920, 0) and 45 degrees gives
// (1080, 1080), since the height is cleared before the width.
void slide(const Params& p) {
    const float a = static_cast<float>(p.angle) * kPi / 180;
    const float c = std::cos(a), s = std::sin(a);
    const auto w = static_cast<float>(p.frame->width), h = static_cast<float>(p.frame->height);
    float dx, dy;
    // The comparison tells which side is cleared first, and it also keeps the divisions sound: the
    // first branch is taken only when c is not 0, and in the second s is not 0 for a frame that
    // has any rows.
    if (std::fabs(h * c) > std::fabs(w * s)) {
        dx = c <= 0 ? -w : w;
        dy = w * s / std::fabs(c);
    } else {
        dx = h * c / std::fabs(s);
        dy = s <= 0 ? -h : h;
    }
    const float k = progressOf(p);
    if (!p.invert) {
        drawOffset(p, *p.before, roundAway(dx * k), roundAway(dy * k));
        return;
    }
    std::unique_ptr<Media::ResourceBuffer> after = copyOfFrame(*p.frame);
    putIntoFrame(*p.frame, *p.before);
    drawOffset(p, *after, roundAway(dx * k), roundAway(dy * k));
}

// Both images move together as one strip, the after image one full side behind the before image.
// For a width of 1920 at t = 0.25 the shifts are 480 and -1440, which are 1920 apart. Inverting
// turns both shifts round, so the strip runs the other way.
void push(const Params& p) {
    const auto w = static_cast<float>(p.frame->width), h = static_cast<float>(p.frame->height);
    float dx = p.vertical ? 0 : w, dy = p.vertical ? -h : 0;
    if (p.invert) dx = -dx, dy = -dy;
    std::unique_ptr<Media::ResourceBuffer> after = copyOfFrame(*p.frame);
    static constexpr float kTransparent[4] = {0, 0, 0, 0};
    clearFrame(*p.frame, kTransparent);
    drawOffset(p, *p.before, roundAway(dx * p.t), roundAway(dy * p.t));
    drawOffset(p, *after, roundAway(dx * (p.t - 1)), roundAway(dy * (p.t - 1)));
}

// The images trade depth while they swing apart sideways. The before image goes from depth 0 to
// 1024 and the after image from 1024 to 0, following the cosine, so both stand at 512 at t = 0.5.
// The sine moves them in opposite directions by up to 0.33 of the side, 633.6 pixels for a width
// of 1920, and brings them back to the middle at the end.
void swap(const Params& p) {
    const float alpha = kPi * p.t;
    const bool vertical = p.vertical != 0;
    const float size = static_cast<float>(vertical ? p.frame->height : p.frame->width);
    float e = std::sin(alpha);
    // The sign flips for an inverted vertical swap but for a horizontal one that is not inverted,
    // so the two directions have opposite defaults.
    if (vertical ? p.invert != 0 : p.invert == 0) e = -e;
    const int axis = vertical ? Render::SectionView::kPositionY : Render::SectionView::kPositionX;
    Render::SectionView beforeView = plainView(), afterView = plainView();
    beforeView.values[axis] = e * size * 0.33f;
    beforeView.values[Render::SectionView::kPositionZ] = (1 - std::cos(alpha)) * 512;
    afterView.values[axis] = -e * size * 0.33f;
    afterView.values[Render::SectionView::kPositionZ] = (1 + std::cos(alpha)) * 512;
    std::unique_ptr<Media::ResourceBuffer> after = copyOfFrame(*p.frame);
    static constexpr float kTransparent[4] = {0, 0, 0, 0};
    clearFrame(*p.frame, kTransparent);
    // The farther image first: the nearer one replaces it where they overlap.
    if (p.t < 0.5f) {
        drawView(p, afterView, *after, false);
        drawView(p, beforeView, *p.before, false);
    } else {
        drawView(p, beforeView, *p.before, false);
        drawView(p, afterView, *after, false);
    }
}

// Depth and fading follow the square of the progress while the turn is even, so the image starts
// to leave slowly. At k = 0.5 it is at depth 2048, turned by 180 degrees, with an alpha of 0.75.
void shrinkRotate(const Params& p) {
    const float k = progressOf(p);
    Render::SectionView view = plainView();
    view.values[Render::SectionView::kPositionZ] = k * k * 8192;
    view.values[Render::SectionView::kRotationZ] = k * 360;
    view.values[Render::SectionView::kAlpha] = 1 - k * k;
    if (!p.invert) {
        drawView(p, view, *p.before, true);
        return;
    }
    std::unique_ptr<Media::ResourceBuffer> after = copyOfFrame(*p.frame);
    putIntoFrame(*p.frame, *p.before);
    drawView(p, view, *after, true);
}

void rotate(const Params& p) {
    std::unique_ptr<Media::ResourceBuffer> after = copyOfFrame(*p.frame);
    static constexpr float kTransparent[4] = {0, 0, 0, 0};
    clearFrame(*p.frame, kTransparent);
    const float angle = p.invert ? -180 * p.t : 180 * p.t;
    const int axis = p.vertical ? Render::SectionView::kRotationX : Render::SectionView::kRotationY;
    Render::SectionView view = plainView();
    // At t = 0.5 the card has turned by 90 degrees and stands edge-on, which hides the change of
    // image. The after image then turns from 270 to 360 degrees or, inverted, from 90 down to 0,
    // and so ends flat.
    if (p.t < 0.5f) {
        view.values[axis] = angle;
        drawView(p, view, *p.before, true);
    } else {
        // The back of the card: turned on by half a turn, so that it is not seen mirrored.
        view.values[axis] = angle + 180;
        drawView(p, view, *after, true);
    }
}

void cubeRotate(const Params& p) {
    std::unique_ptr<Media::ResourceBuffer> after = copyOfFrame(*p.frame);
    static constexpr float kTransparent[4] = {0, 0, 0, 0};
    clearFrame(*p.frame, kTransparent);
    const float size = static_cast<float>(p.vertical ? p.frame->height : p.frame->width);
    const int axis = p.vertical ? Render::SectionView::kRotationX : Render::SectionView::kRotationY;
    const float q = p.invert ? -90.0f : 90.0f;
    // The faces turn about the cube's centre, half a side behind the frame.
    Render::SectionView beforeView = plainView();
    beforeView.values[Render::SectionView::kPositionZ] = size / 2;
    beforeView.values[Render::SectionView::kCenterZ] = size / 2;
    Render::SectionView afterView = beforeView;
    // The two faces stay 90 degrees apart: at t = 0.25 the before image is at 22.5 and the after
    // image at -67.5. Inverting changes both signs.
    beforeView.values[axis] = p.t * q;
    afterView.values[axis] = (p.t - 1) * q;
    // The face turned less from the viewer is drawn last, so that it covers the other one; the
    // order changes at t = 0.5, where both are turned by 45 degrees.
    if (p.t < 0.5f) {
        drawView(p, afterView, *after, true);
        drawView(p, beforeView, *p.before, true);
    } else {
        drawView(p, beforeView, *p.before, true);
        drawView(p, afterView, *after, true);
    }
}

void blurThrough(const Params& p) {
    // The radius rises from 0 to 400 at the middle and falls back, 200 at t = 0.25. The image
    // changes at the peak, where the blur hides the switch.
    const auto r = roundAway((1 - std::fabs(2 * p.t - 1)) * 400);
    BokashiFilter& blurring = EffectService::getDefaultEffect<BokashiFilter>();
    // execute takes the image over, while p.before is merely borrowed, so the before image is
    // cloned.
    std::unique_ptr<Media::ResourceBuffer> image = p.t < 0.5f ? p.before->clone() : copyOfFrame(*p.frame);
    image = blurring.execute(std::move(image), r, 0.0f, BokashiFilter::kRepeat);
    putIntoFrame(*p.frame, *image);
}

// The radial blur grows to 80 % at the middle, where the before image gives way to the after image.
void radialThrough(const Params& p) {
    const float r = (1 - std::fabs(2 * p.t - 1)) * 80;
    BlurFilter& blurring = EffectService::getDefaultEffect<BlurFilter>();
    std::unique_ptr<Media::ResourceBuffer> image = p.t < 0.5f ? p.before->clone() : copyOfFrame(*p.frame);
    std::array<float, 2> unused{};
    image = blurring.execute(*image, unused, r, 0.0f, 0.0f, true);
    putIntoFrame(*p.frame, *image);
}

// The type's value is the index into this table and the names are listed in the same order, so
// moving a row changes what an existing number selects. kFirstWipe must not exceed the number of
// rows, since rowsOf and controlVideo index the table with any smaller type that is not negative.
// The last field holds the kShow bits of the settings the transition displays.
constexpr std::array<SceneChange::SceneChangeDefine, 13> kTransitions{{
    {L"クロスフェード", &crossFade, 0},
    {L"暗転", &fadeToBlack, 0},
    {L"ホワイトアウト", &fadeToWhite, 0},
    {L"スライス", &slice, 37},
    {L"ランダムライン", &randomLine, 36},
    {L"スライド", &slide, 3},
    {L"押し出し", &push, 33},
    {L"スワップ", &swap, 33},
    {L"縮小回転", &shrinkRotate, 1},
    {L"回転", &rotate, 33},
    {L"キューブ回転", &cubeRotate, 33},
    {L"放射ブラー", &radialThrough, 0},
    {L"ぼかし", &blurThrough, 0},
}};

}  // namespace

namespace {

// The built-in transitions, then the wipes numbered on from them.
std::shared_ptr<const EffectItemSelect::SharedList> buildTypeList(const std::vector<std::wstring>& wipes) {
    std::vector<std::wstring> names;
    for (const SceneChange::SceneChangeDefine& row : kTransitions) names.emplace_back(row.name);
    names.insert(names.end(), wipes.begin(), wipes.end());
    return makeOptionList(names);
}

// Built on first use with the built-in names alone. It returns a reference so that
// setTransitionNames can put another list in its place; whoever still holds the earlier shared
// pointer keeps that list alive.
std::shared_ptr<const EffectItemSelect::SharedList>& currentTypeList() {
    static std::shared_ptr<const EffectItemSelect::SharedList> list = buildTypeList({});
    return list;
}

}  // namespace

std::span<const SceneChange::SceneChangeDefine> SceneChange::transitions() { return kTransitions; }

std::uint32_t SceneChange::rowsOf(std::int32_t type) {
    if (type >= kFirstWipe) return kWipeRows;
    if (type < 0) return 0;
    // Both ends are ruled out above, which keeps the index from running below the table or into
    // the wipes' numbers.
    return kTransitions[static_cast<std::size_t>(type)].rows;
}

std::shared_ptr<const EffectItemSelect::SharedList> SceneChange::typeList() { return currentTypeList(); }

// Builds the whole list anew from the built-in names and the given ones, so a second call replaces
// the wipes instead of adding to them.
void SceneChange::setTransitionNames(const std::vector<std::wstring>& names) {
    currentTypeList() = buildTypeList(names);
}

SceneChange::SceneChange() {
    declare(kControl, kVideo, kVideo, L"シーンチェンジ", true);
    // itemCommand answers the resulting change notice, so that the rows shown follow the chosen
    // type.
    type.notifyOnChange = 1;
    // Works on the frame drawn so far: the walk flushes the camera-sorted objects before it.
    readsFrame = 1;
    subMedia = kSubMediaSceneChange;
}

bool SceneChange::itemCommand(ItemCommandRequest& request) {
    if (request.kind != ItemCommandRequest::ItemChanged) return false;
    // Another type shows other rows.
    raiseSettingRefresh(request.section);
    return true;
}

// Hides or shows the controls without touching their values: controlVideo still reads a hidden
// setting, and it comes back as it was when a type that uses it is chosen again.
void SceneChange::updateItemVisibility() {
    const std::uint32_t rows = rowsOf(type.value);
    const auto shown = [rows](std::uint32_t bit) -> std::uint8_t { return (rows & bit) ? 1 : 0; };
    angle.hasControl = shown(kShowAngle);
    divisions.hasControl = shown(kShowDivisions);
    blur.hasControl = shown(kShowBlur);
    invert.hasControl = shown(kShowInvert);
    keepAspect.hasControl = shown(kShowKeepAspect);
    vertical.hasControl = shown(kShowVertical);
}

}  // namespace Effect

namespace Effect {

// Gives back all three shaders or none, since a missing one throws before the resource is
// returned. Where it returns null, controlVideo throws once it has a before image to draw.
std::shared_ptr<SceneChange::CommonResource> SceneChange::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto resource = std::make_shared<CommonResource>();
    const auto load = [](Media::PixelShader& shader, const char* entry) {
        const Platform::Gpu::EmbeddedShader* code =
            effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "SceneChange.hlsl", entry);
        if (!code) throw System::Exception::fromMessage("Effect::SceneChange", "pass not built in.", nullptr);
        shader.loadFromMemory(code->data(), code->size());
    };
    load(resource->slice, "slice");
    load(resource->offsetCopy, "offsetCopy");
    load(resource->randomLine, "randomLine");
    return resource;
}

// For an object from frame 10 to 14, time 12 gives 0.5 and time 14 gives 1, so the last frame
// shows the after image in full. Times outside the object are held at the nearer end.
float SceneChange::progressAt(double time, std::int32_t firstFrame, std::int32_t lastFrame) {
    // A one-frame object still divides by one.
    const double t = (time - firstFrame) / std::max(lastFrame - firstFrame, 1);
    return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

// Has to run before controlVideo on the same section, which takes the before image from
// preInputBuffer. For an object that starts at frame 100 the worker is given 99, the frame just
// ahead of it. Without a worker or a scene the buffer is left alone.
void SceneChange::preInputVideo(Render::RenderSection& section) {
    if (!section.worker || !section.scene) return;
    section.preInputBuffer = section.worker->renderSceneBuffer(*section.scene, section.object.firstFrame - 1,
                                                               section.time, section.layer() - 1);
}

// On entry the target holds the after image, so the early returns below leave that image standing
// with no transition. Shaders that were not created are treated as an error and throw instead.
void SceneChange::controlVideo(Render::RenderSection& section) {
    // The transitions draw in plain screen space.
    section.view.setCameraObject(nullptr);
    section.view.setGroupObject(nullptr);
    if (!section.preInputBuffer) {
        System::Log::warn(kControlPlace, "no before frame buffer");
        return;
    }
    auto* rendered = dynamic_cast<Render::RenderVideoWorker::RenderingBuffer*>(section.preInputBuffer.get());
    if (!rendered || !section.view.target) {
        System::Log::warn(kControlPlace, "invalid before frame buffer");
        return;
    }
    // A copy owned by this call, because fadeThrough overwrites the before image. params carries
    // plain pointers, so this copy has to live until the kernel or the wipe has returned.
    std::unique_ptr<Media::ResourceBuffer> before = rendered->copyToResource(true);
    SceneChangeParams params;
    params.effect = this;
    params.resource = commonResource();
    params.before = before.get();
    params.frame = section.view.target;
    params.t = progressAt(section.time, section.object.firstFrame, section.object.lastFrame);
    // A script may move the angle anywhere: one of many turns still points its own way.
    params.angle = FilterPasses::pixelCount(FilterPasses::turnAngle(angle.getValue(section)));
    params.divisions = FilterPasses::pixelCount(divisions.getValue(section));
    // An infinite blur softens a wipe as the row's largest; a finite one far past it as the most a count holds.
    params.blur = std::max(FilterPasses::pixelCount(FilterPasses::finiteValue(blur, section)), 0);
    params.vertical = vertical.value ? 1 : 0;
    params.invert = invert.value ? 1 : 0;
    params.keepAspect = keepAspect.value ? 1 : 0;
    if (!params.resource) throw System::Exception::fromMessage(kControlPlace, "shaders not created.", nullptr);
    if (type.value >= kFirstWipe) {
        wipe(params, type.value - kFirstWipe);
        return;
    }
    // A negative type has no row in the table; it ends in the warning below and not in a read
    // outside the table.
    const Kernel kernel = type.value >= 0 ? kTransitions[static_cast<std::size_t>(type.value)].kernel : nullptr;
    if (!kernel) {
        System::Log::warn(kControlPlace, "no scene change func");
        return;
    }
    kernel(params);
}

void SceneChange::wipe(const SceneChangeParams& params, std::int32_t index) {
    // Inverting runs the mask's progress backwards and also swaps the blend at the end, so the
    // change still goes from before to after. Where the mask is 0.25, the plain blend takes 0.75
    // of the before image and 0.25 of the frame, the inverted one 0.25 and 0.75.
    const float p = params.invert ? 1 - params.t : params.t;
    // The list of the render resources (this class's own transitions() is the table of built-in rows).
    const Resource::TransitionList* list = TransitionResource::transitions;
    const Resource::TransitionData* entry = list ? list->at(index) : nullptr;
    std::unique_ptr<Media::ResourceBuffer> mask;
    if (entry)
        mask = TransitionMask::create(*entry, params.frame->width, params.frame->height, p, params.blur,
                                      params.keepAspect != 0);
    // No list, no entry for the index and an empty mask all end here, and the frame keeps the
    // after image.
    if (!mask || mask->empty()) {
        System::Log::warn("Effect::SceneChange::wipe", "no scene change mask");
        return;
    }
    builtins()
        .pixelShader(kDualOutputShader)
        .draw2ToRender(*params.frame, *params.before, *mask,
                       blend(params.invert ? kBlendBeforeByMask : kBlendBeforeByInverseMask));
}

}  // namespace Effect
