#include "plugin/AviFileReader.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <mutex>

#include "plugin/RiffFile.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Log.h"

using namespace std::string_literals;

namespace Plugin {

namespace RiffFile = Media::RiffFile;

namespace {

constexpr const char* kParsePlace = "Plugin::AviFileInput::FileParse::open";
constexpr const char* kReadPlace = "Plugin::AviFileInput::readVideo";
constexpr const char* kOpenPlace = "Plugin::AviFileInput::open";
constexpr std::uint32_t kFormatLimit = 65536;
constexpr std::uint16_t kExtensible = Media::kWaveFormatExtensible;

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint64_t u64(const std::uint8_t* p) { return std::uint64_t(u32(p)) | std::uint64_t(u32(p + 4)) << 32; }

// Four-character codes of stream types and chunk ids compare without regard to case.
std::uint32_t upper(std::uint32_t code) {
    std::uint32_t result = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t c = static_cast<std::uint8_t>(code >> (8 * i));
        if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 32);
        result |= std::uint32_t(c) << (8 * i);
    }
    return result;
}

constexpr std::uint32_t kDib = RiffFile::fourCC("DIB ");
constexpr std::uint32_t kDibReversed = RiffFile::fourCC(" BID");
constexpr std::uint32_t kYUY2 = RiffFile::fourCC("YUY2");
constexpr std::uint32_t kPA64 = RiffFile::fourCC("PA64");
constexpr std::uint32_t kHF64 = RiffFile::fourCC("HF64");

bool isDib(std::uint32_t tag) { return tag == 0 || upper(tag) == kDib || upper(tag) == kDibReversed; }

// A codec tag as its four characters, or in hex when they are not all printable.
std::wstring codecText(std::uint32_t tag) {
    std::wstring text;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<std::uint8_t>(tag >> (8 * i));
        if (c < 0x20 || c > 0x7E) {
            wchar_t hex[11];
            std::swprintf(hex, 11, L"0x%08X", tag);
            return hex;
        }
        text += wchar_t(c);
    }
    return text;
}

}  // namespace

class AviFileInput::FileParse {
public:
    explicit FileParse(AviFileInput& target) : target_(target) {}

