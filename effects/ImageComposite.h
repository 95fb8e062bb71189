#pragma once
// 画像合成: composites an image file, a video frame or a scene into the object's own image, at a position
// and zoom, in front of it, behind it, over its colours or as its alpha.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"
#include "effects/MoveXYAnchorEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class ImageComposite : public BuiltinEffect<ImageComposite, MoveXYAnchorEffect> {
public:
    static constexpr wchar_t registryName[] = L"画像合成";
    static constexpr char typeName[] = "class Effect::ImageComposite";

    // The anchor stands at the X/Y position items.
    std::vector<EffectItemNumber*> anchorPositionItems() override { return {&x, &y}; }

    // 合成モード: 0 前方から合成, 1 後方から合成, 2 色情報を上書き, 3 輝度をアルファ値として上書き,
    // 4 輝度をアルファ値として乗算.
    static std::shared_ptr<const EffectItemSelect::SharedList> modeList();

    ImageComposite();

    // The pass's constants (slot b0), 32 bytes.
    struct Constants {
        float scale[2] = {1, 1};   // image texels per object pixel: 1 / 拡大率
        float offset[2] = {0, 0};  // the image texel under the object's pixel (0, 0)
        std::int32_t type = 0;     // 合成モード
        float padding[3] = {0, 0, 0};
    };
    static_assert(sizeof(Constants) == 32);

    struct CommonResource {
        Media::PixelShader pass;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    // Queues 画像 in the pre-load cache (scene walk).
    void preInputVideo(Render::RenderSection& section) override;
    // Draws 画像 into the input itself with the mode's blend state.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Whether 画像 is that scene.
    bool isReferenceScene(const Edit::Scene& scene) const override;
    // Frame n of a scene is shown n × scale / rate seconds into the object.
    bool getReferenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& out) const override;

    // A change of 画像 changes which rows the block shows.
    bool itemCommand(ItemCommandRequest& request) override;
    // ループ再生 only for moving sources: a scene, or a file that is not a still image.
    void updateItemVisibility() override;
    // The scene that 画像 names, or -1.
    std::int32_t getReferenceScene() const override;
    // A single dropped file of one of 画像's file types.
    bool canDropFile(const std::vector<std::wstring>& paths) const override;

    // Items in declaration order.
    EffectItemNumber x{items, L"X", 0, -5000, 5000, 0.1};  // image centre, pixels from the object's centre
    EffectItemNumber y{items, L"Y", 0, -5000, 5000, 0.1};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber zoom{items, L"拡大率", 100, 0, 800, 0.01};  // percent
    EffectItemSelect mode{items, L"合成モード", 2, modeList()};
    EffectItemMediaFile image{items, L"画像"};
    EffectItemCheck loopImage{items, L"ループ画像", true};     // tile the image
    EffectItemCheck loopPlayback{items, L"ループ再生", true};  // repeat a moving source
};

}  // namespace Effect
