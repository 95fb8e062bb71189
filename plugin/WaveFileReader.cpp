#include "plugin/WaveFileReader.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "plugin/RiffFile.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Log.h"

using namespace std::string_literals;

namespace Plugin {

namespace RiffFile = Media::RiffFile;

namespace {

constexpr const char* kParsePlace = "Plugin::WaveFileReader::WavFileInput::FileParse::open";
constexpr std::uint16_t kExtensible = Media::kWaveFormatExtensible;

}  // namespace

WaveFileReader::WaveFileReader() {
    name = L"Wave File Reader";
    fileFilter = L"WavFile (*.wav)\0*.wav\0\0"s;
    flags = kAudio;
}

std::shared_ptr<InputFile> WaveFileReader::open(const std::wstring& path, std::uint32_t) {
    auto file = std::make_shared<WavFileInput>();
    if (file->open(path)) return file;
    return {};
}

class WaveFileReader::WavFileInput::FileParse {
public:
    explicit FileParse(WavFileInput& target) : target_(target) {}

    void open(const std::wstring& path) {
        file_.open(System::FileName::expanded(path), System::File::kRead);
        if (!RiffFile::getRiffChunk(file_, RiffFile::fourCC("WAVE"), form_))
            throw System::Exception::fromMessage(kParsePlace, "WAVE chunk not found.", nullptr);
        RiffFile::Chunk cursor = form_;
        if (!RiffFile::findChunk(file_, RiffFile::fourCC("fmt "), chunk_, cursor))
            throw System::Exception::fromMessage(kParsePlace, "fmt chunk not found.", nullptr);
        if (chunk_.size >= 65536) {
            System::Log::info(kParsePlace, "invalid wav fmt size.");
            return;
        }
        WavFileInput& t = target_;
        // At least a whole WAVEFORMATEX, zero-padded when the chunk is shorter.
        System::DataBuffer& format = t.decompressor.sourceFormat;
        format.allocMemory(std::max<std::uint32_t>(chunk_.size, sizeof(Media::WaveFormatEx)));
        std::memset(format.data(), 0, format.size());
        file_.seek(chunk_.start);
        file_.readBlock(format.data(), chunk_.size);
        Media::WaveFormatEx wave;
        std::memcpy(&wave, format.data(), sizeof wave);
        const std::uint32_t tag = Media::plainFormatTag(format.data(), chunk_.size);
        cursor = form_;
        if (!RiffFile::findChunk(file_, RiffFile::fourCC("data"), chunk_, cursor))
            throw System::Exception::fromMessage(kParsePlace, "data chunk not found.", nullptr);
        t.dataStart = chunk_.start;
        t.dataSize = chunk_.size;  // already cut to the file by the chunk walk
        t.audioFormatTag = tag;
        t.bitsPerSample = wave.wBitsPerSample;
        t.sampleRate = wave.nSamplesPerSec;
        t.channels = wave.nChannels;
        t.blockAlign = wave.nBlockAlign ? wave.nBlockAlign : t.channels * t.bitsPerSample / 8;
        t.averageBytes = wave.nAvgBytesPerSec ? wave.nAvgBytesPerSec : t.channels * t.bitsPerSample / 8 * t.sampleRate;
        if (t.blockAlign && t.averageBytes) {
            if (std::uint64_t(t.averageBytes) == std::uint64_t(t.blockAlign) * t.sampleRate)
                t.audioSampleCount = static_cast<std::int64_t>(t.dataSize / t.blockAlign);
            else
                t.audioSampleCount = static_cast<std::int64_t>(double(t.dataSize) / t.averageBytes * t.sampleRate);
            t.flags |= kAudio;
        }
    }

private:
    WavFileInput& target_;
    System::File file_;
    RiffFile::Chunk form_, chunk_;
};

bool WaveFileReader::WavFileInput::open(const std::wstring& path) {
    // The parse's own handle is closed when it ends, after the read handle was opened.
    FileParse parse(*this);
    try {
        parse.open(path);
    } catch (const std::exception&) {
        return false;
    }
    if (!hasAudio()) return false;
    try {
        if (audioSampleCount == 0 || channels == 0 || channels > 2 || sampleRate == 0 || sampleRate > kMaxSampleRate) {
            flags &= ~kAudio;
        } else if (audioFormatTag == 1 || audioFormatTag == 3) {
            decompressor.outputFormat = {};
            blockAlign = channels * bitsPerSample / 8;
            averageBytes = blockAlign * sampleRate;
            if (blockAlign == 0) flags &= ~kAudio;
        } else if (audioFormatTag != kExtensible && decompressor.sourceFormat.size() > 0) {
            Media::AudioDecompressor::enumDrivers();
            decompressor.setOutputFormat();
            if (decompressor.open()) {
                compressed = true;
                audioFormatTag = 1;
                bitsPerSample = 16;
            } else {
                flags &= ~kAudio;
            }
        } else {
            flags &= ~kAudio;
        }
        const bool layoutOk = (audioFormatTag == 1 && (bitsPerSample == 16 || bitsPerSample == 24)) ||
                              (audioFormatTag == 3 && bitsPerSample == 32);
        if (!layoutOk) flags &= ~kAudio;
        if (hasAudio()) file = std::make_unique<System::File>(System::FileName::expanded(path), System::File::kRead);
    } catch (const std::exception&) {
        return false;
    }
    return hasAudio();
}

std::shared_ptr<Media::AudioBlockBuffer> WaveFileReader::WavFileInput::readAudio(std::uint32_t block) {
    if (!file) return {};
    AudioScratch& scratch = audioScratch();
    std::lock_guard lock(scratch.mutex);
    scratch.prepareSecond(audioFormatTag, sampleRate, bitsPerSample, channels);
    std::uint8_t* out = scratch.buffer.data();
    const std::int64_t capacity = scratch.buffer.size();
    // Signed 64-bit arithmetic throughout: a block past the end gives a negative length, not a huge one.
    // The offset is cut to the end of the data: the product of a file's byte rate and a block number may
    // pass what a signed 64-bit value holds, and every block from the data's end on is silent alike.
    const std::int64_t size = static_cast<std::int64_t>(dataSize);
    const auto offset =
        static_cast<std::int64_t>(std::min<std::uint64_t>(std::uint64_t(averageBytes) * block, dataSize));
    if (!compressed) {
        const std::int64_t n = std::min(size, offset + capacity) - offset;
        if (n > 0) {
            file->seek(static_cast<std::int64_t>(dataStart) + offset);
            file->readBlock(out, static_cast<std::uint32_t>(n));
        }
        return scratch.makeBlock();
    }
    std::int64_t filled = 0;
    std::int64_t position = offset;
    // Decoded bytes in front of the block's first sample, when decoding starts in the source block
    // that holds it.
    std::uint64_t skip = 0;
    if (std::int64_t(block) == lastBlock + 1) {
        position = nextSourcePosition;
        filled += decompressor.takeOutput(out, static_cast<std::uint32_t>(capacity));
    } else {
        decompressor.reset();
        // Compressed data decodes only from the start of a block. Where every block holds the same
        // number of samples the block's first sample is found exactly; otherwise the byte rate leads
        // to the block at or before it.
        const std::uint64_t perBlock = decompressor.samplesPerBlock();
        if (perBlock) {
            const std::uint64_t first = std::uint64_t(sampleRate) * block;
            const std::uint64_t sourceBlock = first / perBlock;
            position = static_cast<std::int64_t>(sourceBlock * blockAlign);
            skip = (first - sourceBlock * perBlock) * channels * 2;
        } else {
            position = offset / blockAlign * blockAlign;
        }
    }
    lastBlock = block;
    while (filled < capacity) {
        const std::int64_t end = std::min(position + std::int64_t(averageBytes), size);
        if (end - position < 1) break;
        const auto count = static_cast<std::uint32_t>(end - position);
        // The source buffer's limit is checked before the bytes are read.
        std::uint8_t* space = decompressor.sourceSpace(count);
        file->seek(static_cast<std::int64_t>(dataStart) + position);
        file->readBlock(space, count);
        decompressor.sourceDataAdded(count);
        position = end;
        nextSourcePosition = end;
        decompressor.decode(end == size);
        skip -= decompressor.discardOutput(static_cast<std::uint32_t>(std::min<std::uint64_t>(skip, UINT32_MAX)));
        filled += decompressor.takeOutput(out + filled, static_cast<std::uint32_t>(capacity - filled));
    }
    return scratch.makeBlock();
}

}  // namespace Plugin
