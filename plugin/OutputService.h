#pragma once
// Plugin::OutputService: the list of writers and the one export that runs at a time. outputFile (main
// thread) asks the writer for a run, stores the path into the scene, locks user input and posts the run's
// save to the export worker "OutputFileWorker"; the worker pulls frames and audio through two pre-load
// caches (their own "PreLoadCache" workers) that ask the render workers with task tag 5. When save returns
// or throws, the worker posts the end of the run to the main thread (event command 12), where outputFileEnd
// flushes the workers in order, empties the caches, unlocks input and reports the result: "export file
// complete" with the balloon and the sound only for a run that finished, "export file cancel" for a
// cancelled one, and an ERROR line for a failed one.
//
// The window layer is above this service: the input lock, the footer, the balloon, the sound, the cancel
// question and the progress timer are reached through the hooks in `ui`, which the program installs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/AudioBuffer.h"
#include "media/FrameReadBack.h"
#include "media/ImageBuffer.h"
#include "plugin/InputService.h"
#include "plugin/sdk/OutputPluginSdk.h"
#include "render/PreLoadCache.h"
#include "system/WorkerThread.h"

namespace Render {
class RenderAudioWorker;
class RenderService;
}  // namespace Render

namespace Plugin {

class OutputFile;
class OutputPlugin;

class OutputService {
public:
    struct Ui {
        std::function<void(bool enabled)> setInputEnabled;
        // The footer's progress (label, detail text, bar fraction); cleared with empty texts and 0. The label is
        // the untranslated text: the footer translates it.
        std::function<void(const std::wstring& label, const std::wstring& detail, float fraction)> showFooterProgress;
        std::function<void(const std::wstring& text)> showBalloon;
        std::function<void(const std::wstring& file)> playSound;             // throws on failure
        std::function<bool()> confirmCancel;                                 // the user answered OK
        std::function<void(std::function<void()> tick)> startProgressTimer;  // every 500 ms
        std::function<void()> stopProgressTimer;
        std::function<void(const std::exception& error)> showError;  // posted to the main thread
        std::function<void()> postEnd;                               // event command 12
        std::function<std::wstring()> completeSoundFile;
    };

    // Audio of one frame of a scene, as the audio renderer delivers it; empty while none is installed.
    using AudioRenderer = std::function<std::unique_ptr<Media::AudioBuffer>(std::uint32_t sceneId, std::int32_t frame)>;
    // The frame's mix from that audio worker with task tag 5, waited for (the caller's thread blocks until
    // the worker has run the request). A scene the worker cannot walk gives an empty result.
    static AudioRenderer renderAudioWith(Render::RenderAudioWorker& audio);

    // Over the program's render service (the service table).
    OutputService();
    // Over that render service, with the built-in writers registered.
    explicit OutputService(Render::RenderService* render);
    ~OutputService();
    OutputService(const OutputService&) = delete;
    OutputService& operator=(const OutputService&) = delete;

    void registerPlugin(std::shared_ptr<OutputPlugin> writer);
    // An output plug-in library, or a common plug-in's OUTPUT_PLUGIN_TABLE (holder keeps that plug-in
    // loaded); a failure shows "failed to register output plugin. [%s]\n\n%s".
    void registerPlugin(const std::wstring& path);
    void registerPlugin(const OUTPUT_PLUGIN_TABLE* table, std::shared_ptr<void> holder);
    // The trusted ".mbo2" files of %Plugin% and of its first-level folders (the program's constructor runs
    // it after the built-in writers).
    void registerPluginFiles();
    const std::vector<std::shared_ptr<OutputPlugin>>& writers() const { return writers_; }
    // The plug-in list's entries of the writers that have an information text, in list order (kind 7,
    // "出力プラグイン"); the built-in writers have none.
    std::vector<ModuleListEntry> getModuleInfoList() const;

