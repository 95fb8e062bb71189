#pragma once
// The full placement output: position, centre, three rotations, zoom, aspect ratio, transparency and
// blend mode of the object's finished image in the frame. 標準描画 is this output alone; 映像再生 adds
// the sound. The derived class gives the registry name and the media. As a placement effect it names its
// position row, 拡大率 and Z軸回転 as the items that move, scale and turn the object as a whole.

#include "effect/EffectItemButton.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effect/MoveEffect.h"
#include "effects/BlendModes.h"
#include "effects/OutputShaderEffect.h"

namespace Effect {

class BasicOutput : public MoveEffect, public OutputShaderEffect {
public:
    BasicOutput* asBasicOutput() override { return this; }

    // The section's view with this output's placement, transparency and blend mode added.
    void getOutputView(OutputView& out, Render::RenderSection& section) override;
    // Into the enclosing composite's buffer, as a pixel copy when the image is already placed in frame
    // coordinates, else by the full placement. A script's vertex list replaces the image's own quad on all
    // three paths (moved by whole pixels when already placed); without an image only a list of coloured
    // polygons is drawn.
    void outputVideo(Render::RenderSection& section, Media::RenderBuffer& frame,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemGroupLabel drawing{items, L"描画"};
    EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
    EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
    EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.01};
    EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
    EffectItemNumber centerX{items, L"中心X", 0, -5000, 5000, 0.01};
    EffectItemNumber centerY{items, L"中心Y", 0, -5000, 5000, 0.01};
    EffectItemNumber centerZ{items, L"中心Z", 0, -5000, 5000, 0.01};
    EffectItemNumber rotationX{items, L"X軸回転", 0, -3600, 3600, 0.01};
    EffectItemNumber rotationY{items, L"Y軸回転", 0, -3600, 3600, 0.01};
    EffectItemNumber rotationZ{items, L"Z軸回転", 0, -3600, 3600, 0.01};
    EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};
    EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.001};
    EffectItemNumber transparency{items, L"透明度", 0, 0, 100, 0.01};
    EffectItemSelect blend{items, L"合成モード", BlendModes::kNormal, BlendModes::optionList()};

protected:
    BasicOutput() { setPlacementItems(&position, &zoom, &rotationZ); }
};

}  // namespace Effect
