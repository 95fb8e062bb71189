#pragma once
// The secondary base of the inputs that play a source with a length in time (video, audio and waveform
// files, numbered images, scenes). It binds the effect's playback items, keeps the facts about the
// source (length, frame rate, tracks, pixel format) and shows playback positions as source frames.
//
// The facts are refilled lazily: a new file resets the stamp, and advancing the process-wide
// information generation makes every input read its file's facts again on next use. Render threads and the
// main thread refresh and read them at once: updateSourceInfo writes them under the instance's lock, and
// everything else reads a copy made under that lock (sourceFacts), which each time function is given. The
// items themselves change only on the main thread inside an edit section. The item commands are in
// InputMovieCommands.cpp.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"

namespace Edit {
class Object;
class Scene;
}  // namespace Edit
namespace Render {
class RenderSection;
struct AudioSampleRange;
}  // namespace Render
namespace Cache {
class CacheService;
}  // namespace Cache
namespace Media {
class AudioBuffer;
class WaveformBuffer;
}  // namespace Media

namespace Effect {

class EffectItemCheck;
class EffectItemFile;
class EffectItemInteger;

// What a reader tells about an open media file.
struct InputFileFacts {
    bool video = false;
    bool audio = false;
    std::uint32_t pixelFormat = 0;  // a DXGI format number; 107 YUY2, 13 YC48
    bool multiTrack = false;
    std::uint32_t videoTrackCount = 0;
    std::uint32_t audioTrackCount = 0;
    std::int64_t frameCount = 0;
    // As the file declares them: any 32-bit value, 0 when it gives none.
    std::uint32_t rate = 0;
    std::uint32_t scale = 1;
    std::int64_t sampleCount = 0;
    std::int32_t sampleRate = 0;
    // What the information tooltip shows besides.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 0;
    std::uint32_t audioFormatTag = 0;  // 1 integer PCM, 3 float
    std::uint32_t bitsPerSample = 0;
    std::wstring readerName;  // the name of the reader that opened the file, untranslated
};

// Opens media files for the inputs (the input service installs one at start-up). Without one, no file
// opens. Any thread may ask.
class InputFileLookup {
public:
    virtual ~InputFileLookup() = default;
    // The facts of the open file of (path, mediaKind); false when no reader opens it.
    virtual bool findInputFile(const std::wstring& path, std::uint32_t mediaKind, InputFileFacts& out) const = 0;
    // The file-dialog filter of a file item's filterId (the readers' video, audio or image filter, or the
    // fixed SVG figure and OBJ model filters); empty for an id the lookup does not know.
    virtual std::wstring fileFilter(std::uint64_t /*filterId*/) const { return {}; }
    // Whether a reader claims the file's kind (its extension), whatever the file holds.
    virtual bool claimsFile(const std::wstring& /*path*/) const { return false; }

    // The installed lookup, or null.
    static std::shared_ptr<const InputFileLookup> current();
    // Installs a lookup; null removes it.
    static void install(std::shared_ptr<const InputFileLookup> lookup);
};

// The facts about a source as updateSourceInfo last read them.
struct SourceFacts {
    bool playable = false;   // what the refresh that the copy follows returned
    double duration = 0.0;   // seconds
    double frameRate = 0.0;  // rate / scale; 0 for sources without frames (audio, waveforms)
    std::int32_t firstNumber = 0;
    std::int32_t lastNumber = 0;
    std::uint32_t trackCount = 0;
    std::uint8_t hasVideo = 0;
    std::uint8_t hasAudio = 0;
    std::uint8_t isYUY2 = 0;
    std::uint8_t isYC48 = 0;
    std::int32_t sampleRate = 0;    // of the audio; 0 when unknown
    std::uint32_t audioTracks = 0;  // audio tracks of the file (1 for a file with one), 0 without audio
    std::uint32_t videoWidth = 0;
    std::uint32_t videoHeight = 0;
};

class InputMovieEffect : public EffectItemTimeRangeConverter {
public:
    static constexpr std::uint32_t kMediaVideo = 1;
    static constexpr std::uint32_t kMediaAudio = 2;
    // The pixel formats of the facts' isYUY2 and isYC48.
    static constexpr std::uint32_t kFormatYUY2 = 107;
    static constexpr std::uint32_t kFormatYC48 = 13;

