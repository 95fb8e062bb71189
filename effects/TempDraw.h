#pragma once
// オフスクリーン描画: draws the object as it would appear in the frame (position, rotation, zoom, group
// and camera) into a transparent frame-sized image, so that the filters after it work on the placed
// object. No items.

#include "effects/BuiltinEffect.h"
#include "effects/OutputShaderEffect.h"

namespace Effect {

class TempDraw : public BuiltinEffect<TempDraw>, public OutputShaderEffect {
public:
    static constexpr wchar_t registryName[] = L"オフスクリーン描画";
    static constexpr char typeName[] = "class Effect::TempDraw";

    TempDraw() { declare(kFilter, kVideo, kVideo, L"", false); }

    // The object drawn into a transparent frame-sized image; the section then says it is placed.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
};

}  // namespace Effect
