/*
 * Keeps the list of readers, maps file extensions to them and hands out open files from a cache
 * that drops the least recently used first. Readers are registered first; updateExtTypeList then
 * sorts them by priority and builds the extension maps, without which openFile finds no reader. A
 * request goes through getInputFile, which looks in the cache and otherwise lets openFile ask the
 * readers in order. cacheMutex_ guards the cache and also keeps the extension maps from changing
 * during such an open. Failures inside openFile are exceptions, which getInputFile turns into an
 * empty result.
 */
#include "plugin/InputService.h"

#include <algorithm>
#include <cwctype>

#include "plugin/AviFileReader.h"
#include "plugin/CommonPluginService.h"
#include "plugin/ExternalInputPlugin.h"
#include "plugin/ImageFileReader.h"
#include "plugin/WaveFileReader.h"
#include "plugin/WindowsImageReader.h"
#include "render/CacheKey.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/TypeName.h"
#include "system/Utf8.h"

namespace Plugin {
namespace {

constexpr const char* kOpenPlace = "Plugin::InputService::openFile";

std::wstring lowerCase(std::wstring text) {
    // towlower follows the C locale, so letters outside ASCII may stay as they are under some
    // locales.
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

}  // namespace

InputService::InputService() : InputService(true) {}

InputService::InputService(bool withBuiltins) {
    binding_.emplace(config);
    {
        std::lock_guard lock(cacheMutex_);
        // A negative setting counts as 0; converted directly to the unsigned type it would become
        // a huge limit.
        maximum_ = static_cast<std::uint64_t>(std::max<std::int32_t>(0, fileHandleMax));
        trimFileHandleCache();
    }
    if (withBuiltins) {
        registerBuiltins();
        registerPluginFiles();
    }
}

InputService::~InputService() {
    // Cached files refer to their readers: they go first.
    std::lock_guard lock(cacheMutex_);
    // The index holds iterators into recency_, so it is emptied before the list they point into.
    index_.clear();
    recency_.clear();
}

InputService* InputService::instance() { return System::Singleton<InputService>::instance(); }

void InputService::registerBuiltins() {
    registerPlugin<ImageFileReader>();
    registerPlugin<WindowsImageReader>();
    registerPlugin<AviFileReader>();
    registerPlugin<WaveFileReader>();
    // Input plug-in files join here once the module service can vouch for them.
}

std::shared_ptr<InputPlugin> InputService::registerPlugin(std::shared_ptr<InputPlugin> reader) {
    // The reference is taken before the lambda moves the pointer away, and typeid through it gives
    // the concrete reader's type for the error message. The reader must not be null.
    InputPlugin& object = *reader;
    return registerReader([&reader] { return std::move(reader); }, typeid(object));
}

// Takes a factory instead of a finished reader so that an exception from a reader's constructor is
// caught here too. The caller then gets an empty pointer and the user an error dialog, and
// registration of further readers can go on.
std::shared_ptr<InputPlugin> InputService::registerReader(const std::function<std::shared_ptr<InputPlugin>()>& make,
                                                          const std::type_info& type) {
    try {
        std::shared_ptr<InputPlugin> reader = make();
        System::Log::info("Plugin::InputService::registerPlugin", L"register input plugin [%s]", reader->name);
        readers_.push_back(reader);
        // The running count becomes the default priority, so readers without a saved priority are
        // asked in the order of their registration.
        reader->setupConfig(registrationCount_++);
        return reader;
    } catch (const std::exception& error) {
        Dialog::showError("failed to register input plugin. [%s]\n\n%s", System::className(type), error.what());
        return {};
    }
}

std::shared_ptr<InputPlugin> InputService::registerPlugin(const std::wstring& path) {
    return registerReader([&path] { return std::shared_ptr<InputPlugin>(std::make_shared<ExternalInputPlugin>(path)); },
                          typeid(ExternalInputPlugin));
}

std::shared_ptr<InputPlugin> InputService::registerPlugin(const INPUT_PLUGIN_TABLE* table,
                                                          std::shared_ptr<void> holder) {
    return registerReader(
        [&] { return std::shared_ptr<InputPlugin>(std::make_shared<ExternalInputPlugin>(table, std::move(holder))); },
        typeid(ExternalInputPlugin));
}

void InputService::registerPluginFiles() {
    CommonPluginService::forEachTrustedPluginFile(L".mbi2", [this](const std::wstring& path) { registerPlugin(path); });
}

void InputService::updateExtTypeList() {
    // A stable sort keeps readers of equal priority in their previous order. The lists built below
    // inherit this order, and openFile asks the readers in it.
    std::stable_sort(readers_.begin(), readers_.end(),
                     [](const auto& a, const auto& b) { return a->priority.value() < b->priority.value(); });
    ExtensionMap video, audio, image, fileDrop;
    constexpr const char* place = "Plugin::InputService::updateExtTypeList";
    for (const std::shared_ptr<InputPlugin>& reader : readers_) {
        for (const std::wstring& typed : reader->getExtList()) {
            // Extensions compare in lower case, also those typed in capitals into "ext".
            const std::wstring extension = lowerCase(typed);
            // Once a reader has claimed an extension for file drop, later readers are skipped for
            // it in all four maps, not just for drops. If a reader with priority 0 takes drops of
            // "abc", a reader with priority 1 that also lists "abc" gets no entry for it. Each
            // file drop list therefore holds one reader.
            if (extension.empty() || fileDrop.contains(extension)) continue;
            if (reader->flags & InputPlugin::kVideo) {
                video[extension].push_back(reader);
                System::Log::info(place, L"[Video] %s -> [%s]", extension, reader->name);
            }
            if (reader->flags & InputPlugin::kAudio) {
                audio[extension].push_back(reader);
                System::Log::info(place, L"[Audio] %s -> [%s]", extension, reader->name);
            }
            if (reader->flags & InputPlugin::kImage) {
                image[extension].push_back(reader);
                System::Log::info(place, L"[Image] %s -> [%s]", extension, reader->name);
            }
            if (reader->flags & InputPlugin::kFileDrop) {
                fileDrop[extension].push_back(reader);
                System::Log::info(place, L"[FileDrop] %s -> [%s]", extension, reader->name);
            }
        }
    }
    {
        // The cache loaders may be opening a file through the old lists (a load queued before the input
        // plug-in dialog closed): the lists change between two opens, never under one.
        std::lock_guard lock(cacheMutex_);
        videoExtensions.swap(video);
        audioExtensions.swap(audio);
        imageExtensions.swap(image);
        fileDropExtensions.swap(fileDrop);
    }
    makeFileDialogFilter(videoFileFilter, videoExtensions, L"VideoFile");
    makeFileDialogFilter(audioFileFilter, audioExtensions, L"AudioFile");
    makeFileDialogFilter(imageFileFilter, imageExtensions, L"ImageFile");
}

void InputService::makeFileDialogFilter(std::wstring& out, const ExtensionMap& map, const wchar_t* label) {
    std::wstring patterns;
    for (const auto& [extension, readers] : map) {
        patterns += patterns.empty() ? L"*." : L";*.";
        patterns += extension;
    }
    out = label;
    out += L" (" + patterns + L")";
    // The NUL is appended as a character, since a string literal would end at it and add nothing.
    // For avi and mp4 the result is "VideoFile (*.avi;*.mp4)", NUL, "*.avi;*.mp4", NUL; the
    // string's own terminator then supplies the empty text that ends the list.
    out += L'\0';
    out += patterns;
    out += L'\0';
}

std::wstring InputService::MakeMultiTrackFileName(const std::wstring& path, std::uint32_t track) {
    // The caches build the same names; a track above 50 throws there.
    return Cache::makeTrackName(path, track);
}

bool InputService::claimsFile(const std::wstring& path) const {
    // A leading colon and the track character after it are cut off before the extension is read.
    // The size check matters because substr(2) throws on a lone ":".
    const std::wstring file = path.size() > 1 && path[0] == L':' ? path.substr(2) : path;
    const std::wstring extension = System::FileName::getExtension(file);
    return videoExtensions.count(extension) != 0 || audioExtensions.count(extension) != 0;
}

// Map keys are lower case and carry no added dot, so the extension has to be passed as "abc". The
// result is a bare pointer to a reader the service owns, or null when there is no service or no
// handler.
InputPlugin* InputService::dropHandlerFor(const std::wstring& extension) {
    const InputService* input = instance();
    if (!input || extension.empty()) return nullptr;
    const auto found = input->fileDropExtensions.find(extension);
    return found == input->fileDropExtensions.end() || found->second.empty() ? nullptr : found->second.front().get();
}

// Reads the extension maps without locking; getInputFile calls it with cacheMutex_ held, which
// keeps updateExtTypeList from swapping them meanwhile.
std::shared_ptr<InputFile> InputService::openFile(const std::wstring& path, std::uint32_t kind) {
    std::uint32_t track = 0;
    std::wstring filePath = path;
    if (!path.empty() && path[0] == L':') {
        // The track is the character's code minus 48: ":1clip.avi" is track 1 of "clip.avi", and
        // track 10 is written as ':' (58). A character below '0' wraps to a huge unsigned number,
        // and a lone ":" is given one on purpose, so both fail the check below and substr(2) is
        // reached only with two characters present.
        track = path.size() > 1 ? static_cast<std::uint32_t>(path[1]) - 48u : std::uint32_t(-48);
        if (track > kMaxTrack)
            throw System::Exception::fromMessage(kOpenPlace, "invalid track index.", System::toAnsiString(path));
        filePath = path.substr(2);
    }
    const std::string note = System::toAnsiString(filePath);
    System::Log::info(kOpenPlace, L"open media file [%s]:%d", filePath, track);
    const ExtensionMap& map = kind == kVideo ? videoExtensions : audioExtensions;
    const auto entry = map.find(System::FileName::getExtension(filePath));
    if (entry == map.end()) throw System::Exception::fromMessage(kOpenPlace, "not supported file.", note);
    std::shared_ptr<InputFile> file;
    for (const std::shared_ptr<InputPlugin>& reader : entry->second) {
        // An empty result passes the file on to the next reader, while an exception ends the
        // search. The first file returned is final, even if the checks below then refuse it.
        file = reader->open(filePath, track);
        if (file) {
            // A bare pointer: the reader has to outlive the file.
            file->plugin = reader.get();
            break;
        }
    }
    if (!file) throw System::Exception::fromMessage(kOpenPlace, "can not open file.", note);
    // The map only says what the reader can handle in general; whether this file has the wanted
    // stream is known after opening.
    if (kind == kVideo && !file->hasVideo())
        throw System::Exception::fromMessage(kOpenPlace, "file is no video.", note);
    if (kind != kVideo && !file->hasAudio())
        throw System::Exception::fromMessage(kOpenPlace, "file is no audio.", note);
    return file;
}

std::shared_ptr<InputFile> InputService::getInputFile(const std::wstring& path, std::uint32_t kind) {
    if (path.empty()) return {};
    try {
        std::shared_ptr<InputFile> file;
        {
            // The lock is held during the open as well, so two threads asking for the same path
            // open it once and the second finds it in the cache.
            std::lock_guard lock(cacheMutex_);
            // The key is the path with its track prefix, so each track has its own entry. The kind
            // is not part of it: a file opened for video also answers a later audio request.
            if (const auto found = index_.find(path); found != index_.end()) {
                // splice moves the entry to the front without invalidating iterators, so the one
                // stored in index_ stays good.
                recency_.splice(recency_.begin(), recency_, found->second);
                file = found->second->file;
            } else {
                file = openFile(path, kind);
                // A single frame without audio is not cached and is opened again on each request.
                if (file->frameCount > 1 || file->hasAudio()) {
                    recency_.push_front(CacheEntry{1, file, path});
                    index_[path] = recency_.begin();
                    // Has to match the weight of 1 given to the entry, which trimFileHandleCache
                    // subtracts again.
                    ++total_;
                    trimFileHandleCache();
                }
            }
        }
        // A cached file may have been opened for the other kind, so its streams are checked on
        // this path too. A kind that is neither video nor audio gives an empty result.
        if (kind == kVideo ? file->hasVideo() : kind == kAudio && file->hasAudio()) return file;
        return {};
    } catch (const std::exception&) {
        // Already logged where it was made.
        return {};
    }
}

std::shared_ptr<InputFile> InputService::getMediaFile(const std::wstring& path) {
    // An extension missing from the video map makes openFile throw, which arrives here as empty,
    // and the audio map is tried next.
    if (std::shared_ptr<InputFile> file = getInputFile(path, kVideo)) return file;
    return getInputFile(path, kAudio);
}

void InputService::clearFileCache() {
    // Declared outside the locked block so that the entries are destroyed after the mutex is
    // released. Files still held by callers stay open until those let go.
    std::list<CacheEntry> released;
    {
        std::lock_guard lock(cacheMutex_);
        index_.clear();
        released.swap(recency_);
        total_ = 0;
    }
}

// Call with cacheMutex_ held. With a maximum of 2 and three entries of weight 1, the entry at the
// back goes and the loop stops at 2. With a maximum of 0 even a file just added is dropped, but
// getInputFile's own pointer keeps it alive for the caller.
void InputService::trimFileHandleCache() {
    while (total_ > maximum_ && !recency_.empty()) {
        total_ -= recency_.back().weight;
        // The key lives in the list entry, so the index is cleaned before pop_back destroys it.
        index_.erase(recency_.back().key);
        recency_.pop_back();
    }
}

void InputService::setFileHandleMax(std::int32_t maximum) {
    // The setting keeps the number as given; only maximum_ is raised to 0. A lower limit takes
    // effect at once through the trim.
    fileHandleMax = maximum;
    std::lock_guard lock(cacheMutex_);
    maximum_ = static_cast<std::uint64_t>(std::max<std::int32_t>(0, maximum));
    trimFileHandleCache();
}

std::vector<ModuleListEntry> InputService::getModuleInfoList() const {
    static const wchar_t* const kKindText = L"入力プラグイン";
    const Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
    const wchar_t* kindText =
        translate && Translate::translationActive ? translate->translateDialog(kKindText) : kKindText;
    std::vector<ModuleListEntry> list;
    for (const std::shared_ptr<InputPlugin>& reader : readers_) {
        // Readers without an information text are left out of the list.
        if (reader->information.empty()) continue;
        list.push_back({reader->name.c_str(), reader->information.c_str(), kindText, L"", 6});
    }
    return list;
}

}  // namespace Plugin
