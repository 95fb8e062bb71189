#include "plugin/OutputFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <new>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "effects/ResizeFilter.h"
#include "media/RenderBuffer.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "render/RenderService.h"
#include "system/Log.h"
#include "system/Singleton.h"

namespace Plugin {

namespace {

// In the two export caches every entry counts as one unit of the limit (a mebibyte each).
constexpr std::uint64_t kEntryUnit = 1ull << 20;

std::int64_t roundHalfAway(double value) { return static_cast<std::int64_t>(std::llround(value)); }

constexpr const char* kVideoPlace = "Plugin::OutputFile::getVideoImage";
constexpr const char* kAudioPlace = "Plugin::OutputFile::getAudioBuffer";

// A frame's failure on its way to the writer, with the reason.
void logFailure(const char* place, std::int32_t frame, const std::exception& e) noexcept {
    try {
        if (dynamic_cast<const std::bad_alloc*>(&e))
            System::Log::error(place, "frame %d: out of memory", frame);
        else
            System::Log::error(place, "frame %d: %s", frame, e.what() ? e.what() : "");
    } catch (...) {
        // Nothing more can be said; the frame still ends empty.
    }
}

void logFrameFailure(std::int32_t frame, const std::exception& e) noexcept { logFailure(kVideoPlace, frame, e); }

// The last frame loaded ahead of f: half the pre-load count on, never past the scene's last frame. Counted
// in 64 bits, and the loops stop at it, so that a scene ending at the highest frame number does not count
// past it.
std::int32_t preloadWindowEnd(std::int32_t f, std::int32_t lastFrame, std::uint32_t preloadCount) {
    const std::int64_t ahead = std::int64_t(f) + preloadCount / 2;
    return static_cast<std::int32_t>(std::min<std::int64_t>(lastFrame, std::max<std::int64_t>(ahead, 0)));
}

}  // namespace

OutputFile::OutputFile(std::wstring path, const OutputPlugin& writer)
    : OutputFile(std::move(path), *System::Singleton<Edit::EditService>::instance()->currentScene, writer.flags,
                 writer.service ? writer.service : System::Singleton<OutputService>::instance()) {}

OutputFile::OutputFile(std::wstring path, const Edit::Scene& scene, std::uint32_t writerFlags, OutputService* service)
    : path(std::move(path)), service(service) {
    takeRange(scene, writerFlags);
    if (service) {
        service->frameReadBack().flush();
        service->frameCache().flush();
        service->frameCache().clear();
        service->frameCache().setCacheSize(1);
        service->audioCache().flush();
        service->audioCache().clear();
        service->audioCache().setCacheSize(1);
    }
}

OutputFile::~OutputFile() = default;

void OutputFile::takeRange(const Edit::Scene& scene, std::uint32_t writerFlags) {
    width = scene.outputWidth ? scene.outputWidth : scene.width;
    height = scene.outputHeight ? scene.outputHeight : scene.height;
    rate = scene.videoRate;
    scale = scene.videoScale;
    audioRate = scene.audioRate;
    sceneId = scene.id;
    lastFrame = scene.length;
    startFrame = 0;
    std::int32_t end = scene.length;
    if (scene.selectFrameStart >= 0 && scene.selectFrameEnd >= 0) {
        startFrame = std::min(scene.selectFrameStart, scene.length);
        end = std::min(scene.selectFrameEnd, scene.length);
    }
    // Counted in 64 bits: a range from frame 0 to the highest frame number holds one frame more than the
    // count can say, and takes the most it can instead of a negative count.
    frameCount = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(end) - startFrame + 1, INT32_MAX));
    if (scene.outputAudio && rate > 0) {
        audioStart = roundHalfAway(static_cast<double>(audioRate) * startFrame * scale / rate);
        audioSampleCount = roundHalfAway(static_cast<double>(audioRate) * frameCount * scale / rate);
    } else {
        audioStart = 0;
        audioSampleCount = 0;
    }
    if (writerFlags & OutputPlugin::kCurrentFrameOnly) {
        notify = false;
        startFrame = scene.getCursorFrame();
        frameCount = 1;
        audioSampleCount = 0;
    }
}

void OutputFile::setVideoPreloadCount(std::uint32_t n) {
    videoPreloadCount = std::max<std::uint32_t>(n, 1);
    if (service) service->frameCache().setCacheSize(videoPreloadCount);
}

void OutputFile::setAudioPreloadCount(std::uint32_t n) {
    audioPreloadCount = std::max<std::uint32_t>(n, 1);
    if (service) service->audioCache().setCacheSize(audioPreloadCount);
}

