/*
 * Adapts a plug-in's table of C functions to the host's reader interface. The reader copies the
 * table from a loaded library or from a registered one and derives its flags from it. Its open
 * creates a file object that gets the plug-in's handle, selects tracks and validates the
 * description before its fields are used. Reads then go through scratch buffers: the plug-in fills
 * one, and the host converts the content into an image or audio block of its own. Calls into the
 * plug-in run through a guard under the reader's lock, and the file's destructor gives the handle
 * back.
 */
#include "plugin/ExternalInputPlugin.h"

#include <cstring>
#include <limits>

#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "plugin/CommonPluginService.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginFrameFormat.h"
#include "plugin/PluginLibrary.h"
#include "plugin/PluginText.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Plugin {

namespace {

constexpr const char* kConstructPlace = "Plugin::ExternalInputPlugin::ExternalInputPlugin";
constexpr const char* kInitializePlace = "Plugin::ExternalInputPlugin::initializeExternalInputPlugin";
constexpr const char* kOpenPlace = "Plugin::ExternalInputPlugin::ExternalInputFile::open";

// Integer or float samples in whole bytes (so that one second in the scratch buffer is exactly what the
// plug-in writes), at most 8 channels and a rate the scratch buffer can hold. Layouts of these that the
// block conversion does not take (8-bit, 5.1, ...) still open the file: its pictures stay usable, and its
// blocks come out empty with the conversion's warning.
bool acceptedAudio(const MOBRIX_WAVEFORMATEX& format) {
    // The modulo keeps whole bytes only: 24 bits pass (24 % 8 = 0), while 12 bits lie in the range
    // but fail (12 % 8 = 4).
    const std::uint32_t bits = format.wBitsPerSample;
    return (format.wFormatTag == 1 || format.wFormatTag == 3) && bits >= 8 && bits <= 64 && bits % 8 == 0 &&
           format.nChannels > 0 && format.nChannels <= 8 && format.nSamplesPerSec > 0 &&
           format.nSamplesPerSec <= kMaxSampleRate;
}

}  // namespace

ExternalInputPlugin::ExternalInputPlugin(const std::wstring& path) {
    PluginLibrary::open<INPUT_PLUGIN_TABLE>(
        library_, path, "GetInputPluginTable", "(INPUT_PLUGIN_TABLE*(*)())proc", kConstructPlace,
        "Plugin::ExternalInputPlugin::~ExternalInputPlugin",
        [this](const INPUT_PLUGIN_TABLE* source) { initializeExternalInputPlugin(source); });
}

// Here library_ stays unopened; holder_ is what keeps the table's functions loaded, so it must
// live as long as the reader.
ExternalInputPlugin::ExternalInputPlugin(const INPUT_PLUGIN_TABLE* source, std::shared_ptr<void> holder)
    : holder_(std::move(holder)) {
    initializeExternalInputPlugin(source);
}

ExternalInputPlugin::~ExternalInputPlugin() {
    PluginLibrary::close(library_, "Plugin::ExternalInputPlugin::~ExternalInputPlugin");
}

void ExternalInputPlugin::initializeExternalInputPlugin(const INPUT_PLUGIN_TABLE* source) {
    PluginLibrary::copyTable(*this, source, kInitializePlace, "invalid input plugin table", L"INPUT_PLUGIN_TABLE");
    // Flags are rebuilt from zero, so bits from an earlier table cannot survive a second
    // initialization. A table with the video flag and a func_config ends as kVideo | kSetting.
    flags = 0;
    if (table.flag & INPUT_PLUGIN_FLAG_VIDEO) flags |= kVideo;
    if (table.flag & INPUT_PLUGIN_FLAG_AUDIO) flags |= kAudio;
    if (table.func_config) flags |= kSetting;
    System::Log::verbose(kInitializePlace, L"[%s] INPUT_PLUGIN_TABLE.flag=%d video=%d audio=%d", name,
                         static_cast<std::int32_t>(table.flag), (table.flag & INPUT_PLUGIN_FLAG_VIDEO) ? 1 : 0,
                         (table.flag & INPUT_PLUGIN_FLAG_AUDIO) ? 1 : 0);
}

