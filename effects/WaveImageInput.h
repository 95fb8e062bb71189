#pragma once
// 音声波形表示: the sound that plays at the current frame drawn as an image: a waveform, a frequency
// spectrum, or a spectrum mirrored about the middle, laid out as a grid of cells with optional gaps.
// The sound comes from an audio file, or with no file from the current scene's own mix.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effect/SettingBlockHooks.h"
#include "effects/BuiltinEffect.h"
#include "effects/InputFileFilters.h"
#include "effects/InputMovieEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"
#include "render/CacheService.h"

namespace Media {
class AudioBuffer;
}

namespace Effect {

class WaveImageInput : public BuiltinEffect<WaveImageInput>, public Cache::CacheInstance, public InputMovieEffect {
public:
    static constexpr wchar_t registryName[] = L"音声波形表示";
    static constexpr char typeName[] = "class Effect::WaveImageInput";

    // A row of the 波形のプリセット menu.
    struct Preset {
        const wchar_t* name;
        std::int32_t columns;  // 横解像度
        std::int32_t rows;     // 縦解像度
        std::int32_t columnSpace;
        std::int32_t rowSpace;
        bool spectrum;
        bool mirror;
    };
    static std::span<const Preset> presets();

    // The constants of the three passes (slot b0), 48 bytes in HLSL packing.
    struct Constants {
        float color[4] = {1, 1, 1, 1};
        std::int32_t size[2] = {0, 0};
        std::int32_t res[2] = {0, 0};
        float pad[2] = {0.5f, 0.5f};
        float vol = 0;
        float unused = 0;
    };
    static_assert(sizeof(Constants) == 48);

    struct CommonResource {
        Media::PixelShader waveform;
        Media::PixelShader spectrum;
        Media::PixelShader mirror;
        // Made with the shaders and rewritten by every draw: one buffer for the class, never one a frame.
        Media::ConstantBuffer<Constants> constant0;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    // What is drawn, in item units: the image size, 音量 (percent), the colour and the grid.
    struct Layout {
        double width = 800, height = 400, volume = 100;
        std::uint32_t color = 0xffffff;
        bool spectrum = false, mirror = false;
        std::int32_t columns = 0, rows = 0, columnSpace = 0, rowSpace = 0;
    };

    WaveImageInput();

    InputMovieEffect* asInputMovieEffect() override { return this; }
    // Hovering the file row shows its information.
    void setupItemControls(Component::EffectSetting& block) override { SettingBlockHooks::information(block, file); }
    // The file inputs' commands: file and speed changes, drops, split and edge drags.
    bool itemCommand(ItemCommandRequest& request) override { return routeMediaCommand(request); }

    // The image of the sound that plays at the section's frame; none without sound.
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override;
    // Asks the audio cache for the frame's sound ahead, or without a file the audio worker for the scene's
    // mix of the frame (walk thread).
    void preInputVideo(Render::RenderSection& section) override;
    std::wstring getDisplayName() const override;

    // The layout items at the section's time.
    Layout layoutAt(const Render::RenderSection& section) const;
    // The sound drawn by the layout's pass into a new image (video object thread). resources are the
    // class's shaders.
    static std::unique_ptr<Media::ResourceBuffer> drawSound(CommonResource& resources, const Layout& layout,
                                                            const Media::AudioBuffer& sound);
    // The pass's values: the row of up to 8000 values and the constants.
    static Constants constantsFor(const Layout& layout, std::uint32_t texels, std::uint32_t& width,
                                  std::uint32_t& height);
    static std::vector<float> valuesFor(const Layout& layout, const Media::AudioBuffer& sound);
    static constexpr std::uint32_t kMaxTexels = 8000;

    // With a file: the sound of the section's frame read at the file's playback time (the media inputs'
    // time functions); none when the file cannot be played or no sound plays there.
    std::unique_ptr<Media::AudioBuffer> fileSound(const Render::RenderSection& section) const;
    // Without a file: the current scene's mix of the frame, which the audio render worker fills into the
    // section's pre-input buffer (requested by preInputVideo); waited for here, so that the walk of the
    // frame goes on meanwhile. None without such a buffer or when the mix holds no samples.
    std::unique_ptr<Media::AudioBuffer> sceneSound(Render::RenderSection& section);
    // A dropped file is taken when a reader opens it as sound.
    bool canDropFile(const std::vector<std::wstring>& paths) const override;

    // Sets the six layout items from a preset row (the caller makes it one edit).
    void applyPreset(const Preset& preset);

    // What a click on 波形のプリセット does: the menu of the presets for this effect, installed by the
    // program's window layer (main thread). Empty: the button does nothing.
    static std::function<void(WaveImageInput& effect)> presetMenu;

    // Items in declaration order.
    EffectItemNumber width{items, L"横幅", 800, 10, 4000, 1};
    EffectItemNumber height{items, L"高さ", 400, 10, 4000, 1};
    EffectItemNumber position{items, L"再生位置", 0, 0, 20000, 0.001};
    EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01, EffectItemNumber::kTypePlaybackSpeed};
    EffectItemNumber volume{items, L"音量", 100, 0, 1000, 0.01};
    EffectItemFile file{items, L"ファイル", {}, InputFileFilters::kAudioFile};
    EffectItemColor color{items, L"波形の色", 0xffffff};
    EffectItemButton preset{items, L"波形のプリセット", {}, 0.0f, 0.333f};
    EffectItemCheckButton spectrum{items, L"スペクトラム表示", false, 0.333f, 0.666f};
    EffectItemCheckButton mirror{items, L"ミラー表示", false, 0.666f, 1.0f};
    EffectItemInteger columns{items, L"横解像度", 0, 0, 4000};
    EffectItemInteger rows{items, L"縦解像度", 0, 0, 4000};
    EffectItemInteger columnSpace{items, L"横スペース", 0, 0, 100};
    EffectItemInteger rowSpace{items, L"縦スペース", 0, 0, 100};
};

}  // namespace Effect
