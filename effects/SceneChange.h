#pragma once
// シーンチェンジ: turns the picture of the layers above from what they showed just before the object
// starts into what they show now, by one of 13 built-in transitions or a wipe through a transition mask of
// the render resources.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"
#include "effects/OutputShaderEffect.h"
#include "media/PixelShader.h"
#include "media/resource/ResourceService.h"

namespace Media {
class RenderBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Effect {

class SceneChange : public BuiltinEffect<SceneChange>,
                    public OutputShaderEffect,
                    protected Resource::TransitionResource {
public:
    static constexpr wchar_t registryName[] = L"シーンチェンジ";
    static constexpr char typeName[] = "class Effect::SceneChange";

    // The sub-media of scene changes.
    static constexpr std::uint8_t kSubMediaSceneChange = 5;

    // Which rows a transition uses (the bits of its table row).
    static constexpr std::uint32_t kShowInvert = 1;       // 反転
    static constexpr std::uint32_t kShowAngle = 2;        // 角度
    static constexpr std::uint32_t kShowDivisions = 4;    // 分割数
    static constexpr std::uint32_t kShowBlur = 8;         // ぼかし
    static constexpr std::uint32_t kShowKeepAspect = 16;  // 縦横比固定
    static constexpr std::uint32_t kShowVertical = 32;    // 縦方向

    // 種類 values from here on are wipes: entry (value - kFirstWipe) of the transition list.
    static constexpr std::int32_t kFirstWipe = 13;
    static constexpr std::uint32_t kWipeRows = kShowInvert | kShowKeepAspect;

    // The passes of the transitions that move pixels (effects/SceneChange.hlsl); their constants go to
    // the built-in shader set's shared 16 bytes.
    struct CommonResource {
        Media::PixelShader slice;
        Media::PixelShader offsetCopy;
        Media::PixelShader randomLine;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();
    // The class's passes (null on an instance made without the registry).
    CommonResource* sharedResource() const { return commonResource(); }

    // What a transition draws with: it overwrites the frame, which holds the after image, with the mix.
    struct SceneChangeParams {
        SceneChange* effect = nullptr;
        CommonResource* resource = nullptr;
        Media::ResourceBuffer* before = nullptr;
        Media::RenderBuffer* frame = nullptr;
        float t = 0;  // progress, 0 (the before image) to 1 (the after image)
        std::int32_t angle = 0;
        std::int32_t divisions = 0;
        std::int32_t blur = 0;
        std::uint8_t vertical = 0;
        std::uint8_t invert = 0;
        std::uint8_t keepAspect = 0;
    };
    using Kernel = void (*)(const SceneChangeParams&);

    // One row of the built-in transition table.
    struct SceneChangeDefine {
        const wchar_t* name;
        Kernel kernel;       // null: the row draws nothing and says so
        std::uint32_t rows;  // kShow... bits
    };
    // クロスフェード (0) ... ぼかし (12), in value order.
    static std::span<const SceneChangeDefine> transitions();
    // The rows that a 種類 value uses: its table row's, kWipeRows for a wipe, none for other values.
    static std::uint32_t rowsOf(std::int32_t type);

    // The 種類 list: the table's names (0 to 12), then the transition list's entry names (13 + index).
    static std::shared_ptr<const EffectItemSelect::SharedList> typeList();
    // The render resources give the names of their transition list, in its order, when they are made
    // (before the registry). Items made before keep the list they were made with.
    static void setTransitionNames(const std::vector<std::wstring>& names);

    SceneChange();

    // The progress at the section's time: 0 at the object's first frame, 1 at its last.
    static float progressAt(double time, std::int32_t firstFrame, std::int32_t lastFrame);

    // Asks for the render of the layers above at the frame before the object (walk thread).
    void preInputVideo(Render::RenderSection& section) override;
    // Overwrites the frame with the transition between the before image and the frame.
    void controlVideo(Render::RenderSection& section) override;
    // The wipe through entry `index` of the transition list.
    void wipe(const SceneChangeParams& params, std::int32_t index);

    // A change of 種類 changes which rows the block shows.
    bool itemCommand(ItemCommandRequest& request) override;
    // Shows the rows the chosen transition uses.
    void updateItemVisibility() override;

    // Items in declaration order.
    EffectItemSelect type{items, L"種類", 0, typeList()};
    EffectItemNumber angle{items, L"角度", 0, 0, 360, 1};
    EffectItemNumber divisions{items, L"分割数", 5, 2, 1000, 1};
    EffectItemNumber blur{items, L"ぼかし", 2, 0, 100, 1};
    EffectItemCheck vertical{items, L"縦方向", false};
    EffectItemCheck invert{items, L"反転", false};
    EffectItemCheck keepAspect{items, L"縦横比固定", true};
};

}  // namespace Effect