    InputMovieEffect(const InputMovieEffect&) = delete;
    InputMovieEffect& operator=(const InputMovieEffect&) = delete;

    // The process-wide information generation (initially 1; never 0, which forces a refresh).
    static std::uint32_t informationGeneration();
    // Makes the facts of every input stale (the caches were discarded, a reader's settings changed).
    static void advanceInformationGeneration();

    // A stored time in seconds as the frame number shown (first frame 1), or the time itself when the
    // source has no frame rate; fromDisplayValue reads it back.
    double toDisplayValue(double seconds) const override;
    double fromDisplayValue(double number) const override;

    // Fills the facts from the media file when infoStamp is not the current generation or the file is not
    // the one they were read from; whether the source can be played. A failed open is remembered until
    // infoStamp is reset, the generation moves or the item holds another file.
    virtual bool updateSourceInfo(const Edit::Scene* scene) const;
    // The stamp := 0 (a new file, another track): the next updateSourceInfo reads the facts again.
    void invalidateSourceInfo();
    // Refreshes the facts when they are stale (updateSourceInfo) and returns a copy made under the lock,
    // with playable set to what the refresh returned. Any thread.
    SourceFacts sourceFacts(const Edit::Scene* scene = nullptr) const;
    // The generation the facts were last read at; 0 when they must be read again.
    std::uint32_t sourceInfoStamp() const;

    // The part of the source that is played, in seconds.
    struct PlaybackRange {
        double start = 0.0;
        double end = 0.0;
    };

    // Media time of the section's current time, in source seconds. The position is free-running when its
    // movement is 移動無し or 再生範囲: then the speed drives it from its first point; with any other
    // movement the position item itself says where in the source the object is.
    bool positionFreeRunning() const;
    // The first speed point is negative and the position is free-running.
    bool playsBackwards() const;
    // The time functions read the facts they are given; the forms without them take sourceFacts once.
    double getSourceTime(const SourceFacts& facts, const Render::RenderSection& section) const;
    double getSourceTime(const Render::RenderSection& section) const;
    // [0, duration] unless the position is a playback range, whose points are clamped into the source.
    PlaybackRange getPlaybackRange(const SourceFacts& facts) const;
    PlaybackRange getPlaybackRange() const;
    // Wraps t into the range when looping, and turns a backwards playback round to start at the range's end.
    double applyLoop(const SourceFacts& facts, double t, const PlaybackRange& range) const;
    double applyLoop(double t, const PlaybackRange& range) const;
    // The source time clamped into the range (an object sampled beyond its end runs on into the source).
    double getVideoTime(const SourceFacts& facts, const Render::RenderSection& section) const;
    double getVideoTime(const Render::RenderSection& section) const;
    // The source time, or duration + 1 (no sound) outside the range.
    double getAudioTime(const SourceFacts& facts, const Render::RenderSection& section) const;
    double getAudioTime(const Render::RenderSection& section) const;
    // The source seconds played since the object's start at the current section's speed.
    double getPlayedTime(const Render::RenderSection& section) const;
    // Source seconds per second, negative when playing backwards.
    double getAudioRate(const Render::RenderSection& section) const;
    // The timeline's waveform of the file's track (main thread): the waveform cache's overview as 16-bit
    // entries (high byte maximum, low byte minimum); none while the file has no sound or the waveform is
    // still being built. The entries of a waveform are made once and kept while the cache holds it.
    void fileWaveform(Cache::CacheService* cache, std::uint32_t track,
                      std::shared_ptr<const std::vector<std::uint16_t>>& out) const;
    // The waveform entry (128 a source second) that plays at the section's time.
    float waveformPosition(const SourceFacts& facts, const Render::RenderSection& section) const;
    float waveformPosition(const Render::RenderSection& section) const;

