#pragma once
// 材質設定(カメラ制御): the shininess with which the camera's lighting draws the object.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class MaterialSetting : public BuiltinEffect<MaterialSetting> {
public:
    static constexpr wchar_t registryName[] = L"材質設定(カメラ制御)";
    static constexpr char typeName[] = "class Effect::MaterialSetting";

    MaterialSetting() { declare(kFilter, kVideo, kVideo, L"カメラ制御", false); }

    // Passes the image on and sets the shininess the lighting reads for the object.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber shininess{items, L"光沢度", 70, 0, 100, 1};  // percent; higher gives sharper highlights
};

}  // namespace Effect