    // True, or throws with the reason already logged.
    bool open(const std::wstring& path) {
        file_.open(System::FileName::expanded(path), System::File::kRead);
        fileSize_ = file_.getSize();
        if (!RiffFile::getRiffChunk(file_, RiffFile::fourCC("AVI "), riff_))
            throw System::Exception::fromMessage(kParsePlace, "AVI chunk not found.", nullptr);
        RiffFile::Chunk cursor = riff_;
        if (!RiffFile::findChunk(file_, RiffFile::fourCC("hdrl"), hdrl_, cursor))
            throw System::Exception::fromMessage(kParsePlace, "hdrl chunk not found.", nullptr);
        RiffFile::Chunk odml, search = hdrl_;
        openDml_ = RiffFile::findChunk(file_, RiffFile::fourCC("odml"), odml, search);
        search = hdrl_;
        RiffFile::Chunk strl;
        for (std::uint32_t n = 0; n < 100 && RiffFile::findChunk(file_, RiffFile::fourCC("strl"), strl, search); ++n)
            getVideoStreamHeader(strl, n);
        if (standardIndexes_.empty()) {
            cursor = riff_;
            if (!RiffFile::findChunk(file_, RiffFile::fourCC("movi"), movi_, cursor))
                throw System::Exception::fromMessage(kParsePlace, "movi chunk not found.", nullptr);
            cursor = riff_;
            RiffFile::Chunk idx1;
            if (RiffFile::findChunk(file_, RiffFile::fourCC("idx1"), idx1, cursor))
                readOldIndex(idx1);
            else
                scanMovie();
        } else {
            readStandardIndexes();
        }
        if (!target_.audioIndex.empty() && target_.blockAlign != 0) {
            const AudioEntry& last = target_.audioIndex.back();
            target_.audioBlocks = static_cast<std::uint32_t>((last.offset + last.size) / target_.blockAlign);
        }
        if (target_.hasVideo() && std::uint32_t(target_.frameCount) > target_.videoIndex.size()) {
            System::Log::info(kParsePlace, "invalid video frame num info.");
            target_.frameCount = static_cast<std::int32_t>(target_.videoIndex.size());
        }
        if (target_.hasAudio() && target_.streamLength > target_.audioBlocks)
            System::Log::info(kParsePlace, "invalid audio sample num info.");
        return true;
    }

private:
    // One stream list, video or audio; n is its place among the lists, which names its chunks.
    void getVideoStreamHeader(RiffFile::Chunk strl, std::uint32_t n) {
        RiffFile::Chunk strh, search = strl;
        if (!RiffFile::findChunk(file_, RiffFile::fourCC("strh"), strh, search) || strh.size < 56) return;
        std::uint8_t h[56];
        file_.seek(strh.start);
        file_.readBlock(h, sizeof h);
        const std::uint32_t type = upper(u32(h)), handler = u32(h + 4);
        const std::uint32_t scale = u32(h + 20), rate = u32(h + 24), length = u32(h + 32), sampleSize = u32(h + 44);
        const std::uint16_t chunkNumber = static_cast<std::uint16_t>(('0' + n / 10 % 10) | ('0' + n % 10) << 8);
        RiffFile::Chunk strf;
        search = strl;
        // A later stream replaces an earlier one of its kind only once it is found usable: a stream that is
        // not used leaves the chunks, format and figures of the one before it.
        if (type == RiffFile::fourCC("VIDS")) {
            if (!RiffFile::findChunk(file_, RiffFile::fourCC("strf"), strf, search)) return;
            if (strf.size >= kFormatLimit) {
                System::Log::info("Plugin::AviFileInput::FileParse::getVideoStreamHeader",
                                  "invalid stream format size.");
                return;
            }
            if (strf.size < sizeof(Media::BitmapInfoHeader)) return;
            System::DataBuffer format;
            format.allocMemory(strf.size);
            file_.seek(strf.start);
            file_.readBlock(format.data(), strf.size);
            if (rate == 0 || scale == 0) {
                System::Log::warn(kParsePlace, "invalid video frame rate. rate=%u scale=%u", rate, scale);
                return;
            }
            const std::int32_t width = static_cast<std::int32_t>(u32(format.data() + 4));
            const std::int32_t height = static_cast<std::int32_t>(u32(format.data() + 8));
            const std::int64_t rows = height < 0 ? -std::int64_t(height) : height;
            if (width <= 0 || !acceptedImageSize(std::uint64_t(width), std::uint64_t(rows))) return;
            videoChunk_ = chunkNumber;
            target_.videoDecompressor.sourceFormat = std::move(format);
            target_.width = static_cast<std::uint32_t>(width);
            target_.height = static_cast<std::uint32_t>(rows);
            target_.topDown = height < 0;
            target_.rate = rate;
            target_.scale = scale;
            target_.frameCount = static_cast<std::int32_t>(std::min<std::uint32_t>(length, 0x7FFFFFFF));
            const std::uint32_t compression = u32(target_.videoDecompressor.sourceFormat.data() + 16);
            target_.codecTag = handler != 0 ? handler : isDib(compression) ? 0 : compression;
            target_.flags |= kVideo;
            if (openDml_) expectedVideo_ += readSuperIndex(strl);
        } else if (type == RiffFile::fourCC("AUDS")) {
            if (!RiffFile::findChunk(file_, RiffFile::fourCC("strf"), strf, search)) return;
            if (strf.size >= kFormatLimit) {
                System::Log::info("Plugin::AviFileInput::FileParse::getAudioStreamHeader",
                                  "invalid stream format size.");
                return;
            }
            System::DataBuffer format;
            format.allocMemory(std::max<std::uint32_t>(strf.size, sizeof(Media::WaveFormatEx)));
            std::memset(format.data(), 0, format.size());
            file_.seek(strf.start);
            file_.readBlock(format.data(), strf.size);
            if (sampleSize == 0) return;
            if (rate == 0 || scale == 0) {
                System::Log::warn(kParsePlace, "invalid audio rate. rate=%u scale=%u", rate, scale);
                return;
            }
            Media::WaveFormatEx wave;
            std::memcpy(&wave, format.data(), sizeof wave);
            std::int64_t sampleCount = length;
            if (std::uint64_t(rate) != std::uint64_t(scale) * wave.nSamplesPerSec) {
                // A header's length, scale and rate can make a count no sound has (up to 2^96 samples): such
                // a stream is dropped like one without a rate, instead of converting a number that does not
                // fit.
                const double samples = double(length) / rate * scale * wave.nSamplesPerSec;
                if (!(samples < 0x1p62)) {
                    System::Log::warn(kParsePlace, "invalid audio rate. rate=%u scale=%u", rate, scale);
                    return;
                }
                sampleCount = static_cast<std::int64_t>(samples);
            }
            // An extensible header of plain samples (as some cameras write) reads as those samples.
            const std::uint32_t tag = Media::plainFormatTag(format.data(), strf.size);
            audioChunk_ = chunkNumber;
            target_.audioDecompressor.sourceFormat = std::move(format);
            target_.audioFormatTag = tag;
            target_.bitsPerSample = wave.wBitsPerSample;
            target_.sampleRate = wave.nSamplesPerSec;
            target_.channels = wave.nChannels;
            target_.audioSampleCount = sampleCount;
            target_.streamLength = length;
            target_.streamRate = rate;
            target_.streamScale = scale;
            target_.blockAlign = wave.nBlockAlign ? wave.nBlockAlign : wave.wBitsPerSample * wave.nChannels / 8u;
            target_.flags |= kAudio;
            if (openDml_) expectedAudio_ += readSuperIndex(strl);
        }
    }

