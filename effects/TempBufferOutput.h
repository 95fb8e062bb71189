#pragma once
// 仮想バッファ出力: instead of drawing the object, stores its image in the render's temporary buffer
// "tempbuffer", where scripts and the mask sources of later objects read it. No items.

#include "effects/BuiltinEffect.h"

namespace Effect {

class TempBufferOutput : public BuiltinEffect<TempBufferOutput> {
public:
    static constexpr wchar_t registryName[] = L"仮想バッファ出力";
    static constexpr char typeName[] = "class Effect::TempBufferOutput";

    TempBufferOutput() { declare(kOutput, kVideo, kVideo, L"", false); }
};

}  // namespace Effect
