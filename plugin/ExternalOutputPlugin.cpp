#include "plugin/ExternalOutputPlugin.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "media/ImageBuffer.h"
#include "plugin/CommonPluginService.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginFrameFormat.h"
#include "plugin/PluginLibrary.h"
#include "plugin/PluginText.h"
#include "render/RenderSection.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Plugin {

namespace {

constexpr const char* kConstructPlace = "Plugin::ExternalOutputPlugin::ExternalOutputPlugin";
constexpr const char* kInitializePlace = "Plugin::ExternalOutputPlugin::initializeExternalOutputPlugin";
constexpr const char* kVideoPlace = "Plugin::ExternalOutputFile::getVideo";
constexpr const char* kAudioPlace = "Plugin::ExternalOutputFile::getAudio";
// The sample frames one request can get: as many as the block's 32-bit size holds (about six hours of
// 16-bit or three of float sound at 48 kHz); the rest comes on the next call. A request is otherwise held
// only to the scene's sound, so a writer that asks for the whole run at once gets all of it.
constexpr std::int64_t maxAudioRequest(std::uint32_t frameBytes) { return std::int64_t(0xFFFFFFC0u / frameBytes); }

std::atomic<ExternalOutputFile*> gCurrent{nullptr};

// ---- OUTPUT_INFO callbacks: no exception leaves them, and none runs outside a run ----

void* getVideoCallback(std::int32_t frame, std::uint32_t format) noexcept {
    try {
        if (ExternalOutputFile* run = ExternalOutputFile::current())
            return const_cast<void*>(run->getVideo(frame, format));
    } catch (const std::exception& error) {
        System::Log::error(kVideoPlace, "%s", error.what());
    } catch (...) {
    }
    return nullptr;
}

const void* audioOf(std::int32_t start, std::int32_t length, std::uint32_t format, std::int32_t& read) noexcept {
    read = 0;
    try {
        if (ExternalOutputFile* run = ExternalOutputFile::current()) return run->getAudio(start, length, format, read);
    } catch (const std::exception& error) {
        read = 0;
        System::Log::error(kAudioPlace, "%s", error.what());
    } catch (...) {
        read = 0;
    }
    return nullptr;
}

void* getAudioCallback(std::int32_t start, std::int32_t length, std::int32_t* samplesRead,
                       std::uint32_t format) noexcept {
    std::int32_t read = 0;
    const void* data = audioOf(start, length, format, read);
    // The plug-in's memory last, with nothing of the host held.
    if (samplesRead) *samplesRead = read;
    return const_cast<void*>(data);
}

bool isCancelledCallback() noexcept {
    ExternalOutputFile* run = ExternalOutputFile::current();
    return !run || run->cancelled();
}

void setProgressCallback(std::int32_t done, std::int32_t total) noexcept {
    if (ExternalOutputFile* run = ExternalOutputFile::current())
        run->setProgress(static_cast<std::uint32_t>(std::max(done, 0)), static_cast<std::uint32_t>(std::max(total, 0)));
}

void setPreloadCallback(std::int32_t video, std::int32_t audio) noexcept {
    try {
        if (ExternalOutputFile* run = ExternalOutputFile::current()) {
            run->setVideoPreloadCount(static_cast<std::uint32_t>(std::max(video, 1)));
            run->setAudioPreloadCount(static_cast<std::uint32_t>(std::max(audio, 1)));
        }
    } catch (...) {
    }
}

}  // namespace

ExternalOutputPlugin::ExternalOutputPlugin(const std::wstring& path) : OutputPlugin(L"", L"", 0) {
    PluginLibrary::open<OUTPUT_PLUGIN_TABLE>(
        library_, path, "GetOutputPluginTable", "(OUTPUT_PLUGIN_TABLE * (*)())proc", kConstructPlace,
        "Plugin::ExternalOutputPlugin::~ExternalOutputPlugin",
        [this](const OUTPUT_PLUGIN_TABLE* source) { initializeExternalOutputPlugin(source); });
}

ExternalOutputPlugin::ExternalOutputPlugin(const OUTPUT_PLUGIN_TABLE* source, std::shared_ptr<void> holder)
    : OutputPlugin(L"", L"", 0), holder_(std::move(holder)) {
    initializeExternalOutputPlugin(source);
}

ExternalOutputPlugin::~ExternalOutputPlugin() {
    PluginLibrary::close(library_, "Plugin::ExternalOutputPlugin::~ExternalOutputPlugin");
}

void ExternalOutputPlugin::initializeExternalOutputPlugin(const OUTPUT_PLUGIN_TABLE* source) {
    PluginLibrary::copyTable(*this, source, kInitializePlace, "invalid output plugin table", L"OUTPUT_PLUGIN_TABLE");
    if (table.flag == 0) table.flag = OUTPUT_PLUGIN_FLAG_VIDEO | OUTPUT_PLUGIN_FLAG_AUDIO;
    flags = 0;
    if (table.flag & OUTPUT_PLUGIN_FLAG_VIDEO) flags |= kVideo;
    if (table.flag & OUTPUT_PLUGIN_FLAG_AUDIO) flags |= kAudio;
    if (table.flag & OUTPUT_PLUGIN_FLAG_IMAGE) flags |= kCurrentFrameOnly;
    if (table.func_config) flags |= kSetting;
}