    // The read of a block of sound from the source: the anchor (the source time of the object's start
    // as the read sees it) and the signed rate for the block of range. False when no sound plays there:
    // the time lies outside the playback range, or the block is not the object's.
    bool audioRead(const SourceFacts& facts, const Render::RenderSection& section,
                   const Render::AudioSampleRange& range, double& anchor, double& rate) const;
    bool audioRead(const Render::RenderSection& section, const Render::AudioSampleRange& range, double& anchor,
                   double& rate) const;
    // The block of range read from the audio cache under name (a file's path or a scene's cache name) and
    // track, or none when no sound plays there. The caller checks that the source can be played.
    std::unique_ptr<Media::AudioBuffer> readSourceAudio(Cache::CacheService* cache, const std::wstring& name,
                                                        std::uint32_t track, const Render::RenderSection& section,
                                                        const Render::AudioSampleRange& range) const;
    // Asks the audio cache to have the blocks of the same read ready (walk threads).
    void requestSourceAudio(Cache::CacheService* cache, const std::wstring& name, std::uint32_t track,
                            const Render::RenderSection& section, const Render::AudioSampleRange& range) const;

    // One point of the position item in source seconds (display numbers converted).
    double getRangePoint(const SourceFacts& facts, std::int64_t index) const;
    double getRangePoint(std::int64_t index) const;
    // Writes one point of the position item from source seconds; an index outside the points is ignored.
    void setRangePoint(const SourceFacts& facts, double seconds, std::int64_t index);
    void setRangePoint(double seconds, std::int64_t index);

    // The frames of an object and the scene's rate that a free-running source time is computed over.
    struct Timing {
        std::int32_t start = 0;
        std::int32_t end = 0;
        std::vector<std::int32_t> sections;  // section point offsets from start
        std::int32_t rate = 30;
        std::int32_t scale = 1;
    };
    // The source time that a free-running position gives for time t (frames) with that timing, before
    // loop and reverse.
    double freeRunningTime(const SourceFacts& facts, const Timing& timing, double t) const;
    double freeRunningTime(const Timing& timing, double t) const;

    // Item commands (main thread, inside the request's edit section). Each returns whether it was handled.
    // The routing shared by the file inputs: speed and file changes, drops, split and edge drags.
    bool routeMediaCommand(ItemCommandRequest& request);
    // kind 2: the dropped file becomes the file; the object is fitted to it.
    bool onFileDropped(ItemCommandRequest& request);
    // kind 100: the information tooltip of the file (see informationText); false without a file.
    bool showInformation(ItemCommandRequest& request);
    // The tooltip text: the path, the length, the video and audio facts and the reader, one line each; the
    // path alone when no reader opens the file. False (and nothing written) without a file.
    bool informationText(std::wstring& out) const;
    // kind 1 for the file item: a file no reader opens is refused, with an error posted; the item gets back
    // the request's previous path.
    bool onFileChanged(ItemCommandRequest& request);
    // kind 1 for the speed item: the object is fitted to the playback range at the new speed.
    bool onSpeedChanged(ItemCommandRequest& request);
    // The playback range := the whole source; an object with one section, free-running at a fixed speed
    // without loop, gets the source's length at that speed.
    void fitObjectLength(ItemCommandRequest& request);
    // Writes the range into the position points (再生範囲 both, 移動無し the start); recorded for undo
    // unless the command made the object (kinds 2 and 3).
    void setPlaybackRange(ItemCommandRequest& request, const SourceFacts& facts, double start, double end);
    // kinds 3, 4 and 5: the object made from another one (sourceObject), or with its start (4) or end (5)
    // dragged from the frame that saved points to, keeps showing what each of its frames showed before.
    bool onObjectEdited(ItemCommandRequest& request);
    // After a drag of an edge beyond the source, the edge's section is shortened to what the source holds.
    void trimEdgeSection(ItemCommandRequest& request, const SourceFacts& facts, const PlaybackRange& range);

