#pragma once
// Every media file enters the editor through a reader: a Plugin::InputPlugin knows a set of extensions and
// opens a file into a Plugin::InputFile, which describes the file's video and audio and delivers single
// frames as CPU images and audio as one-second blocks. The input service owns the readers, chooses one for
// a file and keeps open files (plugin/InputService.h).
//
// Each reader has a settings section "Input." + its name with "priority" (lower is asked first) and "ext"
// (a comma-separated list replacing the extensions of its file filter; empty keeps them).
//
// readVideo, readAudio and timeToFrame are called from several threads, also for one file at once. A reader
// that decodes holds the mutex of the shared scratch buffer it uses (InputScratch) for the whole read, so
// one frame and one audio block are decoded at a time in the process, and a file's decoding state (the
// last decoded frame, the audio decoder's position) is only touched under that mutex.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/AudioBuffer.h"
#include "media/AudioDecompressor.h"
#include "media/ImageBuffer.h"
#include "system/AlignedBuffer.h"
#include "system/Config.h"

namespace Plugin {

class InputPlugin;

// What a reader accepts from a file's own size fields; larger values are refused, so that a broken file
// cannot make a read allocate gigabytes.
inline constexpr std::uint32_t kMaxImageSide = 16384;
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t(1) << 27;
inline constexpr std::uint32_t kMaxSampleRate = 768000;

inline bool acceptedImageSize(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

class InputFile {
public:
    static constexpr std::uint32_t kVideo = 1;
    static constexpr std::uint32_t kAudio = 2;
    static constexpr std::uint32_t kTracks = 4;
    static constexpr std::uint32_t kTimeToFrame = 8;

    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    virtual ~InputFile() = default;

    // A new image of width × height in imageFormat; empty when the frame cannot be delivered. The base
    // throws "not implement.".
    virtual std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame);
    // The samples [block × sampleRate, (block + 1) × sampleRate) as planar float; samples past the end are
    // silent. The base throws "not implement.".
    virtual std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::uint32_t block);
    // The frame shown at that time, within [0, frameCount − 1].
    virtual std::int32_t timeToFrame(double time);

    InputPlugin* plugin = nullptr;  // the reader that opened it; set by the input service
    std::uint32_t flags = 0;
    std::int32_t frameCount = 0;
    std::uint32_t imageFormat = 0;  // a DXGI format number (Media::ImageFormat)
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rate = 0;
    std::uint32_t scale = 0;
    std::uint32_t videoTrackCount = 0;
    std::int64_t audioSampleCount = 0;
    std::uint32_t audioFormatTag = 0;  // 1 integer PCM, 3 float
    std::uint32_t bitsPerSample = 0;
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t audioTrackCount = 0;

    bool hasVideo() const { return (flags & kVideo) != 0; }
    bool hasAudio() const { return (flags & kAudio) != 0; }
};

class InputPlugin {
public:
    static constexpr std::uint32_t kVideo = 1;
    static constexpr std::uint32_t kAudio = 2;
    static constexpr std::uint32_t kSetting = 4;
    static constexpr std::uint32_t kImage = 8;
    static constexpr std::uint32_t kFileDrop = 16;

    InputPlugin();
    InputPlugin(const InputPlugin&) = delete;
    InputPlugin& operator=(const InputPlugin&) = delete;
    // Writes "priority" and "ext" back when the settings were loaded.
    virtual ~InputPlugin();

    // The file opened, or empty when this reader cannot open it. May throw.
    virtual std::shared_ptr<InputFile> open(const std::wstring& path, std::uint32_t track) = 0;
    // The reader's own settings dialog over the parent, the native (X11) id of one of the program's windows
    // (0 without one), as a plug-in's dialog takes it. The base throws "not implement.".
    virtual void showSetting(void* parentWindow);
    virtual void fileDrop(const std::wstring& path, std::uint32_t layer, std::uint32_t frame);

    // Section "Input." + name; the priority defaults to defaultPriority; loads the saved values. The group
    // stays bound to the settings document, so that a save of the document as it stands (an end of the
    // process that releases nothing) holds the reader's values too.
    void setupConfig(std::uint32_t defaultPriority);
    // The extension text split at "," without empty pieces, or (when that leaves none) the file filter's
    // extensions (lower case).
    std::vector<std::wstring> getExtList() const;
    // Stores an edited list without its empty pieces; the filter's own list (or an empty text) stores an
    // empty text.
    void setExtText(const std::wstring& text);

    std::wstring name;
    std::wstring fileFilter;  // pairs of text and patterns, each ended by a NUL, the list by an empty text
    std::wstring information;
    std::uint32_t flags = 0;
    std::string sectionName;
    System::Config::Group config;
    System::Config::Int priority{config, "priority", 0};
    System::Config::String extText{config, "ext", L""};

private:
    // Last: it writes the parameters back before they go.
    std::optional<System::Config::GroupBinding> binding_;
};

// The two decode scratch buffers of the process, each with its own mutex (see the top of this file).
struct VideoScratch {
    std::mutex mutex;
    System::AlignedBuffer buffer;
    Media::BitmapInfoHeader header;
};
struct AudioScratch {
    std::mutex mutex;
    System::AlignedBuffer buffer;
    Media::WaveFormatEx format;

    // Describes the buffer with the format and sizes it to exactly one second, zero-filled so that a short
    // read leaves silence. Call with the mutex held.
    void prepareSecond(std::uint32_t formatTag, std::uint32_t sampleRate, std::uint32_t bits, std::uint32_t channels);
    // A block buffer from the buffer's bytes. Call with the mutex held.
    std::shared_ptr<Media::AudioBlockBuffer> makeBlock() const;
};
VideoScratch& videoScratch();
AudioScratch& audioScratch();

}  // namespace Plugin