std::shared_ptr<OutputFile> ExternalOutputPlugin::createOutputFile() {
    std::wstring path = getDefaultFileName();
    if (!askPath(path, true, true)) return nullptr;
    return std::make_shared<ExternalOutputFile>(path, *this);
}

void ExternalOutputPlugin::showSetting() {
    if (!table.func_config) return;
    const Dialog::FileDialogTemplate::Handle window = fileDialog ? fileDialog : hookWindow;
    const WINDOW_HANDLE native = settingDialogs.nativeWindow ? settingDialogs.nativeWindow(window) : 0;
    MODULE_INSTANCE module = library_.isOpen() ? library_.handle() : nullptr;
    CommonPluginService::callPluginProc([&] { return table.func_config(native, module); }, "table.func_config",
                                        "Plugin::ExternalOutputPlugin::showSetting", information);
}

std::wstring ExternalOutputPlugin::getSettingText() const {
    if (!table.func_get_config_text) return {};
    return CommonPluginService::callPluginProc([&] { return fromUtf16(table.func_get_config_text()); },
                                               "table.func_get_config_text",
                                               "Plugin::ExternalOutputPlugin::getSettingText", information);
}

ExternalOutputFile::ExternalOutputFile(std::wstring path, const ExternalOutputPlugin& writer)
    : OutputFile(std::move(path), writer), writer_(writer) {}

ExternalOutputFile::ExternalOutputFile(std::wstring path, const Edit::Scene& scene, const ExternalOutputPlugin& writer,
                                       OutputService* service)
    : OutputFile(std::move(path), scene, writer.flags, service), writer_(writer) {}

ExternalOutputFile* ExternalOutputFile::current() { return gCurrent.load(std::memory_order_acquire); }

bool ExternalOutputFile::save() {
    const OUTPUT_PLUGIN_TABLE& t = writer_.table;
    if (!t.func_output)
        throw System::Exception::fromMessage("Plugin::ExternalOutputFile::save", "no output function.",
                                             System::wideToUtf8(writer_.name));
    if (frameCount > 1) setVideoPreloadCount(4);
    if (audioSampleCount > 0) setAudioPreloadCount(4);
    const std::u16string file = toUtf16(path);
    OUTPUT_INFO info{};
    info.flag = audioSampleCount > 0 ? OUTPUT_INFO_FLAG_VIDEO | OUTPUT_INFO_FLAG_AUDIO : OUTPUT_INFO_FLAG_VIDEO;
    info.width = width;
    info.height = height;
    info.rate = rate;
    info.scale = scale;
    info.frame_count = frameCount;
    info.audio_rate = audioRate;
    info.audio_channels = 2;
    if (audioSampleCount > std::numeric_limits<std::int32_t>::max()) {
        System::Log::warn("Plugin::ExternalOutputFile::save", L"[%s] the audio is cut at sample 2147483647",
                          writer_.name);
        info.audio_samples = std::numeric_limits<std::int32_t>::max();
    } else {
        info.audio_samples = static_cast<std::int32_t>(audioSampleCount);
    }
    info.save_file = file.c_str();
    info.func_get_video = &getVideoCallback;
    info.func_get_audio = &getAudioCallback;
    info.func_is_cancelled = &isCancelledCallback;
    info.func_set_progress = &setProgressCallback;
    info.func_set_preload = &setPreloadCallback;
    struct RunScope {
        explicit RunScope(ExternalOutputFile* run) { gCurrent.store(run, std::memory_order_release); }
        ~RunScope() { gCurrent.store(nullptr, std::memory_order_release); }
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;
    } scope(this);
    const bool ok = CommonPluginService::callPluginProc([&] { return t.func_output(&info); }, "table.func_output",
                                                        "Plugin::ExternalOutputFile::save", writer_.information);
    // A writer that gives up is a failed export (reported as such), unless it stopped because it was asked.
    if (!ok && !cancelled())
        throw System::Exception::fromMessage("Plugin::ExternalOutputFile::save", "the output plugin failed.",
                                             System::wideToUtf8(writer_.name));
    return ok;
}

