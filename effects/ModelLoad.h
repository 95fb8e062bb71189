#pragma once
// モデルファイル: a Wavefront OBJ model drawn straight into the frame with the 3-D drawing of the shared
// render resources; the object has no image of its own for the output effect.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemString.h"
#include "effects/BuiltinEffect.h"
#include "effects/InputFileFilters.h"

namespace Effect {

class ModelLoad : public BuiltinEffect<ModelLoad> {
public:
    static constexpr wchar_t registryName[] = L"モデルファイル";
    static constexpr char typeName[] = "class Effect::ModelLoad";

    ModelLoad() { declare(kInput, kVideo, kVideo, L"", false); }

    // Items in declaration order.
    EffectItemFile file{items, L"ファイル", {}, InputFileFilters::kModelFile};
    // Loads the model with the OBJ reader's coordinate-system adjustment.
    EffectItemCheck adjustCoordinates{items, L"座標系を調整", false};
};

}  // namespace Effect