    // Appends the standard index positions of the stream's super index; the estimate of its entries.
    std::uint32_t readSuperIndex(RiffFile::Chunk strl) {
        RiffFile::Chunk indx, search = strl;
        if (!RiffFile::findChunk(file_, RiffFile::fourCC("indx"), indx, search) || indx.size < 24) return 0;
        std::uint8_t h[24];
        file_.seek(indx.start);
        file_.readBlock(h, sizeof h);
        // No more entries than the chunk holds.
        const std::uint32_t entries = std::min<std::uint32_t>(u32(h + 4), (indx.size - 24) / 16);
        std::uint64_t estimate = 0;
        for (std::uint32_t i = 0; i < entries; ++i) {
            std::uint8_t e[16];
            file_.readBlock(e, sizeof e);
            standardIndexes_.push_back(u64(e));
            const std::uint32_t size = u32(e + 8);
            if (size > 24) estimate += (size - 24) / 8;
        }
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(estimate, 1u << 24));
    }

    // An entry whose data runs past the file counts as a dropped frame (size 0).
    std::uint32_t checkedSize(std::uint64_t position, std::uint32_t size) {
        if (position > fileSize_ || size > fileSize_ - position) {
            if (!warnedPastEnd_) System::Log::warn(kParsePlace, "index entry points past the end of the file.");
            warnedPastEnd_ = true;
            return 0;
        }
        return size;
    }

    void addVideo(std::uint64_t position, std::uint32_t size, bool notKeyFrame) {
        target_.videoIndex.push_back({position, checkedSize(position, size), std::uint8_t(notKeyFrame)});
    }
    void addAudio(std::uint64_t position, std::uint32_t size) {
        size = checkedSize(position, size);
        target_.audioIndex.push_back({audioOffset_, position, size});
        audioOffset_ += size;
    }

    bool isVideo(std::uint32_t id) const { return target_.hasVideo() && (id & 0xFFFF) == videoChunk_; }
    bool isAudio(std::uint32_t id) const { return target_.hasAudio() && (id & 0xFFFF) == audioChunk_; }

    void readOldIndex(const RiffFile::Chunk& idx1) {
        const std::uint32_t count = idx1.size / 16;
        std::vector<std::uint8_t> bytes(std::size_t(count) * 16);
        file_.seek(idx1.start);
        if (count) file_.readBlock(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        target_.videoIndex.reserve(std::min<std::uint32_t>(count, 1u << 20));
        // The first entry decides whether offsets count from the movie list or from the file's start.
        const bool relative = count > 0 && u32(bytes.data() + 8) < movi_.cursor;
        const std::uint64_t base = relative ? std::uint64_t(movi_.start) - 4 + 8 : 8;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* e = bytes.data() + std::size_t(i) * 16;
            const std::uint32_t id = u32(e), entryFlags = u32(e + 4);
            const std::uint64_t position = base + u32(e + 8);
            if (isVideo(id))
                addVideo(position, u32(e + 12), (entryFlags & 0x10) == 0);
            else if (isAudio(id))
                addAudio(position, u32(e + 12));
        }
    }

    void scanMovie() {
        const std::uint64_t end = std::uint64_t(movi_.start) + movi_.size;
        std::uint64_t position = movi_.cursor;
        while (position + 8 <= end) {
            std::uint8_t h[8];
            file_.seek(static_cast<std::int64_t>(position));
            file_.readBlock(h, sizeof h);
            const std::uint32_t id = u32(h), size = u32(h + 4);
            const std::uint32_t suffix = upper(id) >> 16;
            if (isVideo(id) && suffix == (upper(RiffFile::fourCC("00DB")) >> 16))
                addVideo(position + 8, size, false);
            else if (isVideo(id) && suffix == (upper(RiffFile::fourCC("00DC")) >> 16))
                addVideo(position + 8, size, true);
            else if (isAudio(id) && suffix == (upper(RiffFile::fourCC("00WB")) >> 16))
                addAudio(position + 8, size);
            position += 8 + std::uint64_t(size) + (size & 1);
        }
        // Chunks of compressed frames say nothing of key frames: decoding starts at the first one.
        const bool anyKey = std::any_of(target_.videoIndex.begin(), target_.videoIndex.end(),
                                        [](const VideoEntry& e) { return !e.notKeyFrame; });
        if (!anyKey && !target_.videoIndex.empty()) target_.videoIndex.front().notKeyFrame = 0;
    }

    void readStandardIndexes() {
        // Room for what the super indexes announce, no more than an old index would get: the estimates
        // come from the file.
        target_.videoIndex.reserve(std::min<std::uint32_t>(expectedVideo_, 1u << 20));
        target_.audioIndex.reserve(std::min<std::uint32_t>(expectedAudio_, 1u << 20));
        for (const std::uint64_t at : standardIndexes_) {
            if (at > fileSize_ || fileSize_ - at < 32) {
                System::Log::warn(kParsePlace, "index chunk points past the end of the file.");
                continue;
            }
            std::uint8_t h[32];
            file_.seek(static_cast<std::int64_t>(at));
            file_.readBlock(h, sizeof h);
            const std::uint32_t chunkSize = u32(h + 4);
            const std::uint32_t room = chunkSize >= 24 ? (chunkSize - 24) / 8 : 0;
            const std::uint32_t inFile =
                static_cast<std::uint32_t>(std::min<std::uint64_t>((fileSize_ - at - 32) / 8, room));
            const std::uint32_t entries = std::min(u32(h + 12), inFile);
            const std::uint32_t id = u32(h + 16);
            const std::uint64_t base = u64(h + 20);
            const bool video = isVideo(id), audio = isAudio(id);
            if (!video && !audio) continue;
            // Index chunks never share bytes: one listed again (or laid over another) would add its
            // entries once more for every listing, without bound.
            if (!claimIndexBytes(at, 32 + std::uint64_t(entries) * 8)) {
                if (!warnedOverlap_) System::Log::warn(kParsePlace, "index chunk overlaps another; it is skipped.");
                warnedOverlap_ = true;
                continue;
            }
            std::vector<std::uint8_t> bytes(std::size_t(entries) * 8);
            if (entries) file_.readBlock(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            for (std::uint32_t i = 0; i < entries; ++i) {
                const std::uint8_t* e = bytes.data() + std::size_t(i) * 8;
                const std::uint32_t size = u32(e + 4);
                if (video)
                    addVideo(base + u32(e), size & 0x7FFFFFFF, (size & 0x80000000u) != 0);
                else
                    addAudio(base + u32(e), size & 0x7FFFFFFF);
            }
        }
    }

    // Marks [at, at + size) as read; false when part of it was read before.
    bool claimIndexBytes(std::uint64_t at, std::uint64_t size) {
        const std::uint64_t end = at + size;
        auto next = indexBytes_.lower_bound(at);
        if (next != indexBytes_.end() && next->first < end) return false;
        if (next != indexBytes_.begin() && std::prev(next)->second > at) return false;
        indexBytes_.emplace_hint(next, at, end);
        return true;
    }

    AviFileInput& target_;
    System::File file_;
    std::uint64_t fileSize_ = 0;
    RiffFile::Chunk riff_, hdrl_, movi_;
    std::vector<std::uint64_t> standardIndexes_;
    std::uint16_t videoChunk_ = 0xFFFF;
    std::uint16_t audioChunk_ = 0xFFFF;
    std::uint32_t expectedVideo_ = 0;
    std::uint32_t expectedAudio_ = 0;
    std::uint64_t audioOffset_ = 0;
    bool openDml_ = false;
    bool warnedPastEnd_ = false;
    bool warnedOverlap_ = false;
    std::map<std::uint64_t, std::uint64_t> indexBytes_;  // start → end of the index chunks read
};

