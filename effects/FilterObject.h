#pragma once
// フィルタオブジェクト: a control object whose filters apply to the whole frame drawn so far by the layers
// above it, and to the sound mixed so far. It has no items of its own.

#include "effects/BuiltinEffect.h"

namespace Effect {

class FilterObject : public BuiltinEffect<FilterObject> {
public:
    static constexpr wchar_t registryName[] = L"フィルタオブジェクト";
    static constexpr char typeName[] = "class Effect::FilterObject";

    FilterObject();

    // Marks its registry entry as the filter-object entry.
    void onRegister(EffectDefine& define) override;
    // The listed filters' pre-input steps, run in filter-object mode: their requests for other moments
    // render the layers above this object rather than the object itself.
    void preInputVideo(Render::RenderSection& section) override;
    void preInputAudio(Render::RenderSection& section) override;
    // The video filters of this object over the frame, whose result becomes the frame. They work on a copy
    // when one of them may look at the frame while it runs, on the frame's own texture otherwise. A chain
    // that gives no image, or one of another size, leaves the frame cleared to the background (with a
    // warning).
    void controlVideo(Render::RenderSection& section) override;
    // The audio filters of this object over a copy of the frame's mix, which the result replaces at the
    // gains the filters left. A chain that gives no block, or one of another size, keeps the mix (with a
    // warning).
    void controlAudio(Render::RenderSection& section) override;
    // The anchors of the video filters for an image of the scene's size.
    void createAnchor(Render::RenderSection& section, std::uint32_t width, std::uint32_t height) override;
    // A neutral view: no placement, opaque, blend mode 0.
    void getOutputView(OutputView& out, Render::RenderSection& section) override;
};

}  // namespace Effect
