#pragma once
// 基本出力: a light output with integer position, zoom, transparency and blend mode that ignores
// cameras and groups and copies the image pixel for pixel whenever it can.

#include "effect/EffectItemButton.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effects/BlendModes.h"
#include "effects/BuiltinEffect.h"
#include "effects/OutputShaderEffect.h"

namespace Effect {

class SimpleOutput : public BuiltinEffect<SimpleOutput>, public OutputShaderEffect {
public:
    static constexpr wchar_t registryName[] = L"基本出力";
    static constexpr char typeName[] = "class Effect::SimpleOutput";

    SimpleOutput() { declare(kOutput, kVideo, kVideo, L"", false); }

    // The section's view with the rounded position, zoom, transparency and blend mode added.
    void getOutputView(OutputView& out, Render::RenderSection& section) override;
    // A pixel copy when nothing needs resampling and no script's vertex list replaces the image's quad;
    // otherwise the full drawing without group or camera.
    void outputVideo(Render::RenderSection& section, Media::RenderBuffer& frame,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemGroupLabel drawing{items, L"描画"};
    EffectItemNumber x{items, L"X", 0, -10000, 10000, 1};
    EffectItemNumber y{items, L"Y", 0, -10000, 10000, 1};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};
    EffectItemNumber transparency{items, L"透明度", 0, 0, 100, 0.01};
    EffectItemSelect blend{items, L"合成モード", BlendModes::kNormal, BlendModes::optionList()};
};

}  // namespace Effect
