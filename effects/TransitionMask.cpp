/*
 * Turns a transition entry and a progress into a mask image of the requested size. Drawing enters
 * at create, which hands an entry without a path to createFromImage and otherwise goes by kind:
 * clock and straight wipes clip an opaque black buffer, shapes paint a white figure into a
 * transparent one. Picture masks take one shader pass, steered by the constants from
 * imageConstants. The wipes run on the registered prototype filters and the picture pass on the
 * shader list's own constant buffer, so the drawing works on shared state.
 */
#include "effects/TransitionMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "effect/EffectService.h"
#include "effects/AngleClipFilter.h"
#include "effects/BokashiFilter.h"
#include "effects/LineClipFilter.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "media/Surface.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "media/pipeline/SamplerStateList.h"
#include "media/resource/PathData.h"
#include "media/resource/ResourceService.h"
#include "media/resource/TransitionList.h"
#include "render/CacheService.h"
#include "system/Log.h"

namespace Effect {

namespace {

// Both numbers pick entries of lists kept elsewhere, so a change of numbering there has to be
// followed here.
constexpr std::uint32_t kImageMaskShader = 27;
constexpr std::size_t kImageMaskSampler = 1;

std::unique_ptr<Media::ResourceBuffer> newBuffer(std::uint32_t width, std::uint32_t height, const float colour[4]) {
    // The clear writes every pixel, so the buffer may reuse released storage.
    auto buffer = Media::ResourceBuffer::makeOverwritten(width, height);
    buffer->clear(colour);
    return buffer;
}

// A wipe runs from 0 to 1. A progress past either end (a script can give any number) draws as that end,
// and one that is no number as the start, so that a figure never grows without bound and the clock hand
// never turns on past its full circle.
float heldProgress(float progress) {
    // The test must come first: clamp compares, every comparison with NaN is false, and the NaN
    // would pass through unchanged.
    if (std::isnan(progress)) return 0;
    return std::clamp(progress, 0.0f, 1.0f);
}

// The size of a shape wipe's figure at the (held) progress.
std::pair<float, float> shapeSize(const Resource::TransitionData& entry, float w, float h, float progress,
                                  bool keepAspect) {
    // With 1920 x 1080, scale 1 and progress 0.5 the figure is 960 x 960 here, from the longer
    // side, and 960 x 540 below, where it follows the proportions of the mask.
    if (keepAspect) return {progress * std::max(w, h) * entry.scale, progress * std::max(w, h) * entry.scale};
    return {progress * entry.scale * w, progress * entry.scale * h};
}

void fillShape(Media::ResourceBuffer& buffer, const Resource::PathData& path, float x, float y, float w, float h) {
    // A shape of no size covers nothing; the cleared buffer is the mask.
    if (!(w > 0) || !(h > 0)) return;
    static constexpr float kWhite[4] = {1, 1, 1, 1};
    Media::Surface surface = buffer.getSurface();
    Media::SurfaceDrawScope scope(surface);
    std::shared_ptr<Platform::Draw2d::SolidColorBrush> brush = Resource::ColorBrush::create(kWhite);
    std::shared_ptr<Platform::Draw2d::PathGeometry> geometry = path.createPathGeometry(x, y, w, h);
    scope.context().fillGeometry(*geometry, *brush);
    scope.end();
}

// The set lives as long as the process and is keyed by path, so a file replaced under the same
// name is not reported again.
void warnTooLargeOnce(const std::wstring& file, const Media::ImageBuffer& image) {
    static std::mutex mutex;
    static std::set<std::wstring> warned;
    {
        // Held only for the lookup; the log call runs after the lock is released.
        const std::lock_guard<std::mutex> lock(mutex);
        if (!warned.insert(file).second) return;
    }
    System::Log::warn("Effect::TransitionMask::createFromImage",
                      L"transition image %s is too large (%u x %u pixels, at most %u x %u): no mask", file, image.width,
                      image.height, Media::ResourceBuffer::kMaxSize, Media::ResourceBuffer::kMaxSize);
}

}  // namespace

// Places a band of brightness, 2e wide, that slides down as the progress grows. At 0 it spans 1 to
// 1 + 2e, at 1 it spans -2e to 0, so it lies outside the range 0 to 1 at both ends. Softness 0
// gives e = 16 / 384, about 0.042, so the band keeps some width even then; at progress 0.5 it runs
// from about 0.458 to 0.542.
TransitionMask::ImageConstants TransitionMask::imageConstants(std::uint32_t width, std::uint32_t height,
                                                              std::uint32_t imageWidth, std::uint32_t imageHeight,
                                                              float progress, std::int32_t softness, bool keepAspect) {
    ImageConstants c;
    const float e = static_cast<float>(softness + 16) / 384.0f;
    const float centre = 1 - (2 * e + 1) * progress + e;
    c.low = centre - e;
    c.high = centre + e;
    // The ratio a is the picture's aspect divided by the mask's. A 1000 x 1000 picture for a 1920
    // x 1080 mask gives 0.5625, so scaleY becomes 0.5625 and scaleX stays 1. The two tests keep
    // the divisor from being zero.
    if (keepAspect && width > 0 && imageHeight > 0) {
        // The products in 32 bits, as the sizes of real images never come near their limit.
        const auto num = static_cast<std::int32_t>(height * imageWidth);
        const auto den = static_cast<std::int32_t>(width * imageHeight);
        const float a = static_cast<float>(num) / static_cast<float>(den);
        if (a >= 1)
            c.scaleX = 1 / a;
        else
            c.scaleY = a;
    }
    return c;
}

// Has to size the figure exactly as create does, or a caller relying on the answer would disagree
// with the drawn mask.
bool TransitionMask::coversNothing(const Resource::TransitionData& entry, std::uint32_t width, std::uint32_t height,
                                   float progress, bool keepAspect) {
    // Other kinds answer false even at progress 0: false does not promise that something is
    // visible.
    if (!entry.path || entry.kind != Resource::TransitionKind::Shape) return false;
    const auto [sw, sh] =
        shapeSize(entry, static_cast<float>(width), static_cast<float>(height), heldProgress(progress), keepAspect);
    return !(sw > 0) || !(sh > 0);
}

std::unique_ptr<Media::ResourceBuffer> TransitionMask::create(const Resource::TransitionData& entry,
                                                              std::uint32_t width, std::uint32_t height, float progress,
                                                              std::int32_t softness, bool keepAspect) {
    if (width == 0 || height == 0) return nullptr;
    progress = heldProgress(progress);
    // The missing path alone decides this; the entry's kind is not looked at for a picture.
    if (!entry.path) return createFromImage(entry, width, height, progress, softness, keepAspect);
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    static constexpr float kOpaqueBlack[4] = {0, 0, 0, 1};
    static constexpr float kTransparent[4] = {0, 0, 0, 0};
    std::unique_ptr<Media::ResourceBuffer> buffer;
    switch (entry.kind) {
        // The angle goes from -360 at progress 0 through -270 at 0.25 to 0 at 1.
        case Resource::TransitionKind::Clock:
            buffer = newBuffer(width, height, kOpaqueBlack);
            EffectService::getDefaultEffect<AngleClipFilter>().execute(buffer, 90.0f, (1 - progress) * -360.0f, 0, 0,
                                                                       softness, false);
            return buffer;
        // The line's offset runs from minus half the width to plus half: for 1920 pixels, -960 at
        // progress 0, 0 at 0.5 and 960 at 1. The vertical wipe does the same with the height.
        case Resource::TransitionKind::Horizontal:
            buffer = newBuffer(width, height, kOpaqueBlack);
            EffectService::getDefaultEffect<LineClipFilter>().execute(buffer, -90.0f, 0, (progress - 0.5f) * w, 0,
                                                                      softness);
            return buffer;
        case Resource::TransitionKind::Vertical:
            buffer = newBuffer(width, height, kOpaqueBlack);
            EffectService::getDefaultEffect<LineClipFilter>().execute(buffer, 0.0f, 0, 0, (progress - 0.5f) * h,
                                                                      softness);
            return buffer;
        case Resource::TransitionKind::Shape:
            break;
    }
    buffer = newBuffer(width, height, kTransparent);
    const auto [sw, sh] = shapeSize(entry, w, h, progress, keepAspect);
    // Centres the figure. A scale above 1 can make it larger than the mask, and the corner then
    // turns negative: 2880 wide in 1920 starts at -480.
    fillShape(*buffer, *entry.path, (w - sw) * 0.5f, (h - sh) * 0.5f, sw, sh);
    // The blur takes over the buffer and gives one back, so the result must be assigned again.
    if (softness > 0)
        buffer = EffectService::getDefaultEffect<BokashiFilter>().execute(std::move(buffer), softness, 0.0f,
                                                                          BokashiFilter::kRepeat);
    return buffer;
}

std::unique_ptr<Media::ResourceBuffer> TransitionMask::createFromImage(const Resource::TransitionData& entry,
                                                                       std::uint32_t width, std::uint32_t height,
                                                                       float progress, std::int32_t softness,
                                                                       bool keepAspect) {
    // Can be called without going through create, hence its own checks of size and progress.
    Cache::CacheService* caches = Cache::CacheService::instance();
    if (!caches || width == 0 || height == 0) return nullptr;
    progress = heldProgress(progress);
    std::shared_ptr<Media::ImageBuffer> image = caches->image.getImageFile(entry.file);
    if (!image) return nullptr;
    // Checked before the picture is converted to a texture below.
    if (image->width > Media::ResourceBuffer::kMaxSize || image->height > Media::ResourceBuffer::kMaxSize) {
        // Such a picture reads but cannot become a texture; its mask is empty, as for one that does not
        // read, and the user learns which file it is (once: every frame of the wipe asks again).
        warnTooLargeOnce(entry.file, *image);
        return nullptr;
    }
    Media::ResourceBuffer source(*image, Media::ConvertOptions{});
    if (source.empty()) return nullptr;
    // The threshold pass writes every pixel, so the mask may reuse released storage.
    auto target = Media::ResourceBuffer::makeOverwritten(width, height);

    Shader::BuiltinShaderList* shaders = Shader::BuiltinShaderList::current();
    // Unlike an unreadable picture, which yields no mask, a missing shader list is an error and
    // throws.
    if (!shaders)
        throw System::Exception::fromMessage("Effect::TransitionMask::createFromImage", "no built-in shaders.",
                                             nullptr);
    const ImageConstants c = imageConstants(width, height, source.width, source.height, progress, softness, keepAspect);
    // ImageConstants fills only the first 16 bytes; clearing the rest keeps values of an earlier
    // pass out. The update must follow the copy and precede the draw, which reads the uploaded
    // constants.
    std::memset(shaders->smallConstants.data.bytes, 0, sizeof(shaders->smallConstants.data.bytes));
    std::memcpy(shaders->smallConstants.data.bytes, &c, sizeof(c));
    shaders->smallConstants.update();
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    d3d.bindPixelSampler0(d3d.samplerStates->get(kImageMaskSampler));
    shaders->pixelShader(kImageMaskShader).draw(*target, source, shaders->smallConstants, nullptr);
    return target;
}

}  // namespace Effect