AviFileReader::AviFileReader() {
    name = L"AVI/AVI2 File Reader";
    fileFilter = L"AviFile (*.avi)\0*.avi\0\0"s;
    flags = kVideo | kAudio;
}

std::shared_ptr<InputFile> AviFileReader::open(const std::wstring& path, std::uint32_t) {
    auto file = std::make_shared<AviFileInput>();
    if (file->open(path)) return file;
    return {};
}

AviFileInput::~AviFileInput() = default;

bool AviFileInput::open(const std::wstring& path) {
    try {
        FileParse parse(*this);
        if (!parse.open(path)) return false;
    } catch (const std::exception&) {
        return false;
    }
    try {
        // A stream that has frames or samples but cannot be read says why, naming the file: otherwise the
        // user only learns that the file (or its video or sound) cannot be opened.
        if (hasVideo() && frameCount <= 0) flags &= ~kVideo;
        if (hasVideo() && !setupVideo()) {
            flags &= ~kVideo;
            System::Log::warn(kOpenPlace, L"the video stream can not be decoded. codec=%s bits=%u [%s]",
                              codecText(codecTag), std::uint32_t(u16(videoDecompressor.sourceFormat.data() + 14)),
                              path);
        }
        const std::uint32_t streamTag = audioFormatTag, streamBits = bitsPerSample;
        if (hasAudio() && audioSampleCount <= 0) flags &= ~kAudio;
        if (hasAudio() && !setupAudio()) {
            flags &= ~kAudio;
            System::Log::warn(kOpenPlace, L"the audio stream can not be decoded. format=0x%04X bits=%u [%s]", streamTag,
                              streamBits, path);
        }
        const std::wstring real = System::FileName::expanded(path);
        if (hasVideo()) videoFile = std::make_unique<System::File>(real, System::File::kRead);
        if (hasAudio()) audioFile = std::make_unique<System::File>(real, System::File::kRead);
    } catch (const std::exception&) {
        return false;
    }
    return hasVideo() || hasAudio();
}

