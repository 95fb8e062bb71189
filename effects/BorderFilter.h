#pragma once
// 縁取り: a soft outline of a colour, or of a tiled pattern image, round the opaque parts of the object.
// The image grows by the outline size on every side.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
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
class BorderFilter : public BuiltinEffect<BorderFilter>, public Cache::CacheInstance {
public:
    static constexpr wchar_t registryName[] = L"縁取り";
    static constexpr char typeName[] = "class Effect::BorderFilter";

    // The outline passes' constants (slot b0), 64 bytes.
    struct Constants {
        float color[4] = {};
        float offset[2] = {};  // output pixel to input pixel (texture coordinates when wide)
        float step[2] = {};    // between two taps of the wide outline
        float ratio[2] = {};   // pixels to texture coordinates (wide outline)
        std::int32_t range = 0;
        float inverseRange = 0;
        float limit = 1;            // the coverage at which the outline is full
        std::int32_t tapPairs = 0;  // pairs of taps in the tap list (slot b1)
        float padding[2] = {};
    };
    static_assert(sizeof(Constants) == 64);
    // Outlines of up to this size sum every texel; larger ones run on a reduced image.
    static constexpr std::int32_t kDirectSize = 40;
    // Taps an outline's list holds, two to a register (kMaxTapPairs of effects/BorderFilter.hlsl).
    static constexpr std::int32_t kMaxTapPairs = 4096;
    // Registers at the list's end that say where the taps of each distance start (kStartRegisters).
    static constexpr std::int32_t kStartRegisters = 64;
    // An outline's taps of one range: those of non-zero weight, heaviest first, each as its offset from the middle
    // (dx + 128 + 256 (dy + 128), a whole number in a float) and its weight, two to a register.
    struct TapList {
        Media::ConstantBufferCommon taps;
        std::int32_t pairs = 0;
    };
    struct CommonResource {
        // Outline, wide outline, pattern outline, wide pattern outline.
        std::array<Media::PixelShader, 4> shaders;
        Media::ConstantBuffer<Constants> constants;
        std::mutex tapLock;
        std::map<std::pair<std::int32_t, bool>, TapList> tapLists;  // by range and wide
    };
    // The tap list of an outline of `range` taps either side of the middle, made on first use; the wide
    // outline's weights fall from half a tap, the direct one's from one pixel.
    static const TapList& tapList(CommonResource& shared, std::int32_t range, bool wide);
    static std::shared_ptr<CommonResource> makeCommonResource();

    BorderFilter();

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
    EffectItemNumber size{items, L"サイズ", 5, 0, 500, 1};  // pixels
    EffectItemNumber blur{items, L"ぼかし", 5, 0, 100, 1};  // percent of the size
    EffectItemColor color{items, L"縁色", 0xffffff};
    EffectItemMediaFile pattern{items, L"パターン画像"};  // used in place of the colour when set
};

}  // namespace Effect
