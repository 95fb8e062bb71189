#pragma once
// The built-in reader of RIFF AVI files ("AVI/AVI2 File Reader"), including files of several RIFF pieces
// with OpenDML indexes. An open file indexes the chunks of one video stream and one audio stream once, then
// serves a frame by seeking to its chunk and decoding it (through the codec layer when the stream is
// compressed, from the nearest key frame before it on a jump), and one-second audio blocks (through the
// audio decompressor when the audio is neither PCM nor float, continuing its stream for blocks read in
// order).
//
// readVideo runs entirely under the video scratch buffer's mutex, readAudio under the audio one: a file's
// decoding state (last decoded frame, codec state, next audio entry, pending decoded audio) is only touched
// by one reader at a time. Video and audio use separate file handles and may be read at once.
//
// Sizes from the file are checked against the file: an index entry past the end counts as a dropped
// frame, an OpenDML index chunk listed again (or overlapping one read before) is skipped, a stream with
// rate or scale 0 is not used, a frame shorter than its picture or one the codec
// cannot decode gives an empty result with a WARN line.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/AudioDecompressor.h"
#include "media/VideoDecompressor.h"
#include "plugin/InputPlugin.h"
#include "system/File.h"

namespace Plugin {

class AviFileReader : public InputPlugin {
public:
    AviFileReader();
    std::shared_ptr<InputFile> open(const std::wstring& path, std::uint32_t track) override;
};

class AviFileInput : public InputFile {
public:
    struct VideoEntry {
        std::uint64_t position = 0;
        std::uint32_t size = 0;
        std::uint8_t notKeyFrame = 0;
    };
    struct AudioEntry {
        std::uint64_t offset = 0;  // of the chunk's first byte within the audio stream
        std::uint64_t position = 0;
        std::uint32_t size = 0;
    };

    AviFileInput() = default;
    ~AviFileInput() override;

    bool open(const std::wstring& path);
    std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame) override;
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::uint32_t block) override;

    std::unique_ptr<System::File> videoFile;
    std::unique_ptr<System::File> audioFile;
    std::vector<VideoEntry> videoIndex;
    std::vector<AudioEntry> audioIndex;
    Media::VideoDecompressor videoDecompressor;
    Media::AudioDecompressor audioDecompressor;
    Media::BitmapInfoHeader outputHeader;  // of the frames as stored, when no codec is open
    std::uint32_t codecTag = 0;
    bool topDown = false;  // stored frames with a negative height
    std::int32_t lastDecodedFrame = -256;
    std::int32_t nextVideoChunk = 0;   // the next stored frame the codec's stream goes on with
    bool videoEnded = false;           // the codec was told that no frame follows
    std::int32_t pictureFrame = -256;  // the frame whose picture the decompressor's output holds
    // Key frames whose picture is shown at a later frame (the frames between are carried after it and
    // also need the frames before it): stored frame → the frame its picture is shown at.
    std::map<std::int32_t, std::int32_t> keyFramesShown;
    std::uint32_t blockAlign = 0;
    std::uint32_t audioBlocks = 0;
    std::uint32_t streamRate = 0;
    std::uint32_t streamScale = 0;
    std::uint32_t streamLength = 0;
    std::uint32_t nextAudioEntry = 0;
    std::int32_t lastAudioBlock = -256;
    bool audioCompressed = false;

    class FileParse;

private:
    // Frames whose stored data gives no picture (an index past the end, a cut frame) say so once per file:
    // such a frame is asked for again on every frame the object shows, since nothing is cached for it.
    enum Warning : std::uint32_t { kNoFrameData = 1, kShortFrame = 2 };
    bool firstWarning(Warning warning) { return (warned_.fetch_or(warning) & warning) == 0; }
    std::atomic<std::uint32_t> warned_{0};

    bool setupVideo();
    bool setupAudio();
    bool decodeFrame(VideoScratch& scratch, std::int32_t target);
    bool decodeUntil(VideoScratch& scratch, std::int32_t target, std::int32_t start);
};

}  // namespace Plugin
