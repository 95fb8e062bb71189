#pragma once
// オブジェクト分割: cuts the image into a grid of pieces, each drawn as a separate object where it lay.
// Pieces each run the object's filters after this one with an index of their own (row by row) and are
// drawn by the object's output; the object itself then draws nothing more.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class ObjectDivide : public BuiltinEffect<ObjectDivide> {
public:
    static constexpr wchar_t registryName[] = L"オブジェクト分割";
    static constexpr char typeName[] = "class Effect::ObjectDivide";

    ObjectDivide() { declare(kFilter, kVideo, kVideo, L"配置", false); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber columns{items, L"横分割数", 10, 1, 100, 1};
    EffectItemNumber rows{items, L"縦分割数", 10, 1, 100, 1};
};

}  // namespace Effect