    // Starts an export with the writer at that index (main thread). Out of range throws "not found output
    // plugin."; a running export or a cancelled dialog does nothing.
    void outputFile(std::int32_t index);
    // Starts that run (main thread); false while another runs.
    bool startRun(std::shared_ptr<OutputFile> run);
    // Ends the current run (main thread, event command 12); nothing when none is current.
    void outputFileEnd();
    // Asks the user and sets the run's cancel flag on OK. The question runs a nested loop in which the run
    // may end; an answer that comes after the end does nothing.
    void requestCancel();
    // Cancels the current run without asking, waits for its save to stop and ends the run (main thread;
    // the program's termination). pump is called while waiting, so that the main thread keeps serving what
    // the export's threads ask of it; it may end the run itself (event command 12).
    void cancelAndEnd(const std::function<void()>& pump);
    // Whether an export runs, from the start of a run to its end. Any thread (the backup timer, the waveform
    // worker, plug-in calls).
    bool isOutputting() const { return running_.load(std::memory_order_acquire); }
    void updateProgress();
    // The box of a failed export: the failure's first line, the file, then the readable reason.
    static std::string exportFailureText(const std::wstring& path, const std::string& what);
    static std::wstring progressText(std::uint32_t done, std::uint32_t total, std::uint64_t elapsedMs);

    // Waits until the export worker has run everything posted to it (tests, shut-down).
    void flushWorker() { worker_.flush(); }

    // The render service the run pulls from: the one it was made with, or (made without one) the one that
    // exists when asked, since the service is made before the render service.
    Render::RenderService* render() const;
    // The caches hold each frame's picture in the pixel format (and alpha choice) it was read in, and its
    // sound in the layout it was converted to (1 16-bit PCM, 3 float), keyed by those too, so that a writer
    // asking for several in one run gets each its own.
    static std::int64_t frameCacheKey(std::int32_t frame, std::uint32_t format, bool alpha) {
        return std::int64_t(format & 0x3fffffffu) << 33 | std::int64_t(alpha ? 1 : 0) << 32 | std::uint32_t(frame);
    }
    System::PreLoadCache<std::int64_t, Media::ImageBuffer>& frameCache() { return frameCache_; }
    // Converts and reads the exported frames on a thread of its own, filling the frame cache.
    Media::FrameReadBack& frameReadBack() { return frameReadBack_; }
    static std::int64_t audioCacheKey(std::int32_t frame, std::uint32_t layout) {
        return std::int64_t(layout) << 32 | std::uint32_t(frame);
    }
    System::PreLoadCache<std::int64_t, Media::RawAudioBuffer>& audioCache() { return audioCache_; }

    // The result of the last run that ended (tests and the log): true when save returned normally.
    struct Result {
        bool finished = false;
        bool cancelled = false;
        std::string error;
    };
    const Result& lastResult() const { return lastResult_; }

    Ui ui;
    AudioRenderer audioRenderer;

private:
    void registerBuiltins();

    Render::RenderService* render_ = nullptr;
    bool findRender_ = false;
    std::vector<std::shared_ptr<OutputPlugin>> writers_;
    std::uint32_t registered_ = 0;
    std::shared_ptr<OutputFile> current_;
    // The thread-safe mirror of current_ (set and cleared with it on the main thread).
    std::atomic<bool> running_{false};
    // Set by the export worker once the current run's save has returned or thrown.
    std::atomic<bool> saveEnded_{false};
    // Written by the export worker when save ends, read on the main thread at the end of the run.
    std::mutex resultMutex_;
    Result pending_;
    Result lastResult_;
    // Unbounded queues: the export worker asks for its whole pre-load window at once and must not wait
    // for the cache's worker to make room.
    System::PreLoadCache<std::int64_t, Media::ImageBuffer> frameCache_{1, 0};
    System::PreLoadCache<std::int64_t, Media::RawAudioBuffer> audioCache_{1, 0};
    // Fills frameCache_, so it goes first.
    Media::FrameReadBack frameReadBack_;
    Worker::WorkerThread worker_{"OutputFileWorker"};
};

}  // namespace Plugin