    // Where the error of a chosen file that no reader opens goes (the main window shows it later); without
    // one it is logged.
    using ErrorPoster = std::function<void(const std::wstring& text)>;
    static void setErrorPoster(ErrorPoster poster);
    static constexpr wchar_t kUnsupportedFile[] = L"このファイルには対応していません";
    // The refusal of path: the first line, the file and why when that can be told (empty, cut).
    static void postUnsupportedFile(const std::wstring& path);
    // Any other refusal of a chosen file, through the same poster.
    static void postRefusal(const std::wstring& text);

    // Where the information tooltip goes (the window side shows it at the cursor); without one it is logged.
    using InformationShower = std::function<void(const std::wstring& text)>;
    static void setInformationShower(InformationShower shower);
    static void showTooltip(const std::wstring& text);

    // The name of a pixel format (a DXGI format number) as the tooltip shows it; empty for others.
    static std::wstring pixelFormatName(std::uint32_t format);
    // The part of a path after its last folder separator; the fallback for an empty path.
    static std::wstring fileNameOf(const std::wstring& path, const std::wstring& fallback);
    // Whether the extension of the first path is in the file item's dialog filter.
    bool acceptsDroppedFile(const std::vector<std::wstring>& paths) const;

    // Bound by initialize.
    EffectItemNumber* positionItem = nullptr;  // 再生位置 or 表示番号
    EffectItemNumber* speedItem = nullptr;     // 再生速度
    EffectItemFile* fileItem = nullptr;        // ファイル; null for numbered images and scenes
    EffectItemCheck* loopItem = nullptr;       // ループ再生; null when the effect has none
    std::uint32_t mediaKind = kMediaVideo;     // which kind of media the file is opened for

protected:
    InputMovieEffect() = default;

    // Called by the effect's constructor once its items exist: stores them, lets changes of the file and
    // the speed reach itemCommand, gives the position the movement 再生範囲 and, for a playback-position
    // item, shows it through this converter.
    void initialize(std::uint32_t kind, EffectItemNumber& position, EffectItemNumber& speed, EffectItemFile* file,
                    EffectItemCheck* loop);

    // Guards facts_, infoStamp and infoPath: updateSourceInfo writes them under it, sourceFacts copies them under it.
    mutable std::mutex infoLock;
    mutable SourceFacts facts_;
    mutable std::uint32_t infoStamp = 0;  // 0 forces a refresh
    mutable std::wstring infoPath;        // the file the facts were read from

    // The entries made from the waveform last handed out, and which waveform they were made from.
    mutable std::mutex waveformLock;
    mutable std::weak_ptr<const Media::WaveformBuffer> waveformSource;
    mutable std::shared_ptr<const std::vector<std::uint16_t>> waveformEntries;

    // How far before the range's end backwards playback starts: one frame, or one sample of a source
    // without frames.
    double backwardsLead(const SourceFacts& facts) const;

private:
    double freeRunning(const SourceFacts& facts, std::int32_t first, std::span<const std::int32_t> points,
                       double perFrame, double t) const;
};

// The inputs whose file may hold several tracks: the トラック item chooses one.
class InputMultiTrackMovieEffect : public InputMovieEffect {
public:
    // The track read: 0 unless the file opens with more than one track, else トラック limited to the
    // tracks there are.
    std::uint32_t chosenTrack() const;
    // トラック gets a row and the range of the file's tracks when there are several; else no row.
    void updateTrackVisibility();
    // A change of トラック (request kind 1) reads the file's facts again when a file is set, so that the
    // track row follows the file; true when the request was that one.
    bool onTrackCommand(const ItemCommandRequest& request);

    // The sound of the section's frame from the audio cache: the file's chosen track read from the source
    // time of the frame's first sample at the playback rate (backwards for a negative one). Nothing when
    // the file cannot be played or the time lies outside the playback range.
    void readFileAudio(Cache::CacheService* cache, std::unique_ptr<Media::AudioBuffer>& out,
                       const Render::RenderSection& section) const;
    // Asks the audio cache to load the blocks of the same read.
    void requestFileAudio(Cache::CacheService* cache, const Render::RenderSection& section) const;

    EffectItemInteger* trackItem = nullptr;

protected:
    InputMultiTrackMovieEffect() = default;
};

}  // namespace Effect
