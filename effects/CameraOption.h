#pragma once
// カメラ制御オプション: how an object under a camera faces (as placed, or towards the camera) and whether
// its back faces are drawn.

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class CameraOption : public BuiltinEffect<CameraOption> {
public:
    static constexpr wchar_t registryName[] = L"カメラ制御オプション";
    static constexpr char typeName[] = "class Effect::CameraOption";

    static constexpr std::int32_t kFaceCamera = 3;

    // オブジェクトの向き: 0 標準, 3 カメラの方を向く.
    static std::shared_ptr<const EffectItemSelect::SharedList> orientationList();

    CameraOption();

    // Passes the image on and sets how the object faces and whether its back faces are culled.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemSelect orientation{items, L"オブジェクトの向き", 0, orientationList()};
    EffectItemCheck cullBackFaces{items, L"裏面を表示しない", false};
};

}  // namespace Effect
