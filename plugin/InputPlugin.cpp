/*
 * Supplies the shared half of a media reader: throwing defaults for optional operations, the
 * mapping from a time to a frame, the settings section with its extension list, and the scratch
 * buffers for decoding. setupConfig has to run before priority and extText hold saved values;
 * getExtList then works from extText. For audio the order is: lock the mutex of audioScratch(),
 * call prepareSecond, fill the buffer, and hand out a copy through makeBlock.
 */
#include "plugin/InputPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace Plugin {

std::shared_ptr<Media::ImageBuffer> InputFile::readVideo(std::int32_t) {
    // Throws instead of returning empty, since an empty image already means that the frame cannot
    // be delivered.
    throw System::Exception::fromMessage("Plugin::InputFile::readVideo", "not implement.", nullptr);
}

std::shared_ptr<Media::AudioBlockBuffer> InputFile::readAudio(std::uint32_t) {
    throw System::Exception::fromMessage("Plugin::InputFile::readAudio", "not implement.", nullptr);
}

std::int32_t InputFile::timeToFrame(double time) {
    // The small bias keeps times such as 1.16 s at 25 fps (28.999999999999996) on their frame.
    const double exact = double(rate) * time / double(scale) + 1e-9;
    // A time a script gave as no number (0/0) is the first frame; one beyond every frame (an infinity
    // included) holds at the last instead of converting out of range.
    if (std::isnan(exact)) return 0;
    // The clamp works on the double, because converting an out-of-range double to an integer is
    // undefined. With rate 30, scale 1 and 100 frames, 5 s gives 150, is held at 100 and becomes
    // frame 99 below; -0.5 s gives -15, is held at -1 and becomes frame 0.
    const auto frame = static_cast<std::int64_t>(std::clamp(exact, -1.0, double(frameCount)));
    if (frame > std::int64_t(frameCount) - 1) return frameCount - 1;
    return frame < 0 ? 0 : static_cast<std::int32_t>(frame);
}

InputPlugin::InputPlugin() = default;

InputPlugin::~InputPlugin() = default;

void InputPlugin::showSetting(void*) {
    throw System::Exception::fromMessage("Plugin::InputPlugin::showSetting", "not implement.", nullptr);
}

void InputPlugin::fileDrop(const std::wstring&, std::uint32_t, std::uint32_t) {
    throw System::Exception::fromMessage("Plugin::InputPlugin::fileDrop", "not implement.", nullptr);
}

void InputPlugin::setupConfig(std::uint32_t defaultPriority) {
    // The default is set before the binding below loads the saved values, so a section without a
    // stored priority keeps it.
    priority.defaultValue = static_cast<std::int32_t>(defaultPriority);
    priority.setDefault();
    sectionName = "Input." + System::wideToUtf8(name);
    config.setName(sectionName);
    binding_.reset();
    binding_.emplace(config, System::Config::document);
}

namespace {

// The pieces of a comma-separated extension text; empty pieces ("mp4,,mov,") are no extension: a reader
// claiming "" would take every file without one.
std::vector<std::wstring> splitExtensions(const std::wstring& text) {
    std::vector<std::wstring> list;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(L',', start);
        // The last piece has no comma and ends at size(), which moves start past the text and
        // stops the loop. For "mp4,mov" (7 characters) start goes 0, 4, 8.
        if (comma == std::wstring::npos) comma = text.size();
        if (comma > start) list.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return list;
}

std::wstring joinExtensions(const std::vector<std::wstring>& list) {
    std::wstring text;
    for (const std::wstring& extension : list) {
        if (!text.empty()) text += L',';
        text += extension;
    }
    return text;
}

}  // namespace

std::vector<std::wstring> InputPlugin::getExtList() const {
    std::vector<std::wstring> list = splitExtensions(extText.value());
    if (list.empty()) return System::FileName::getFilterExtensions(fileFilter);
    return list;
}

void InputPlugin::setExtText(const std::wstring& text) {
    const std::wstring tidy = joinExtensions(splitExtensions(text));
    const std::wstring own = joinExtensions(System::FileName::getFilterExtensions(fileFilter));
    // The comparison is by exact text: the filter's extensions in another order count as an edited
    // list and are stored.
    extText = tidy == own ? std::wstring() : tidy;
}

void AudioScratch::prepareSecond(std::uint32_t formatTag, std::uint32_t sampleRate, std::uint32_t bits,
                                 std::uint32_t channelCount) {
    format = {};
    format.wFormatTag = static_cast<std::uint16_t>(formatTag);
    format.nChannels = static_cast<std::uint16_t>(channelCount);
    format.nSamplesPerSec = sampleRate;
    format.wBitsPerSample = static_cast<std::uint16_t>(bits);
    format.nBlockAlign = static_cast<std::uint16_t>(bits / 8 * channelCount);
    format.nAvgBytesPerSec = format.nBlockAlign * sampleRate;
    const std::uint64_t bytes = std::uint64_t(bits / 8) * channelCount * sampleRate;
    // 0xFFFFFFE0 is the largest multiple of 32 that fits 32 bits, so the rounding below cannot
    // wrap. 44100 Hz in 16-bit mono needs 88200 bytes, rounded up to 88224.
    if (bytes > 0xFFFFFFE0u)
        throw System::Exception::fromMessage("Plugin::AudioScratch::prepareSecond", "invalid audio format.", nullptr);
    // The allocation is whole 32-byte steps so that float data can be cleared in full steps.
    buffer.allocMemory(static_cast<std::uint32_t>((bytes + 31) & ~std::uint64_t(31)));
    if (buffer.size()) std::memset(buffer.data(), 0, buffer.size());
    // Returns to the exact byte count, from which makeBlock derives the frames: 88200 / 2 = 44100.
    buffer.allocMemory(static_cast<std::uint32_t>(bytes));
}

std::shared_ptr<Media::AudioBlockBuffer> AudioScratch::makeBlock() const {
    Media::DecodedAudio decoded;
    decoded.formatTag = format.wFormatTag;
    decoded.bits = format.wBitsPerSample;
    decoded.channels = format.nChannels;
    decoded.frames = format.nBlockAlign ? buffer.size() / format.nBlockAlign : 0;
    // The bytes are copied, so the scratch buffer can be refilled once the mutex is released.
    decoded.data.allocMemory(buffer.size());
    if (buffer.size()) std::memcpy(decoded.data.data(), buffer.data(), buffer.size());
    return std::make_shared<Media::AudioBlockBuffer>(decoded);
}

VideoScratch& videoScratch() {
    // Built on the first call, which C++ makes thread-safe; all callers share this one object and
    // therefore its mutex.
    static VideoScratch scratch;
    return scratch;
}

AudioScratch& audioScratch() {
    static AudioScratch scratch;
    return scratch;
}

}  // namespace Plugin