// The caller must keep the result in a local, since the mutex is released when it is destroyed.
// For a concurrent plug-in the lock is empty and owns nothing. The mutex is not recursive, so code
// holding it must not call another method that locks.
std::unique_lock<std::mutex> ExternalInputPlugin::lockCalls() {
    if (table.flag & INPUT_PLUGIN_FLAG_CONCURRENT) return {};
    return std::unique_lock(mutex_);
}

std::shared_ptr<InputFile> ExternalInputPlugin::open(const std::wstring& path, std::uint32_t track) {
    // shared_from_this needs a reader already owned by a shared_ptr. When the file's open returns
    // false its lock is already released, so the destructor, run as the pointer is dropped, can
    // take it again to close the handle.
    auto file = std::make_shared<ExternalInputFile>(shared_from_this());
    if (!file->open(path, track)) return {};
    return file;
}

void ExternalInputPlugin::showSetting(void* parentWindow) {
    if (!table.func_config) return;
    // The pointer carries a window id as its value and is never dereferenced, hence the conversion
    // through an integer.
    const auto window = static_cast<WINDOW_HANDLE>(reinterpret_cast<std::uintptr_t>(parentWindow));
    // A reader built from a registered table has no library of its own and passes null as the
    // module.
    MODULE_INSTANCE module = library_.isOpen() ? library_.handle() : nullptr;
    const auto lock = lockCalls();
    CommonPluginService::callPluginProc([&] { return table.func_config(window, module); }, "table.func_config",
                                        "Plugin::ExternalInputPlugin::showSetting", information);
}

ExternalInputPlugin::ExternalInputFile::ExternalInputFile(std::shared_ptr<ExternalInputPlugin> reader)
    : reader_(std::move(reader)) {}

ExternalInputPlugin::ExternalInputFile::~ExternalInputFile() {
    // A null handle means func_open never succeeded, so there is nothing to close.
    if (!handle_ || !reader_->table.func_close) return;
    // Destructors are noexcept by default: an exception leaving this one would terminate the
    // process.
    try {
        const auto lock = reader_->lockCalls();
        CommonPluginService::callPluginProc([&] { return reader_->table.func_close(handle_); }, "table.func_close",
                                            "Plugin::ExternalInputPlugin::ExternalInputFile::~ExternalInputFile",
                                            reader_->information);
    } catch (...) {
        // The guard has logged the fault; the file goes in any case.
    }
}

