#pragma once
// 音声波形表示: the sound that plays at the current frame drawn as an image: a waveform, a frequency
// spectrum, or a spectrum mirrored about the middle, laid out as a grid of cells with optional gaps.
// The sound comes from an audio file, or with no file from the current scene's own mix.

#include <cstdint>
#include <span>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effects/BuiltinEffect.h"
#include "effects/InputFileFilters.h"
#include "effects/InputMovieEffect.h"

namespace Effect {

class WaveImageInput : public BuiltinEffect<WaveImageInput>, public InputMovieEffect {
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

    WaveImageInput();

    InputMovieEffect* asInputMovieEffect() override { return this; }
    // The file inputs' commands: file and speed changes, drops, split and edge drags.
    bool itemCommand(ItemCommandRequest& request) override { return routeMediaCommand(request); }

    // Sets the six layout items from a preset row (the caller makes it one edit).
    void applyPreset(const Preset& preset);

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
