#pragma once
// 画像ループ: tiles the image, into one larger image or as separate copies drawn like separate objects.
// Copies each run the object's filters after this one with an index of their own and are drawn by the
// object's output around their own centres; the object itself then draws nothing more.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/PixelShader.h"

namespace Effect {

class ImageLoop : public BuiltinEffect<ImageLoop> {
public:
    static constexpr wchar_t registryName[] = L"画像ループ";
    static constexpr char typeName[] = "class Effect::ImageLoop";

    // The tiling pass, made once on the prototype; it draws with the built-in shaders' shared block.
    struct CommonResource {
        Media::PixelShader tile;
    };
    // Null in a process without a GPU service; a pass that cannot be made throws.
    static std::shared_ptr<CommonResource> makeCommonResource();

    ImageLoop() { declare(kFilter, kVideo, kVideo, L"配置", false); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber columns{items, L"横回数", 1, 1, 100, 1};
    EffectItemNumber rows{items, L"縦回数", 1, 1, 100, 1};
    EffectItemNumber offsetX{items, L"オフセットX", 0, -10000, 10000, 0.001};  // pixels, wrapping
    EffectItemNumber offsetY{items, L"オフセットY", 0, -10000, 10000, 0.001};
    EffectItemCheck separate{items, L"個別オブジェクト", false};
};

}  // namespace Effect
