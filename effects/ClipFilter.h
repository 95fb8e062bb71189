#pragma once
// クリッピング: cuts a margin off each of the four edges; the image gets smaller.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class ClipFilter : public BuiltinEffect<ClipFilter> {
public:
    static constexpr wchar_t registryName[] = L"クリッピング";
    static constexpr char typeName[] = "class Effect::ClipFilter";

    ClipFilter() { declare(kFilter, kVideo, kVideo, L"クリッピング", true); }

    // The kept area as a new image; no image when nothing is left. Inside a filter object the frame keeps
    // its size and the margins become the scene's background colour.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // A marker on each edge of the focused object's image (on the cut lines), dragged to change its margin.
    void createAnchor(Render::RenderSection& section, std::uint32_t width, std::uint32_t height) override;
    bool anchorEvent(Anchor::AnchorEvent& event) override;

    // Items in declaration order: pixels removed from each edge.
    EffectItemNumber top{items, L"上", 0, 0, 4000, 1};
    EffectItemNumber bottom{items, L"下", 0, 0, 4000, 1};
    EffectItemNumber left{items, L"左", 0, 0, 4000, 1};
    EffectItemNumber right{items, L"右", 0, 0, 4000, 1};
    // On: the cut image is centred on the object's position instead of staying where it was on screen.
    EffectItemCheck moveCenter{items, L"中心の位置を変更", false};
};

}  // namespace Effect
