#pragma once
// 画像ファイル: a still image file, or with 連番ファイル a numbered image sequence (files whose names
// differ only in a number before the extension) played at the scene's frame rate. The position is a
// file number (表示番号); the playback rows matter only for numbered files.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effects/BuiltinEffect.h"
#include "effects/InputFileFilters.h"
#include "effects/InputMovieEffect.h"

namespace Effect {

class ImageLoad : public BuiltinEffect<ImageLoad>, public InputMovieEffect {
public:
    static constexpr wchar_t registryName[] = L"画像ファイル";
    static constexpr char typeName[] = "class Effect::ImageLoad";

    ImageLoad();

    InputMovieEffect* asInputMovieEffect() override { return this; }
    // 表示番号, 再生速度 and ループ再生 have rows only while 連番ファイル is checked.
    void updateItemVisibility() override;

    // Items in declaration order.
    EffectItemFile file{items, L"ファイル", {}, InputFileFilters::kImageFile};
    EffectItemNumber number{items, L"表示番号", 0, 0, 100000, 1, EffectItemNumber::kTypeDisplayNumber};
    EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01, EffectItemNumber::kTypePlaybackSpeed};
    EffectItemCheck loop{items, L"ループ再生", false};
    EffectItemCheck sequence{items, L"連番ファイル", false};
};

}  // namespace Effect