bool AviFileInput::setupVideo() {
    const System::DataBuffer& format = videoDecompressor.sourceFormat;
    const std::uint32_t tag = upper(codecTag);
    if (isDib(codecTag) || tag == kYUY2 || tag == kPA64 || tag == kHF64) {
        const std::uint16_t bits = u16(format.data() + 14);
        outputHeader = {};
        outputHeader.biSize = 40;
        outputHeader.biWidth = static_cast<std::int32_t>(width);
        outputHeader.biHeight = static_cast<std::int32_t>(height);
        outputHeader.biPlanes = 1;
        outputHeader.biBitCount = bits;
        outputHeader.biCompression = isDib(codecTag) ? 0 : tag;
        outputHeader.biSizeImage = static_cast<std::uint32_t>((std::uint64_t(bits / 8) * width + 3) / 4 * 4 * height);
    } else {
        if (format.size() == 0 || !videoDecompressor.open(codecTag)) return false;
        outputHeader = videoDecompressor.outputFormat;
        topDown = false;
    }
    const std::uint32_t c = outputHeader.biCompression;
    const std::uint16_t bits = outputHeader.biBitCount;
    if (c == 0 && bits == 32)
        imageFormat = Media::ImageFormat::kBGRA;
    else if (c == 0 && bits == 24)
        imageFormat = Media::ImageFormat::kBGRX;
    else if (c == kYUY2 && bits == 16)
        imageFormat = Media::ImageFormat::kYUY2;
    else if (c == kPA64 && bits == 64)
        imageFormat = Media::ImageFormat::kUNorm16;
    else if (c == kHF64 && bits == 64)
        imageFormat = Media::ImageFormat::kHalfFloat;
    else
        return false;
    return true;
}

