#pragma once
// The built-in reader of RIFF WAVE files ("Wave File Reader"): integer PCM (16 and 24 bits), float
// (32 bits), the extensible form of both, and other formats decoded to 16-bit PCM through the codec layer.
// Its files have audio only. readAudio runs under the audio scratch buffer's mutex, which also guards the
// decoder state, the next source position and the last block read.

#include <cstdint>
#include <memory>
#include <string>

#include "media/AudioDecompressor.h"
#include "plugin/InputPlugin.h"
#include "system/File.h"

namespace Plugin {

class WaveFileReader : public InputPlugin {
public:
    WaveFileReader();
    std::shared_ptr<InputFile> open(const std::wstring& path, std::uint32_t track) override;

    class WavFileInput : public InputFile {
    public:
        bool open(const std::wstring& path);
        std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::uint32_t block) override;

        std::unique_ptr<System::File> file;
        Media::AudioDecompressor decompressor;
        std::uint64_t dataStart = 0;
        std::uint64_t dataSize = 0;
        std::uint32_t blockAlign = 0;
        std::uint32_t averageBytes = 0;
        std::int64_t nextSourcePosition = 0;
        std::int64_t lastBlock = -256;
        bool compressed = false;

        // The state of reading the file's chunks: a read handle of its own and the chunk cursors; it
        // lives only while the file is opened.
        class FileParse;
    };
};

}  // namespace Plugin
