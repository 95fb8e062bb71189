#pragma once
// 標準描画: the standard output of video objects (the placement items of BasicOutput).

#include "effects/BasicOutput.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class VideoOutput : public BuiltinEffect<VideoOutput, BasicOutput> {
public:
    static constexpr wchar_t registryName[] = L"標準描画";
    static constexpr char typeName[] = "class Effect::VideoOutput";

    VideoOutput() { declare(kOutput, kVideo, kVideo, L"", false); }
};

}  // namespace Effect
