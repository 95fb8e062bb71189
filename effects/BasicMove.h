#pragma once
// 座標 (基本効果): Moves the object: X, Y and Z are added to its position. In the edit preview it shows
// the moved position as an object point, and the section points of X, Y and Z when they move.

#include <cstdint>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effects/BuiltinEffect.h"
#include "effects/MoveXYAnchorEffect.h"
#include "media/VectorMath.h"

namespace Render {
struct SectionView;
}

namespace Effect {

class BasicMove : public BuiltinEffect<BasicMove, MoveXYZAnchorEffect> {
public:
    static constexpr wchar_t registryName[] = L"座標";
    static constexpr char typeName[] = "class Effect::BasicMove";

    BasicMove() { declare(kFilter, kVideo, kVideo, L"基本効果", false); }

    // Adds X, Y and Z to the section's position and hands the image on as it is.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // The object point and, for the focus object with a moving position, one point per section point and
    // the motion path.
    void makeAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry, std::uint32_t width,
                    std::uint32_t height) override;
    void setCurrentAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry, std::uint32_t index,
                          std::uint32_t flags) override;
    void setSectionAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry, std::int32_t point,
                          std::uint32_t flags) override;
    // The object's origin at time t (frames) in clip coordinates, not divided by w.
    void getAnchorPosition(Media::Float4& out, Render::RenderSection& section, double time) override;
    std::vector<EffectItemNumber*> anchorPositionItems() override { return {&x, &y, &z}; }

    // Items in declaration order.
    EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
    EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
    EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.01};
    EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};

private:
    bool positionMoves() const;
    void addPoint(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                  const Render::SectionView& placed, std::uint32_t index, std::uint32_t flags);
};

}  // namespace Effect