std::shared_ptr<Media::ImageBuffer> OutputFile::getVideoImage(std::int32_t frame, std::uint32_t format, bool alpha) {
    if (!service || !service->render()) return nullptr;
    auto& cache = service->frameCache();
    Render::RenderVideoWorker& video = service->render()->video();
    Media::FrameReadBack& readBack = service->frameReadBack();
    const std::int32_t f = std::clamp(frame, 0, std::max(lastFrame, 0));
    const std::uint32_t outWidth = static_cast<std::uint32_t>(width), outHeight = static_cast<std::uint32_t>(height);
    const std::uint32_t scene = sceneId;
    const auto keyOf = [format, alpha](std::int32_t k) { return OutputService::frameCacheKey(k, format, alpha); };
    // A frame is reserved in the cache and rendered straight away; its read-back thread completes it. The
    // render of the next frame then overlaps the conversion and read of this one, which a load on the
    // cache's own thread (waiting for each frame) would not allow. Whatever way a request ends, its key
    // ends: a frame the renderer drops (its scene deleted) drops the callback and with it the guard.
    const auto render = [&cache, &video, &readBack, scene, format, alpha, outWidth, outHeight](std::int64_t key,
                                                                                               std::int32_t k) {
        struct KeyGuard {
            System::PreLoadCache<std::int64_t, Media::ImageBuffer>& cache;
            std::int64_t key;
            bool completed = false;
            void complete(std::shared_ptr<Media::ImageBuffer> image) {
                completed = true;
                if (image)
                    cache.complete(key, std::move(image), kEntryUnit);
                else
                    cache.abandon(key);
            }
            ~KeyGuard() {
                if (!completed) cache.abandon(key);
            }
        };
        std::shared_ptr<KeyGuard> guard(new KeyGuard{cache, key});
        // The conversion runs on the render and read-back threads, where an exception would end the program:
        // a frame that cannot be brought to the output size or read back (a texture larger than the GPU
        // makes, memory) is logged with the reason and reaches the writer as no frame.
        video.requestRenderingFrame(Render::kTaskOther, scene, k,
                                    [&readBack, format, alpha, outWidth, outHeight, guard, k](
                                        std::int32_t, Media::RenderBuffer& image, Anchor::AnchorList&) {
                                        const auto done = [guard, k](std::shared_ptr<Media::ImageBuffer> result) {
                                            try {
                                                guard->complete(std::move(result));
                                            } catch (const std::exception& e) {
                                                logFrameFailure(k, e);
                                                guard->complete(nullptr);
                                            }
                                        };
                                        try {
                                            if (image.width == outWidth && image.height == outHeight) {
                                                readBack.read(image, format, alpha, done);
                                            } else {
                                                Media::RenderBuffer resized;
                                                resized.createTexture2D(outWidth, outHeight);
                                                Effect::ResizeFilter::resample(resized, image);
                                                readBack.read(resized, format, alpha, done);
                                            }
                                        } catch (const std::exception& e) {
                                            logFrameFailure(k, e);
                                            guard->complete(nullptr);
                                        }
                                    });
    };
    const std::int32_t windowEnd = preloadWindowEnd(f, lastFrame, videoPreloadCount);
    for (std::int32_t k = f; k <= windowEnd; ++k) {
        if (cache.reserve(keyOf(k))) render(keyOf(k), k);
        if (k == windowEnd) break;
    }
    // Held, or in flight and waited for. A frame let go from the cache between its completion and this
    // call is rendered once more.
    if (std::shared_ptr<Media::ImageBuffer> image = cache.get(keyOf(f), nullptr)) return image;
    if (cache.reserve(keyOf(f))) render(keyOf(f), f);
    return cache.get(keyOf(f), nullptr);
}

std::shared_ptr<Media::RawAudioBuffer> OutputFile::getAudioBuffer(std::int32_t frame, std::uint32_t formatTag) {
    if (!service || !service->audioRenderer) return nullptr;
    auto& cache = service->audioCache();
    const OutputService::AudioRenderer& renderer = service->audioRenderer;
    const std::int32_t f = std::clamp(frame, 0, std::max(lastFrame, 0));
    const std::uint32_t scene = sceneId;
    const std::uint32_t layout = formatTag == 1 ? 1 : 3;
    const auto keyOf = [layout](std::int32_t k) { return OutputService::audioCacheKey(k, layout); };
    const auto loader = [&cache, &renderer, scene, layout, keyOf](std::int32_t k) {
        return [&cache, &renderer, scene, layout, keyOf, k] {
            // A block that cannot be converted (memory) is logged and reaches the writer as no audio.
            try {
                std::unique_ptr<Media::AudioBuffer> audio = renderer(scene, k);
                std::shared_ptr<Media::RawAudioBuffer> raw;
                if (audio) {
                    raw = std::make_shared<Media::RawAudioBuffer>();
                    raw->channels = 2;
                    raw->formatTag = layout;
                    raw->bits = layout == 1 ? 16 : 32;
                    raw->blockAlign = layout == 1 ? 4 : 8;
                    audio->convertTo(*raw);
                }
                cache.complete(keyOf(k), std::move(raw), kEntryUnit);
            } catch (const std::exception& e) {
                logFailure(kAudioPlace, k, e);
            }
        };
    };
    const std::int32_t windowEnd = preloadWindowEnd(f, lastFrame, audioPreloadCount);
    for (std::int32_t k = f; k <= windowEnd; ++k) {
        cache.request(keyOf(k), loader(k));
        if (k == windowEnd) break;
    }
    return cache.get(keyOf(f), loader(f));
}

}  // namespace Plugin
