#pragma once
// 仮想バッファ出力: instead of drawing the object, stores its image in the render's temporary buffer
// "tempbuffer", where scripts and the mask sources of later objects read it. No items.

#include "effects/BuiltinEffect.h"

namespace Effect {

class TempBufferOutput : public BuiltinEffect<TempBufferOutput> {
public:
    TempBufferOutput();
};

}  // namespace Effect
