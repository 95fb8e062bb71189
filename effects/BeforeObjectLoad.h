#pragma once
// 直前オブジェクト: the image of the previous object of the frame, taken over from the render worker.
// No items.

#include "effects/BuiltinEffect.h"

namespace Effect {

class BeforeObjectLoad : public BuiltinEffect<BeforeObjectLoad> {
public:
    BeforeObjectLoad();
};

}  // namespace Effect
