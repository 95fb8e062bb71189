#pragma once
// 画像合成(オブジェクト): gathers the objects of the following layers into one image, which the
// composite object's filters and output then treat as its own.
//
// The walk runs the composite object twice a frame: first, before its range, inputVideo records the
// composite's placement (the matrices the objects inside are drawn with) and gives no image; then the
// outputs of the objects in the range ask compositeBuffer for the image to draw into, which grows to hold
// each of them; last, after the range, inputVideo hands the gathered image over as the object's image.
// All of it runs on the video object thread.

#include <array>
#include <cstdint>
#include <memory>

#include "effect/EffectItemInteger.h"
#include "effects/BuiltinEffect.h"
#include "effects/OutputShaderEffect.h"
#include "media/ResourceBuffer.h"
#include "media/VectorMath.h"
#include "render/ControlMatrices.h"

namespace Effect {

class ObjectComposite : public BuiltinEffect<ObjectComposite>,
                        public ObjectCompositeTarget,
                        public Render::CompositeMatrices {
public:
    static constexpr wchar_t registryName[] = L"画像合成(オブジェクト)";
    static constexpr char typeName[] = "class Effect::ObjectComposite";

    ObjectComposite() { declare(kInput, kVideo, kVideo, L"オブジェクト制御", false); }

    // The scene walk reads how many following layers the composite gathers (0: all).
    EffectItemInteger* getLayerRange() override { return &layers; }

    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override;
    Media::ResourceBuffer* compositeBuffer(Render::RenderSection& section, const Render::SectionView& view, float width,
                                           float height) override;

    const Media::Matrix4& compositePlacement() const override { return placement; }
    const Media::Matrix4& compositeProjection() const override { return projection; }
    const Media::Matrix4& compositeWorld() const override { return world; }

    // The size (width, height) the composite needs to hold an image of width × height drawn with the
    // matrix (object placement times the screen matrix of a 1 × 1 target): each corner fits on both
    // sides of the centre. Corners at or behind the eye are left out, and no side exceeds the largest
    // texture; at least current.
    static std::array<std::uint32_t, 2> neededSize(const Media::Matrix4& matrix, float width, float height,
                                                   std::array<std::uint32_t, 2> current);

    EffectItemLayerRange layers{items, L"対象レイヤー数"};

    // The placement the objects inside are drawn with, recorded by the first inputVideo of a frame.
    Media::Matrix4 projection = Media::Matrix4::identity();
    Media::Matrix4 placement = Media::Matrix4::identity();
    Media::Matrix4 world = Media::Matrix4::identity();
    float position[3] = {0, 0, 0};
    std::unique_ptr<Media::ResourceBuffer> image;
};

}  // namespace Effect
