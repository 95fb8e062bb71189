#pragma once
// Edit::ViewCommandHooks: what the view and refresh commands need from services that sit above the edit
// model: the input service's media information and open files, the caches, the media information
// generation of the media inputs, the script registry, the common plug-ins' clear-cache handlers and the
// text window.
//
// Each service installs its hook when it is created and removes it (sets it empty) when it is released.
// A missing hook means the service does not exist: the command goes on without it (no media information
// counts as a file that cannot be read). Process-wide, main thread only.
// Installed by app/InputHooks.cpp (the media information and open files), app/ServiceTable.cpp (the media
// information generation) and the cache service itself (render/CacheService.cpp, the caches).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Effect {
class EffectBase;
class EffectItemText;
}  // namespace Effect

namespace Edit {

class Object;
class UpdateSection;

// What the input service reads from a media file (as video first, then as audio).
struct MediaInformation {
    static constexpr std::uint32_t kVideo = 1;
    static constexpr std::uint32_t kAudio = 2;

    std::uint32_t flags = 0;  // kVideo, kAudio
    std::int32_t videoWidth = 0;
    std::int32_t videoHeight = 0;
    std::int32_t videoRate = 0;
    std::int32_t videoScale = 0;
    std::int32_t audioRate = 0;

    bool hasVideo() const { return (flags & kVideo) != 0; }
    bool hasAudio() const { return (flags & kAudio) != 0; }
};

// The text of a text object: the object, its first effect (the text object) and that effect's text item.
// Empty (all null) for any other object.
struct TextTarget {
    std::shared_ptr<Object> object;
    std::shared_ptr<Effect::EffectBase> effect;
    Effect::EffectItemText* item = nullptr;

    explicit operator bool() const { return item != nullptr; }
};

struct ViewCommandHooks {
    static ViewCommandHooks& instance();

    // Input service: the media information of a file; false when no reader accepts it.
    std::function<bool(const std::wstring& path, MediaInformation& info)> getMediaFile;
    // Input service: closes every media file it keeps open.
    std::function<void()> clearFileCache;
    // Cache service: every cache's loader worker is flushed, then its entries, usage list and counters go.
    std::function<void()> clearCaches;
    // The media inputs: their process-wide information generation moves on, so each reads its file's
    // information again on next use.
    std::function<void()> advanceMediaInfoGeneration;
    // Script registry: the script files are registered again.
    std::function<void()> registerScriptFiles;
    // Common plug-in service: calls every registered clear-cache handler, in registration order, each
    // with its edit section record set up for this section and inside the guarded plug-in call. A handler
    // that fails throws, and the handlers after it are not called.
    std::function<void(UpdateSection& section)> callClearCacheHandlers;
    // Text window: shows itself when hidden, drops the key messages still queued for the main window (the
    // menu's shortcut must not reach the text) and starts editing the target: caret, keyboard focus with
    // the input method attached, repaint.
    std::function<void(const TextTarget& target)> beginTextEdit;

    // Removes every hook (tests).
    void reset();
};

}  // namespace Edit