bool ExternalInputPlugin::ExternalInputFile::open(const std::wstring& path, std::uint32_t track) {
    const INPUT_PLUGIN_TABLE& t = reader_->table;
    const std::wstring& pluginName = reader_->information;
    // Both functions are required before anything is opened, so this refusal leaves no handle
    // behind.
    if (!t.func_open || !t.func_info_get) return false;
    // Held to the end of the method, so no other locked call on this reader comes between opening,
    // track selection and the description.
    const auto lock = reader_->lockCalls();
    const std::u16string file = toUtf16(path);
    // Stored in the member at once: whichever later check refuses the file, the destructor finds
    // the handle and closes it.
    handle_ = CommonPluginService::callPluginProc([&] { return t.func_open(file.c_str()); }, "table.func_open",
                                                  kOpenPlace, pluginName);
    if (!handle_) return false;
    std::int32_t videoTracks = 0, audioTracks = 0;
    if ((t.flag & INPUT_PLUGIN_FLAG_MULTI_TRACK) && t.func_set_track) {
        flags |= kTracks;
        const auto setTrack = [&](std::int32_t type, std::int32_t index) {
            return CommonPluginService::callPluginProc([&] { return t.func_set_track(handle_, type, index); },
                                                       "table.func_set_track", kOpenPlace, pluginName);
        };
        // Index -1 selects nothing and asks for the number of tracks; type 0 is video and type 1
        // audio.
        videoTracks = setTrack(0, -1);
        audioTracks = setTrack(1, -1);
        for (const auto& [type, count] : {std::pair{0, videoTracks}, std::pair{1, audioTracks}}) {
            if (count <= 0) continue;
            // A track past the end falls back to the last one, separately for each type: track 5
            // with two video tracks and one audio track selects video 1 and audio 0. The minimum
            // is taken unsigned, so a very large track number cannot turn negative.
            const auto index = static_cast<std::int32_t>(std::min<std::uint32_t>(std::uint32_t(count) - 1, track));
            // The plug-in must answer with the index it was given; any other answer refuses the
            // file.
            if (setTrack(type, index) != index) return false;
        }
        videoTrackCount = static_cast<std::uint32_t>(std::max(videoTracks, 0));
        audioTrackCount = static_cast<std::uint32_t>(std::max(audioTracks, 0));
    }
    INPUT_INFO info{};
    if (!CommonPluginService::callPluginProc([&] { return t.func_info_get(handle_, &info); }, "table.func_info_get",
                                             kOpenPlace, pluginName))
        return false;
    // The description is copied out of the plug-in's memory inside the guard.
    MOBRIX_BITMAPINFOHEADER header{};
    MOBRIX_WAVEFORMATEX wave{};
    const bool hasVideo = (info.flag & INPUT_INFO_FLAG_VIDEO) != 0;
    const bool hasAudio = (info.flag & INPUT_INFO_FLAG_AUDIO) != 0;
    // A stream announced without its format would make the copy below read through null.
    if ((hasVideo && !info.video_format) || (hasAudio && !info.audio_format)) return false;
    CommonPluginService::callPluginProc(
        [&] {
            if (hasVideo) std::memcpy(&header, info.video_format, sizeof(header));
            if (hasAudio) std::memcpy(&wave, info.audio_format, sizeof(wave));
        },
        "memcpy", kOpenPlace, pluginName);
    if (hasVideo) {
        imageFormat = imageFormatOfLayout(header.biCompression, header.biBitCount);
        // The signs are tested before the casts, because a negative size would become a huge
        // unsigned one. Negative heights, the top-down form of bitmap headers, are therefore
        // refused too.
        if (imageFormat == 0 || header.biWidth <= 0 || header.biHeight <= 0 ||
            !acceptedImageSize(std::uint64_t(header.biWidth), std::uint64_t(header.biHeight)) || info.frame_count < 0 ||
            info.rate == 0 || info.scale == 0)
            return false;
        flags |= kVideo;
        frameCount = info.frame_count;
        rate = info.rate;
        scale = info.scale;
        width = static_cast<std::uint32_t>(header.biWidth);
        height = static_cast<std::uint32_t>(header.biHeight);
    }
    if (hasAudio) {
        // An unacceptable sound format refuses the whole file, even when its video passed.
        if (!acceptedAudio(wave) || info.audio_sample_count < 0) return false;
        flags |= kAudio;
        audioSampleCount = info.audio_sample_count;
        audioFormatTag = wave.wFormatTag;
        channels = wave.nChannels;
        sampleRate = wave.nSamplesPerSec;
        bitsPerSample = wave.wBitsPerSample;
    }
    if (info.flag & INPUT_INFO_FLAG_TIME_TO_FRAME) flags |= kTimeToFrame;
    const bool tracks = (flags & kTracks) != 0;
    System::Log::verbose(kOpenPlace, L"[%s] INPUT_INFO.flag=%d video=%d audio=%d multitrack=%d time2frame=%d",
                         reader_->name, static_cast<std::int32_t>(info.flag), hasVideo ? (tracks ? videoTracks : 1) : 0,
                         hasAudio ? (tracks ? audioTracks : 1) : 0, tracks ? 1 : 0, (flags & kTimeToFrame) ? 1 : 0);
    return true;
}

