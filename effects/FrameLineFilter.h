#pragma once
// 枠線: a rectangular frame, optionally with rounded corners, of a colour or a tiled pattern image round
// the whole image. The image grows by the gap and the line width on every side.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemColor.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"
#include "render/CacheService.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

// The pattern image is taken through the caches of the time the filter was made.
class FrameLineFilter : public BuiltinEffect<FrameLineFilter>, public Cache::CacheInstance {
public:
    static constexpr wchar_t registryName[] = L"枠線";
    static constexpr char typeName[] = "class Effect::FrameLineFilter";

    // The frame passes' constants (slot b0), 48 bytes.
    struct Constants {
        float color[4] = {};
        float center[2] = {};  // the output's centre
        float offset[2] = {};  // output pixel to input pixel
        float dist[2] = {};    // the frame's outer half-size
        float radius = 0;      // the corners' radius
        float len = 0;         // the line width
    };
    static_assert(sizeof(Constants) == 48);
    struct CommonResource {
        Media::PixelShader frame;
        Media::PixelShader patternFrame;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    FrameLineFilter();

    // The pattern: queued for pre-loading, and a scene shown at its own speed.
    void preInputVideo(Render::RenderSection& section) override;
    bool isReferenceScene(const Edit::Scene& scene) const override;
    bool getReferenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& out) const override;
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // The scene the pattern shows, or -1.
    std::int32_t getReferenceScene() const override;
    // A single dropped file of the pattern item's types can become the pattern.
    bool canDropFile(const std::vector<std::wstring>& paths) const override;

    // Items in declaration order.
    EffectItemNumber x{items, L"X", 0, -1000, 1000, 1};         // horizontal gap to the image, pixels
    EffectItemNumber y{items, L"Y", 0, -1000, 1000, 1};         // vertical gap
    EffectItemNumber size{items, L"サイズ", 10, 0, 1000, 1};    // line width
    EffectItemNumber roundness{items, L"丸み", 0, 0, 1000, 1};  // corner radius
    EffectItemColor color{items, L"枠色", 0xffffff};
    EffectItemMediaFile pattern{items, L"パターン画像"};
};

}  // namespace Effect
