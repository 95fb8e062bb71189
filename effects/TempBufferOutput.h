#pragma once
// 仮想バッファ出力: instead of drawing the object, stores its image in the render's temporary buffer
// "tempbuffer", where scripts and the mask sources of later objects read it. No items.

#include "effects/BuiltinEffect.h"

namespace Effect {

class TempBufferOutput : public BuiltinEffect<TempBufferOutput> {
public:
    static constexpr wchar_t registryName[] = L"仮想バッファ出力";
    static constexpr char typeName[] = "class Effect::TempBufferOutput";

    // The key under which the render's resource cache keeps the image.
    static constexpr char kBufferName[] = "tempbuffer";

    TempBufferOutput() { declare(kOutput, kVideo, kVideo, L"", false); }

    // Copies the image into the cache's buffer; nothing reaches the frame.
    void outputVideo(Render::RenderSection& section, Media::RenderBuffer& frame,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // The section's view without placement, opaque.
    void getOutputView(OutputView& out, Render::RenderSection& section) override;
};

}  // namespace Effect
