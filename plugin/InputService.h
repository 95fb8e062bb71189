#pragma once
// The service through which the whole editor opens media files. It registers every reader with a priority,
// builds from the readers' extension lists one map per kind of use (video, audio, image, file drop),
// chooses the readers of a path's extension in priority order and keeps recently opened multi-frame and
// audio files in a small cache of open files ("FileHandleMax" of section "Input"), so that workers asking
// for frame after frame of one file do not reopen it.
//
// A path may carry a track: ":" + ('0' + track) + the real path (MakeMultiTrackFileName), track 1 to 50.
//
// getInputFile and getMediaFile may be called from any thread; the cache mutex serialises them, including
// the open on a miss (two threads asking for one new file open it once). Registration, updateExtTypeList
// and clearFileCache run on the main thread; updateExtTypeList swaps in the new lists between two opens, as
// a cache loader may still be opening a file while the input plug-in dialog applies its order.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "plugin/InputPlugin.h"
#include "plugin/sdk/InputPluginSdk.h"
#include "system/Config.h"

namespace Plugin {

// One row of the plug-in information lists.
struct ModuleListEntry {
    const wchar_t* name = nullptr;
    const wchar_t* information = nullptr;
    const wchar_t* kindText = nullptr;
    const wchar_t* extra = nullptr;
    std::int32_t kind = 0;
};

class InputService {
public:
    static constexpr std::uint32_t kVideo = 1;
    static constexpr std::uint32_t kAudio = 2;
    static constexpr std::uint32_t kMaxTrack = 50;

    using ExtensionMap = std::unordered_map<std::wstring, std::vector<std::shared_ptr<InputPlugin>>>;

    // Registers the built-in readers: BMP/TGA, image, AVI, WAV (default priorities 0 to 3).
    InputService();
    // withBuiltins false: an empty service (tests).
    explicit InputService(bool withBuiltins);
    ~InputService();
    InputService(const InputService&) = delete;
    InputService& operator=(const InputService&) = delete;

    static InputService* instance();

    // Registers a reader made by its default constructor; empty after a failure (shown in the error box).
    template <typename T>
    std::shared_ptr<InputPlugin> registerPlugin() {
        return registerReader([] { return std::shared_ptr<InputPlugin>(std::make_shared<T>()); }, typeid(T));
    }
    // Registers a reader made elsewhere (common plug-ins, file-drop readers).
    std::shared_ptr<InputPlugin> registerPlugin(std::shared_ptr<InputPlugin> reader);
    // An input plug-in library, or a common plug-in's INPUT_PLUGIN_TABLE (holder keeps that plug-in
    // loaded); empty after a failure (shown in the error box).
    std::shared_ptr<InputPlugin> registerPlugin(const std::wstring& path);
    std::shared_ptr<InputPlugin> registerPlugin(const INPUT_PLUGIN_TABLE* table, std::shared_ptr<void> holder);
    // The trusted ".mbi2" files of %Plugin% and of its first-level folders (the default constructor runs it
    // after the built-in readers).
    void registerPluginFiles();

    // Sorts the readers by priority and rebuilds the four maps and the three filters.
    void updateExtTypeList();

    // The open file of path for kind (1 video, 2 audio), or empty. Never throws for an unreadable file.
    std::shared_ptr<InputFile> getInputFile(const std::wstring& path, std::uint32_t kind);
    // The file as video, or else as audio.
    std::shared_ptr<InputFile> getMediaFile(const std::wstring& path);
    // Whether a reader claims the file's kind (the extension of path, a track prefix ":N" left out).
    bool claimsFile(const std::wstring& path) const;
    // The installed service's reader that first took dropped files of the extension (lower case, no
    // dot), or null (also without a service).
    static InputPlugin* dropHandlerFor(const std::wstring& extension);
    // Opens path for kind, or throws.
    std::shared_ptr<InputFile> openFile(const std::wstring& path, std::uint32_t kind);
    // Releases every cached file.
    void clearFileCache();
    // Releases least recently used files until at most `maximum` are kept; the caller holds cacheMutex.
    void trimFileHandleCache();
    // Sets the maximum of cached files and trims (the cache-size dialog).
    void setFileHandleMax(std::int32_t maximum);

    static void makeFileDialogFilter(std::wstring& out, const ExtensionMap& map, const wchar_t* label);
    // The path for track 0, else ":" + ('0' + track) + the path; a track above 50 throws "invalid track index".
    static std::wstring MakeMultiTrackFileName(const std::wstring& path, std::uint32_t track);

    std::vector<ModuleListEntry> getModuleInfoList() const;

    const std::vector<std::shared_ptr<InputPlugin>>& readers() const { return readers_; }

    System::Config::Group config{"Input"};
    System::Config::Int fileHandleMax{config, "FileHandleMax", 20};

private:
    struct CacheEntry {
        std::uint64_t weight = 1;
        std::shared_ptr<InputFile> file;
        std::wstring key;
    };

    std::shared_ptr<InputPlugin> registerReader(const std::function<std::shared_ptr<InputPlugin>()>& make,
                                                const std::type_info& type);
    void registerBuiltins();

    std::optional<System::Config::GroupBinding> binding_;
    std::uint32_t registrationCount_ = 0;
    std::vector<std::shared_ptr<InputPlugin>> readers_;

public:
    ExtensionMap videoExtensions;
    ExtensionMap audioExtensions;
    ExtensionMap imageExtensions;
    ExtensionMap fileDropExtensions;
    std::wstring videoFileFilter;
    std::wstring audioFileFilter;
    std::wstring imageFileFilter;

private:
    // Declared last: released first, so that cached files go before the readers they refer to.
    std::list<CacheEntry> recency_;
    std::unordered_map<std::wstring, std::list<CacheEntry>::iterator> index_;
    std::uint64_t maximum_ = 0;
    std::uint64_t total_ = 0;
    mutable std::mutex cacheMutex_;
};

}  // namespace Plugin