const void* ExternalOutputFile::getVideo(std::int32_t frame, std::uint32_t code) {
    std::lock_guard lock(videoMutex_);
    // A writer asking for code 0 gets 24-bit BGR.
    const std::uint32_t format = imageFormatOfLayout(code, 24);
    const auto w = static_cast<std::uint32_t>(std::max(width, 0));
    const auto h = static_cast<std::uint32_t>(std::max(height, 0));
    if (format == 0) {
        // No layout for the code: a zeroed block as large as any layout's (8 bytes a pixel), so reading it as
        // any of them stays inside.
        System::Log::error(kVideoPlace, "invalid video format.");
        const std::uint64_t bytes = std::uint64_t(w) * h * 8;
        videoBlock_.allocMemory(static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFE0u)));
        if (videoBlock_.size()) std::memset(videoBlock_.data(), 0, videoBlock_.size());
        return videoBlock_.data();
    }
    Media::ImageBuffer::getBitmapInfoHeader(videoHeader_, format, w, h);
    videoBlock_.allocMemory(videoHeader_.biSizeImage);
    // Counted from the range's first frame but held to the scene, not the range: a writer may look past
    // either end of what it exports.
    const auto sceneFrame = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t(startFrame) + frame, 0, std::max(lastFrame, 0)));
    const std::shared_ptr<Media::ImageBuffer> image = getVideoImage(sceneFrame, format, true);
    if (!image) {
        System::Log::error(kVideoPlace, "getVideo() failed.");
        if (videoBlock_.size()) std::memset(videoBlock_.data(), 0, videoBlock_.size());
    } else {
        // The conversion writes each row's pixels, not the bytes that pad it to 4: those would otherwise be
        // whatever the block held before (an earlier frame, or freed memory), and go into the writer's file.
        if (videoHeader_.biSizeImage > std::uint64_t(w) * h * videoHeader_.biBitCount / 8 && videoBlock_.size())
            std::memset(videoBlock_.data(), 0, videoBlock_.size());
        image->convertTo(videoHeader_, videoBlock_.data(), videoBlock_.size());
    }
    return videoBlock_.data();
}

const void* ExternalOutputFile::getAudio(std::int32_t start, std::int32_t length, std::uint32_t format,
                                         std::int32_t& samplesRead) {
    std::lock_guard lock(audioMutex_);
    samplesRead = 0;
    if (format != 1 && format != 3) {
        System::Log::error(kAudioPlace, "invalid audio format. (%d)", static_cast<std::int32_t>(format));
        audioBlock_.allocMemory(0);
        return audioBlock_.data();
    }
    // Sized before anything is allocated, to what is left up to the end of the scene's last frame (the
    // sound goes on past the range as the frames do); a run without sound has none. Counted in 64 bits: the
    // scene may end at the highest frame number.
    const std::int64_t sceneEnd = audioSampleCount > 0
                                      ? Render::firstSampleOfFrame(static_cast<std::uint32_t>(std::max(audioRate, 1)),
                                                                   rate, scale, std::int64_t(lastFrame) + 1)
                                      : 0;
    // A start before the range is still the scene's sound; one before the scene has none.
    const std::int64_t first = audioStart + start;
    const std::int64_t left = sceneEnd - first;
    const std::int64_t n = first < 0 || length <= 0 || left <= 0
                               ? 0
                               : std::min({std::int64_t(length), left, maxAudioRequest(format == 1 ? 4u : 8u)});
    samplesRead = static_cast<std::int32_t>(readAudio(first, n, format));
    return audioBlock_.data();
}

std::int64_t ExternalOutputFile::readAudio(std::int64_t s, std::int64_t n, std::uint32_t format) {
    const std::uint32_t frameBytes = format == 1 ? 4 : 8;
    audioBlock_.allocMemory(static_cast<std::uint32_t>(n * frameBytes));
    if (n <= 0) return 0;
    std::memset(audioBlock_.data(), 0, audioBlock_.size());
    const std::int64_t end = s + n;
    const auto audioRateU = static_cast<std::uint32_t>(std::max(audioRate, 1));
    // The frame the first sample falls in, counted in 128 bits: a rate and scale near the 32-bit limit times
    // a late range's sample number run past 64 bits, and a wrapped product started the walk from frames
    // long before the sound asked for, each rendered on the way.
    std::int64_t f = static_cast<std::int64_t>(__int128(s) * rate / (__int128(audioRateU) * scale));
    std::int64_t reached = s;
    // Each frame's sound covers [first sample of f, first sample of f + 1); a frame without sound leaves
    // its span silent and the copy goes on with the next.
    for (; f <= lastFrame && reached < end; ++f) {
        const std::int64_t first = Render::firstSampleOfFrame(audioRateU, rate, scale, f);
        const std::int64_t next = Render::firstSampleOfFrame(audioRateU, rate, scale, f + 1);
        std::shared_ptr<Media::RawAudioBuffer> block = getAudioBuffer(static_cast<std::int32_t>(f), format);
        const std::int64_t blockEnd = block && block->blockAlign == frameBytes ? first + block->frames : next;
        const std::int64_t from = std::max(s, first), to = std::min(end, std::max(blockEnd, next));
        if (block && block->blockAlign == frameBytes) {
            const std::int64_t copyTo = std::min(to, blockEnd);
            if (copyTo > from)
                std::memcpy(audioBlock_.data() + (from - s) * frameBytes,
                            block->data.data() + (from - first) * frameBytes,
                            static_cast<std::size_t>(copyTo - from) * frameBytes);
        }
        if (to > reached) reached = to;
    }
    const std::int64_t delivered = std::min(reached, end) - s;
    audioBlock_.allocMemory(static_cast<std::uint32_t>(delivered * frameBytes));
    return delivered;
}

}  // namespace Plugin