bool AviFileInput::setupAudio() {
    if (audioSampleCount <= 0 || channels == 0 || channels > 8 || sampleRate == 0 || sampleRate > kMaxSampleRate)
        return false;
    if (audioFormatTag == 1 || audioFormatTag == 3) {
        blockAlign = channels * bitsPerSample / 8;
    } else if (audioFormatTag != kExtensible && audioDecompressor.sourceFormat.size() > 0) {
        Media::AudioDecompressor::enumDrivers();
        audioDecompressor.setOutputFormat();
        if (!audioDecompressor.open()) return false;
        audioCompressed = true;
        // The blocks carry what the decoder delivers: at most two channels (5.1 is mixed down).
        audioFormatTag = audioDecompressor.outputFormat.wFormatTag;
        bitsPerSample = audioDecompressor.outputFormat.wBitsPerSample;
        channels = audioDecompressor.outputFormat.nChannels;
        sampleRate = audioDecompressor.outputFormat.nSamplesPerSec;
    } else {
        return false;
    }
    if (channels == 0 || sampleRate == 0 || sampleRate > kMaxSampleRate || blockAlign == 0) return false;
    return (audioFormatTag == 1 && (bitsPerSample == 16 || bitsPerSample == 24)) ||
           (audioFormatTag == 3 && bitsPerSample == 32);
}

std::shared_ptr<Media::ImageBuffer> AviFileInput::readVideo(std::int32_t frame) {
    if (!videoFile) return {};
    const std::int32_t target = std::clamp(frame, 0, frameCount - 1);
    // The decoder state (the last decoded frame, the codec) belongs to whoever holds the scratch buffer.
    VideoScratch& scratch = videoScratch();
    std::lock_guard lock(scratch.mutex);
    const bool codec = videoDecompressor.codec != nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (codec) {
        std::int32_t shown = target;
        // Without reordering a dropped frame (size 0) shows the picture before it again.
        if (videoDecompressor.delay() == 0)
            while (shown > 0 && videoIndex[shown].size == 0) --shown;
        if (!decodeFrame(scratch, shown)) {
            System::Log::warn(kReadPlace, "the frame could not be decoded. frame=%d", target);
            return {};
        }
        data = videoDecompressor.output.data();
        size = videoDecompressor.output.size();
    } else {
        // A stored frame of size 0 is a dropped frame: the one before it shows again.
        std::int32_t start = target;
        while (start > 0 && videoIndex[start].size == 0) --start;
        const VideoEntry& entry = videoIndex[start];
        if (entry.size == 0) {
            if (firstWarning(kNoFrameData)) System::Log::warn(kReadPlace, "no frame data. frame=%d", target);
            return {};
        }
        lastDecodedFrame = -256;
        scratch.buffer.allocMemory(entry.size);
        videoFile->seek(static_cast<std::int64_t>(entry.position));
        videoFile->readBlock(scratch.buffer.data(), entry.size);
        lastDecodedFrame = target;
        data = scratch.buffer.data();
        size = scratch.buffer.size();
    }
    if (size < outputHeader.biSizeImage) {
        if (firstWarning(kShortFrame)) {
            System::Log::warn(kReadPlace, "frame data is shorter than the frame. frame=%d size=%u", target,
                              static_cast<std::uint32_t>(size));
        }
        return {};
    }
    auto image = Media::ImageBuffer::makeShared(imageFormat, width, height);
    image->convertFrom(outputHeader, data, size);
    if (topDown && imageFormat != Media::ImageFormat::kYUY2 && outputHeader.biBitCount <= 32) {
        const std::size_t bytes = std::size_t(width) * Media::ImageBuffer::bytesPerPixel(imageFormat);
        std::vector<std::uint8_t> row(bytes);
        for (std::uint32_t y = 0; y < height / 2; ++y) {
            std::memcpy(row.data(), image->row(y), bytes);
            std::memcpy(image->row(y), image->row(height - 1 - y), bytes);
            std::memcpy(image->row(height - 1 - y), row.data(), bytes);
        }
    }
    return image;
}

