#pragma once
// Plugin::ExternalInputPlugin: a reader whose formats a plug-in reads (a ".mbi2" library or a table a
// common plug-in registered); each opened file is an ExternalInputFile holding the plug-in's handle.
//
// Locking: unless the table allows concurrent calls (flag 16), every call into the plug-in holds the
// reader's mutex, so it is never entered by two threads at once. Reads take the scratch buffer's mutex of
// their kind first, then the reader's (the order of plugin/InputPlugin.h).

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/os/SharedLibrary.h"
#include "plugin/InputPlugin.h"
#include "plugin/sdk/InputPluginSdk.h"

namespace Plugin {

class ExternalInputPlugin : public InputPlugin, public std::enable_shared_from_this<ExternalInputPlugin> {
public:
    class ExternalInputFile : public InputFile {
    public:
        explicit ExternalInputFile(std::shared_ptr<ExternalInputPlugin> reader);
        // Closes the plug-in's handle (a fault is logged).
        ~ExternalInputFile() override;

        // Opens, selects the tracks and reads the description; false when the plug-in does not accept
        // the file or describes it with values the host refuses.
        bool open(const std::wstring& path, std::uint32_t track);
        std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame) override;
        std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::uint32_t block) override;
        std::int32_t timeToFrame(double time) override;

    private:
        std::shared_ptr<ExternalInputPlugin> reader_;  // the reader (and its library) outlive the file
        INPUT_HANDLE handle_ = nullptr;
        std::atomic<bool> warnedAudioEnd_{false};
    };

    // Loads the library and its table; throws on failure.
    explicit ExternalInputPlugin(const std::wstring& path);
    // A common plug-in's table; holder keeps that plug-in's library loaded.
    ExternalInputPlugin(const INPUT_PLUGIN_TABLE* table, std::shared_ptr<void> holder);
    ~ExternalInputPlugin() override;

    std::shared_ptr<InputFile> open(const std::wstring& path, std::uint32_t track) override;
    // The plug-in's settings dialog over the parent (an X11 window id, 0 without one).
    void showSetting(void* parentWindow) override;

    // Copies the table (guarded) and takes name, filter, information and flags from it.
    void initializeExternalInputPlugin(const INPUT_PLUGIN_TABLE* table);

    INPUT_PLUGIN_TABLE table{};

private:
    // Holds the reader's mutex unless the plug-in allows concurrent calls.
    std::unique_lock<std::mutex> lockCalls();

    Platform::Os::SharedLibrary library_;
    std::shared_ptr<void> holder_;
    std::mutex mutex_;
};

}  // namespace Plugin
