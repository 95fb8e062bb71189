#pragma once
// Plugin::ExternalOutputPlugin: a writer supplied by a plug-in (a ".mbo2" library or a table a common
// plug-in registered). Listed in the File menu like the built-in writers; each export is an
// ExternalOutputFile whose save hands the whole run to the plug-in's func_output, which pulls frames and
// samples back through the OUTPUT_INFO callbacks.
//
// The callbacks receive no context: they reach the run through one process-wide atomic pointer, set for
// the length of func_output and cleared when it returns, so a late call (a thread the plug-in left
// running) finds no run. They copy into the run's own blocks, each under its own mutex, and write into
// plug-in memory only last, with no host lock held.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/os/SharedLibrary.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "plugin/sdk/OutputPluginSdk.h"
#include "system/AlignedBuffer.h"

namespace Plugin {

class ExternalOutputPlugin : public OutputPlugin {
public:
    // Loads the library and its table; throws on failure.
    explicit ExternalOutputPlugin(const std::wstring& path);
    // A common plug-in's table; holder keeps that plug-in's library loaded.
    ExternalOutputPlugin(const OUTPUT_PLUGIN_TABLE* table, std::shared_ptr<void> holder);
    ~ExternalOutputPlugin() override;

    std::shared_ptr<OutputFile> createOutputFile() override;
    // The plug-in's dialog over the save dialog (its X11 window id); nothing without func_config.
    void showSetting() override;
    // The plug-in's text; empty without func_get_config_text.
    std::wstring getSettingText() const override;

    void initializeExternalOutputPlugin(const OUTPUT_PLUGIN_TABLE* table);

    OUTPUT_PLUGIN_TABLE table{};

private:
    Platform::Os::SharedLibrary library_;
    std::shared_ptr<void> holder_;
};

class ExternalOutputFile : public OutputFile {
public:
    ExternalOutputFile(std::wstring path, const ExternalOutputPlugin& writer);
    // The run over a scene (tests).
    ExternalOutputFile(std::wstring path, const Edit::Scene& scene, const ExternalOutputPlugin& writer,
                       OutputService* service);

    // Runs func_output; false from it fails the run (throws) unless a cancel was asked.
    bool save() override;

    // The callbacks' bodies (export worker, inside func_output). Frame `frame` of the range (held to the
    // scene) in the block.
    const void* getVideo(std::int32_t frame, std::uint32_t format);
    // Samples [start, start + length) from the range's first, up to the scene's end, in the block; the count
    // delivered.
    const void* getAudio(std::int32_t start, std::int32_t length, std::uint32_t format, std::int32_t& samplesRead);

    // The run whose func_output is running, or null.
    static ExternalOutputFile* current();

private:
    // Reads n sample frames from scene sample s into the audio block; a frame without sound is silence.
    std::int64_t readAudio(std::int64_t s, std::int64_t n, std::uint32_t format);

    const ExternalOutputPlugin& writer_;
    std::mutex videoMutex_;
    Media::BitmapInfoHeader videoHeader_{};
    System::AlignedBuffer videoBlock_;
    std::mutex audioMutex_;
    System::AlignedBuffer audioBlock_;
};

}  // namespace Plugin
