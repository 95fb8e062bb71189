#pragma once
// 直前オブジェクト: the image of the previous object of the frame, taken over from the render worker.
// No items.

#include "effects/BuiltinEffect.h"

namespace Effect {

class BeforeObjectLoad : public BuiltinEffect<BeforeObjectLoad> {
public:
    static constexpr wchar_t registryName[] = L"直前オブジェクト";
    static constexpr char typeName[] = "class Effect::BeforeObjectLoad";

    BeforeObjectLoad() { declare(kInput, kVideo, kVideo, L"", false); }

    // The worker's previous-object image, taken over (the worker's slot becomes empty); none without one
    // or outside a walk.
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override;
};

}  // namespace Effect
