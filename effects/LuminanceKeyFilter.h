#pragma once
// ルミナンスキー: makes parts of the object's image transparent by their luminance.

#include <memory>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class LuminanceKeyFilter : public BuiltinEffect<LuminanceKeyFilter> {
public:
    static constexpr wchar_t registryName[] = L"ルミナンスキー";
    static constexpr char typeName[] = "class Effect::LuminanceKeyFilter";

    // モード: 0 暗い部分を透過 ... 5 基準部分を透過(補間無し).
    static std::shared_ptr<const EffectItemSelect::SharedList> modeList();

    // The pass's constants, in the shared 16-byte buffer.
    struct Constants {
        std::int32_t type = 0;  // モード
        float offset = 0;       // 基準輝度 / 4096
        float range = 0;        // 輝度範囲 / 4096
        float padding = 0;
    };
    static_assert(sizeof(Constants) == 16);

    struct CommonResource {
        Media::PixelShader pass;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    LuminanceKeyFilter();

    // One pass into a new image of the input's size.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order (levels on a 0 to 4096 scale).
    EffectItemNumber reference{items, L"基準輝度", 2048, -4096, 8192, 1};
    EffectItemNumber range{items, L"輝度範囲", 512, 0, 4096, 1};
    EffectItemSelect mode{items, L"モード", 0, modeList()};
};

}  // namespace Effect
