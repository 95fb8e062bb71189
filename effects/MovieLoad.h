#pragma once
// 動画ファイル: a video file with its sound as an object's input. The playback items map the object's
// time to the file's time (InputMovieEffect); the media caches decode the frames and samples.
//
// A YUY2 or YC48 file is converted with the colour space and range of the YUV item, which has no row of
// its own: the file row offers the menu "YUVの設定" for it (buildYuvMenu, changeYuv).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemYUV.h"
#include "effects/BuiltinEffect.h"
#include "effects/InputFileFilters.h"
#include "effects/InputMovieEffect.h"
#include "render/CacheService.h"

namespace Window {
class BaseMenu;
}  // namespace Window

namespace Effect {

class MovieLoad : public BuiltinEffect<MovieLoad>, public Cache::CacheInstance, public InputMultiTrackMovieEffect {
public:
    static constexpr wchar_t registryName[] = L"動画ファイル";
    static constexpr char typeName[] = "class Effect::MovieLoad";

    MovieLoad();

    // The frame of the file at the video time, converted with the YUV settings; empty without a playable
    // file or a frame the cache cannot decode.
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override;
    void preInputVideo(Render::RenderSection& section) override;
    void inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) override;
    void preInputAudio(Render::RenderSection& section) override;

    // The file's name, or the registry name translated.
    std::wstring getDisplayName() const override;
    // kind 0: whether the object carries sound (音声付き; 0 without a file that opens); kind 1: the audio
    // tracks of the file.
    std::uint32_t getTrackInfo(std::int32_t kind) const override;
    // height × 65536 + width of the file's video; 0 without one.
    std::uint32_t getSourceSize() const override;
    InputMovieEffect* asInputMovieEffect() override { return this; }
    // The timeline's waveform of the file's sound (the chosen track), and where in it the section plays.
    void getWaveformBuffer(std::shared_ptr<const std::vector<std::uint16_t>>& out) const override {
        fileWaveform(cacheService, chosenTrack(), out);
    }
    float getWaveformPosition(const Render::RenderSection& section) const override { return waveformPosition(section); }
    // トラック, then the track of a separated sound (kind 6), then the media commands; a new file sets
    // 音声付き from the file.
    bool itemCommand(ItemCommandRequest& request) override;
    bool canDropFile(const std::vector<std::wstring>& paths) const override { return acceptsDroppedFile(paths); }
    void updateItemVisibility() override { updateTrackVisibility(); }
    // The file row shows the file's information on hover and, when offersYuvSettings, the button
    // "YUVの設定" that opens showYuvMenu.
    void setupItemControls(Component::EffectSetting& block) override;

    // Whether the file row offers "YUVの設定": the file plays, has video in YUY2 or YC48, and the focus
    // object of the current scene is drawn from a video input (the first effect an input of video, or of
    // video and sound followed by an output of video or of both).
    bool offersYuvSettings() const;
    // Appends the submenus "YUV色空間" (自動, then the colour spaces of the YUV table, the current one
    // checked) and "YUVレンジ" (Limited and Full; greyed and empty for a YC48 file) to the menu; choosing an
    // entry runs changeYuv.
    void buildYuvMenu(Window::BaseMenu& menu);
    // Shows the menu at the pointer.
    void showYuvMenu();
    // Sets the colour space (range false) or the range as one edit with undo; only while the effect belongs
    // to the focus object of the current scene. False when nothing was changed.
    bool changeYuv(bool range, std::int32_t value);

    // Items in declaration order.
    EffectItemTimeRangeNumber position{items, L"再生位置", 0, 0, 100000, 0.001};
    EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01, EffectItemNumber::kTypePlaybackSpeed};
    EffectItemFile file{items, L"ファイル", {}, InputFileFilters::kVideoFile};
    EffectItemInteger track{items, L"トラック", 0, 0, 0};
    EffectItemCheck loop{items, L"ループ再生", false};
    // Whether the object carries sound; set by the effect, never a row.
    EffectItemInteger withAudio{items, L"音声付き", 0, 0, 1, false, EffectItemInteger::kTypeNoControl};
    // Colour space (format) and range (extra) of a YUV file.
    EffectItemYUV yuv{items, L"YUV"};

private:
    // 音声付き := whether the current facts say the file has sound.
    void updateWithAudio();
};

}  // namespace Effect