// Decodes the picture shown at target into the decompressor's output. Frames read in order go on with
// the codec's stream; a jump starts at the last key frame at or before the target, and once more one key
// frame earlier when the target's picture is carried after that key frame but needs frames before it.
bool AviFileInput::decodeFrame(VideoScratch& scratch, std::int32_t target) {
    if (target == pictureFrame) return true;  // a redraw of the same frame
    const auto keyFrameBefore = [this, target](std::int32_t from) {
        std::int32_t k = std::clamp(from, 0, frameCount - 1);
        const auto showsLater = [this, target](std::int32_t at) {
            const auto found = keyFramesShown.find(at);
            return found != keyFramesShown.end() && found->second > target;
        };
        while (k > 0 && (videoIndex[k].notKeyFrame || showsLater(k))) --k;
        return k;
    };
    const std::int32_t start = keyFrameBefore(target);
    const bool goOn = lastDecodedFrame >= 0 && target > lastDecodedFrame && start < nextVideoChunk;
    // Until this read ends the codec's state is unknown: a read that throws starts over at a key frame.
    lastDecodedFrame = -256;
    bool decoded = decodeUntil(scratch, target, goOn ? -1 : start);
    if (!decoded && !goOn && start > 0) decoded = decodeUntil(scratch, target, keyFrameBefore(start - 1));
    // A frame that could not be decoded still moves the stream on: the next frame continues from here
    // rather than decoding everything before it again.
    lastDecodedFrame = target;
    return decoded;
}

// Sends stored frames from start (or where the stream stands, for -1) until the target's picture comes
// out; false when it does not by the frame that would have let it out.
bool AviFileInput::decodeUntil(VideoScratch& scratch, std::int32_t target, std::int32_t start) {
    if (start >= 0) {
        videoDecompressor.flush();
        nextVideoChunk = start;
        videoEnded = false;
    }
    Platform::Codec::VideoCodec::Picture picture;
    for (;;) {
        while (videoDecompressor.nextPicture(picture)) {
            if (picture.keyFrame && picture.stored >= 0 && picture.stored < frameCount) {
                // What the codec finds out about key frames serves later jumps (a stream without an index
                // marks none but its first).
                const auto stored = static_cast<std::int32_t>(picture.stored);
                videoIndex[std::size_t(stored)].notKeyFrame = 0;
                if (picture.frame > stored)
                    keyFramesShown[stored] = static_cast<std::int32_t>(picture.frame);
                else
                    keyFramesShown.erase(stored);
            }
            // A later picture waits for the frames after the target.
            if (picture.frame > target) return false;
            const bool wanted = picture.frame == target;
            const bool kept = videoDecompressor.takePicture(wanted);
            if (kept) pictureFrame = target;
            if (wanted) return kept;
        }
        if (nextVideoChunk > target + videoDecompressor.delay()) return false;
        if (nextVideoChunk >= frameCount) {
            if (videoEnded) return false;
            videoEnded = true;
            videoDecompressor.sendEnd();
            continue;
        }
        const VideoEntry& entry = videoIndex[std::size_t(nextVideoChunk)];
        if (entry.size) {
            scratch.buffer.allocMemory(entry.size);
            videoFile->seek(static_cast<std::int64_t>(entry.position));
            videoFile->readBlock(scratch.buffer.data(), entry.size);
        }
        videoDecompressor.send(scratch.buffer.data(), entry.size, entry.notKeyFrame != 0, nextVideoChunk);
        ++nextVideoChunk;
    }
}

