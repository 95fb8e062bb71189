#pragma once
// 画像ファイル: a still image file, or with 連番ファイル a numbered image sequence (files whose names
// differ only in a number before the extension) played at the scene's frame rate. The position is a
// file number (表示番号); the playback rows matter only for numbered files.
//
// The numbered files are the files of the chosen file's folder named prefix + number + extension from
// the chosen file's number on; a number missing inside the range shows the nearest lower file there is.
// The still image comes through the VRAM cache, the numbered files through the image cache.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effect/SettingBlockHooks.h"
#include "effects/BuiltinEffect.h"
#include "effects/InputFileFilters.h"
#include "effects/InputMovieEffect.h"
#include "render/CacheService.h"

namespace Effect {

class ImageLoad : public BuiltinEffect<ImageLoad>, public Cache::CacheInstance, public InputMovieEffect {
public:
    static constexpr wchar_t registryName[] = L"画像ファイル";
    static constexpr char typeName[] = "class Effect::ImageLoad";

    ImageLoad();

    InputMovieEffect* asInputMovieEffect() override { return this; }
    // 表示番号, 再生速度 and ループ再生 have rows only while 連番ファイル is checked.
    void updateItemVisibility() override;

    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override;
    void preInputVideo(Render::RenderSection& section) override;
    // Hovering the file row shows its information.
    void setupItemControls(Component::EffectSetting& block) override { SettingBlockHooks::information(block, file); }
    bool itemCommand(ItemCommandRequest& request) override;
    // Still images only: height × 65536 + width of the picture as drawn (each side cut to the texture limit).
    std::uint32_t getSourceSize() const override;
    // The file's name, or the registry name translated.
    std::wstring getDisplayName() const override;
    bool canDropFile(const std::vector<std::wstring>& paths) const override;
    // The information tooltip: the path, then "Image: " with the chosen file's size (and the count of
    // numbered files), then the reader; the path alone when no reader opens it. False without a file.
    bool informationText(std::wstring& out) const;

    // Numbered files only: false without 連番ファイル or without numbered files. The facts follow the
    // scene's rate on every call.
    bool updateSourceInfo(const Edit::Scene* scene) const override;
    // The file the section's time shows: the chosen file itself for a still image or without numbered
    // files.
    std::wstring currentFile(const Render::RenderSection& section) const;
    // The numbered files found (number → its digits as written); scanned on first use. A copy, taken under
    // the lock: a render thread may scan again meanwhile.
    std::map<std::int32_t, std::wstring> numberedFiles() const;

    // Items in declaration order.
    EffectItemFile file{items, L"ファイル", {}, InputFileFilters::kImageFile};
    EffectItemNumber number{items, L"表示番号", 0, 0, 100000, 1, EffectItemNumber::kTypeDisplayNumber};
    EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01, EffectItemNumber::kTypePlaybackSpeed};
    EffectItemCheck loop{items, L"ループ再生", false};
    EffectItemCheck sequence{items, L"連番ファイル", false};

private:
    // Rescans when an undo or redo restored another file; scans when not scanned yet. Under infoLock.
    void refreshNumberedFiles() const;
    // Posts the refusal and returns true when the file's picture is too large for the image cache.
    bool refuseTooLarge(const std::wstring& path, const InputFileFacts& facts) const;
    bool refuseTooLarge(const std::wstring& path) const;
    // Lets the caches go of a file this object no longer shows.
    void dropCachedImages(const std::wstring& previous) const;
    void scanNumberedFiles() const;

    // The numbered-file state, filled lazily (render threads and the main thread, under infoLock).
    mutable std::int32_t first_ = 0;
    mutable std::int32_t last_ = 0;
    mutable std::wstring prefix_;
    mutable std::wstring suffix_;
    mutable std::map<std::int32_t, std::wstring> files_;
    mutable std::uint8_t scanned_ = 0;
};

}  // namespace Effect