std::shared_ptr<Media::ImageBuffer> ExternalInputPlugin::ExternalInputFile::readVideo(std::int32_t frame) {
    const INPUT_PLUGIN_TABLE& t = reader_->table;
    if (!hasVideo() || !t.func_read_video) return {};
    VideoScratch& scratch = videoScratch();
    // Held until the return, because the conversion still reads the scratch after the plug-in's
    // lock is gone.
    std::lock_guard scratchLock(scratch.mutex);
    Media::ImageBuffer::getBitmapInfoHeader(scratch.header, imageFormat, width, height);
    scratch.buffer.allocMemory(scratch.header.biSizeImage);
    {
        // The inner scope ends this lock before the conversion, so other calls can enter the
        // plug-in meanwhile.
        const auto lock = reader_->lockCalls();
        void* buffer = scratch.buffer.data();
        CommonPluginService::callPluginProc(
            [&] { return t.func_read_video(handle_, frame, buffer); }, "table.func_read_video",
            "Plugin::ExternalInputPlugin::ExternalInputFile::readVideo", reader_->information);
    }
    auto image = Media::ImageBuffer::makeShared(imageFormat, width, height);
    image->convertFrom(scratch.header, scratch.buffer.data(), scratch.buffer.size());
    return image;
}

std::shared_ptr<Media::AudioBlockBuffer> ExternalInputPlugin::ExternalInputFile::readAudio(std::uint32_t block) {
    const INPUT_PLUGIN_TABLE& t = reader_->table;
    if (!hasAudio() || !t.func_read_audio) return {};
    AudioScratch& scratch = audioScratch();
    std::lock_guard scratchLock(scratch.mutex);
    // Prepared before the range check, since the early return also builds its block from this
    // scratch.
    scratch.prepareSecond(audioFormatTag, sampleRate, bitsPerSample, channels);
    // A block is one second, so block 3 at 48000 Hz starts at sample 144000. The product needs 64
    // bits: at that rate block 44739 starts at 2147472000, which still fits the table's 32-bit
    // position, and block 44740 does not.
    const std::int64_t start = std::int64_t(block) * sampleRate;
    if (start > std::numeric_limits<std::int32_t>::max()) {
        // The table's sample positions are 32 bits: what lies beyond is silence.
        if (!warnedAudioEnd_.exchange(true))
            System::Log::warn("Plugin::ExternalInputPlugin::ExternalInputFile::readAudio",
                              L"[%s] audio past sample 2147483647 is not read", reader_->name);
        return scratch.makeBlock();
    }
    {
        const auto lock = reader_->lockCalls();
        void* buffer = scratch.buffer.data();
        const auto first = static_cast<std::int32_t>(start);
        const auto length = static_cast<std::int32_t>(sampleRate);
        CommonPluginService::callPluginProc(
            [&] { return t.func_read_audio(handle_, first, length, buffer); }, "table.func_read_audio",
            "Plugin::ExternalInputPlugin::ExternalInputFile::readAudio", reader_->information);
    }
    return scratch.makeBlock();
}

std::int32_t ExternalInputPlugin::ExternalInputFile::timeToFrame(double time) {
    const INPUT_PLUGIN_TABLE& t = reader_->table;
    // The flag comes from the opened file's description, so files of one plug-in may differ;
    // without the flag or the function the base class converts the time.
    if (!(flags & kTimeToFrame) || !t.func_time_to_frame) return InputFile::timeToFrame(time);
    const auto lock = reader_->lockCalls();
    return CommonPluginService::callPluginProc(
        [&] { return t.func_time_to_frame(handle_, time); }, "table.func_time_to_frame",
        "Plugin::ExternalInputPlugin::ExternalInputFile::timeToFrame", reader_->information);
}

}  // namespace Plugin