std::shared_ptr<Media::AudioBlockBuffer> AviFileInput::readAudio(std::uint32_t block) {
    if (!audioFile) return {};
    AudioScratch& scratch = audioScratch();
    std::lock_guard lock(scratch.mutex);
    scratch.prepareSecond(audioFormatTag, sampleRate, bitsPerSample, channels);
    std::uint8_t* out = scratch.buffer.data();
    const std::uint64_t capacity = scratch.buffer.size();
    std::uint64_t filled = 0;
    // The stream's rate counts blocks per scale units of time: 64-bit, divided last.
    const std::uint64_t bytesPerSecond = std::uint64_t(streamRate) * blockAlign / streamScale;
    std::uint64_t within = 0;
    // Decoded bytes in front of the block's first sample, when decoding starts in the source block
    // that holds it.
    std::uint64_t skip = 0;
    if (audioCompressed && std::int64_t(block) == std::int64_t(lastAudioBlock) + 1) {
        filled += audioDecompressor.takeOutput(out, static_cast<std::uint32_t>(capacity));
    } else {
        // Data is read and decoded from the start of a block. Where every compressed block holds the
        // same number of samples the block's first sample is found exactly; otherwise the byte rate
        // leads to the block at or before it.
        // A block beyond what 64 bits can place lies past every indexed byte: it stays silent.
        const bool placed = bytesPerSecond == 0 || block <= UINT64_MAX / bytesPerSecond;
        std::uint64_t start = placed ? bytesPerSecond * block / blockAlign * blockAlign : UINT64_MAX;
        if (audioCompressed) {
            audioDecompressor.reset();
            const std::uint64_t perBlock = audioDecompressor.samplesPerBlock();
            if (perBlock) {
                const std::uint64_t first = std::uint64_t(sampleRate) * block;
                const std::uint64_t sourceBlock = first / perBlock;
                start = sourceBlock * blockAlign;
                skip = (first - sourceBlock * perBlock) * channels * 2;
            }
        }
        // The last entry that begins before the start, or the first.
        const auto after = std::partition_point(audioIndex.begin(), audioIndex.end(),
                                                [start](const AudioEntry& e) { return e.offset < start; });
        const std::size_t index = after == audioIndex.begin() ? 0 : std::size_t(after - audioIndex.begin()) - 1;
        nextAudioEntry = static_cast<std::uint32_t>(index);
        if (index < audioIndex.size() && audioIndex[index].offset < start) within = start - audioIndex[index].offset;
    }
    lastAudioBlock = static_cast<std::int32_t>(block);
    while (filled < capacity && nextAudioEntry < audioIndex.size()) {
        const AudioEntry& entry = audioIndex[nextAudioEntry++];
        const std::uint64_t remaining = within < entry.size ? entry.size - within : 0;
        const std::uint64_t from = entry.position + within;
        within = 0;
        if (remaining == 0) continue;
        if (audioCompressed) {
            // The source buffer's limit is checked before the chunk is read.
            const auto count = static_cast<std::uint32_t>(remaining);
            std::uint8_t* space = audioDecompressor.sourceSpace(count);
            audioFile->seek(static_cast<std::int64_t>(from));
            audioFile->readBlock(space, count);
            audioDecompressor.sourceDataAdded(count);
            audioDecompressor.decode(nextAudioEntry == audioIndex.size());
            skip -=
                audioDecompressor.discardOutput(static_cast<std::uint32_t>(std::min<std::uint64_t>(skip, UINT32_MAX)));
            filled += audioDecompressor.takeOutput(out + filled, static_cast<std::uint32_t>(capacity - filled));
        } else {
            audioFile->seek(static_cast<std::int64_t>(from));
            const std::uint64_t n = std::min(capacity - filled, remaining);
            audioFile->readBlock(out + filled, static_cast<std::uint32_t>(n));
            filled += n;
        }
    }
    return scratch.makeBlock();
}

}  // namespace Plugin
