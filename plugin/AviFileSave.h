#pragma once
// Plugin::AviFileSave ("AVIファイル出力"): uncompressed AVI with one video stream of bitmaps and, when the
// scene's audio output is on, one interleaved PCM or float audio stream. One RIFF piece with an idx1 index
// while the data stay below the piece threshold; beyond it the file grows AVI 2.0 pieces ("AVIX"), with a
// standard index per piece and stream, super indexes in the stream headers and the "odml" header list. The
// movi data start on 2,048-byte boundaries.
//
// The file is written beside the target and takes its place when the run finished or was cancelled (a
// cancelled file is complete, with the frames written so far, and so is one that reached the most pieces
// the super indexes list, whose run still fails with the reason); a failed run leaves an existing file as
// it was.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/BackgroundFileWriter.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "system/Config.h"
#include "system/File.h"

namespace Plugin {

class AviFileSave : public OutputPlugin {
public:
    AviFileSave();
    ~AviFileSave() override;

    std::shared_ptr<OutputFile> createOutputFile() override;
    void showSetting() override;
    std::wstring getSettingText() const override;
    void loadSetting(const std::string& section) override;

    System::Config::Group settings;
    System::Config::String videoType{settings, "VideoType", L"RGB24bit"};
    System::Config::String audioType{settings, "AudioType", L"PCM16bit"};

private:
    // After the values: the group is written back before they go (see OutputPlugin).
    std::optional<System::Config::GroupBinding> settingsBinding_;
};

class AviFileSaveFile : public OutputFile {
public:
    // A piece is closed once its data reach this many bytes (smaller in tests).
    static inline std::uint64_t pieceThreshold = 0x7E000000;
    static constexpr std::uint32_t kSuperIndexEntries = 100;

    AviFileSaveFile(std::wstring path, const AviFileSave& writer);
    AviFileSaveFile(std::wstring path, const Edit::Scene& scene, OutputService* service, std::wstring videoType,
                    std::wstring audioType);
    ~AviFileSaveFile() override;

    bool save() override;

    // The image format and audio format chosen by the setting texts.
    static std::uint32_t videoFormatOf(const std::wstring& type);
    static std::uint32_t audioTagOf(const std::wstring& type);

private:
    struct IndexEntry {
        std::uint64_t position;  // of the chunk header
        std::uint32_t size;
        std::uint16_t stream;
    };

    void beginList(const char* code, const char* type, std::uint64_t& remembered);
    void beginChunk(const char* code, std::uint64_t& remembered);
    void writeChunk(const char* code, const void* data, std::uint32_t size, std::uint64_t* dataPosition = nullptr);
    // A frame's bitmap, shared with whatever holds its bytes (the read-back image), so that it waits for the
    // file without a copy of its own.
    struct FrameBytes {
        std::shared_ptr<const void> owner;
        const std::uint8_t* data = nullptr;
        std::uint32_t size = 0;
    };
    void writeChunk(const char* code, const FrameBytes& data);
    void writeChunkHead(const char* code, std::uint32_t size);
    void writeChunkPad(std::uint32_t size);
    void close(std::uint64_t remembered);
    void rename(std::uint64_t remembered, const char* code);
    void rewrite(std::uint64_t dataPosition, const void* data, std::uint32_t size);
    void write(const void* data, std::uint32_t size);
    void write(const FrameBytes& bytes);

    void writeHeader();
    void writeFrame(std::int32_t i);
    void changeRiffChunk();
    void closePiece();
    void writeStandardIndex(std::uint16_t stream, const char* code, std::uint32_t duration, std::uint32_t entries);
    void updateHeaders();
    bool hasAudio() const { return audioSampleCount > 0; }

    std::wstring videoType_;
    std::wstring audioType_;
    std::uint32_t videoFormat_ = 88;
    std::uint32_t audioTag_ = 1;
    std::uint32_t audioBits_ = 16;
    std::uint32_t audioChannels_ = 2;
    System::File file_;
    // The file's writes during save: the bytes go to the system on a thread of their own while the next
    // frame is pulled and converted. position_ is where the next write will land.
    BackgroundFileWriter* writer_ = nullptr;
    std::uint64_t position_ = 0;
    std::uint64_t riffPos_ = 0, hdrlPos_ = 0, strlPos_ = 0, moviPos_ = 0;
    std::uint64_t avihPos_ = 0, videoStrhPos_ = 0, audioStrhPos_ = 0, odmlPos_ = 0;
    std::uint64_t videoIndxPos_ = 0, audioIndxPos_ = 0;
    std::uint8_t avih_[56] = {};
    std::uint8_t videoStrh_[64] = {};
    std::uint8_t audioStrh_[64] = {};
    std::uint8_t odml_[260] = {};
    std::uint8_t videoIndx_[1624] = {};
    std::uint8_t audioIndx_[1624] = {};
    std::uint64_t pieceStart_ = 0;
    std::uint32_t pieceCounter_ = 0;
    std::uint32_t pieceStartFrames_ = 0;
    std::uint32_t pieceStartSamples_ = 0;
    bool openDml_ = false;
    std::uint32_t framesWritten_ = 0;
    std::uint32_t samplesWritten_ = 0;
    std::uint32_t largestVideo_ = 0;
    std::uint32_t largestAudio_ = 0;
    std::vector<IndexEntry> index_;
    // The last frame's bitmap: a frame the renderer does not deliver repeats it, so the streams stay in step.
    FrameBytes lastFrame_;
    // Whether this run has logged a frame that did not arrive (once a run: the file shows the rest).
    bool missingFrameLogged_ = false;
};

}  // namespace Plugin
