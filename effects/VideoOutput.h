#pragma once
// 標準描画: the standard output of video objects (the placement items of BasicOutput).

#include "effects/BasicOutput.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class VideoOutput : public BuiltinEffect<VideoOutput, BasicOutput> {
public:
    VideoOutput();
};

}  // namespace Effect
