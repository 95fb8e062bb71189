#pragma once
// ぼかし: a box blur applied twice per axis (a triangular kernel), optionally brightening the highlights
// before it so that bright parts spread further. Its blur is also the shared softening routine that other
// effects and the transition masks call on the registered prototype (execute, executeBox).
//
// The passes are effects/BokashiFilterPaired.hlsl (pixel shaders that sum the whole window for every pixel,
// two texels a linear sample), effects/BokashiFilterPoint.hlsl (the same sums with one point sample a
// texel; effects/BokashiFilter.hlsl loads them where the program's samplers are missing) and
// effects/BokashiFilterCompute.hlsl (compute shaders that slide a running sum along a row or a column, one
// thread a line); the compute ones take over for large radii, where the window sums would cost too much.
// There the passes walk down the columns and write them transposed (effects/BokashiFilterTwoBoxes.hlsl),
// the expanding blur both boxes of an axis in one pass; on a software rasterizer the expanding blur takes
// them from small radii on.
// Radius 1 with the repeated edge (a filter object's 範囲 1 or 2): a vertical and a horizontal box run as
// one pass of four point samples a pixel, the pixels of a 2 × 2 quad sharing their texels through fine
// derivatives.

#include <array>
#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/ComputeShader.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class BokashiFilter : public BuiltinEffect<BokashiFilter> {
public:
    static constexpr wchar_t registryName[] = L"ぼかし";
    static constexpr char typeName[] = "class Effect::BokashiFilter";

    // What lies beyond the image's edge.
    static constexpr std::int32_t kExpand = 0;       // nothing is cut off: the image grows by the radius
    static constexpr std::int32_t kTransparent = 1;  // same size, transparent outside
    static constexpr std::int32_t kRepeat = 2;       // same size, the nearest edge pixel repeated outside
    // From this summed radius (execute: horizontal + vertical; executeBox: the radius) on the running sums
    // of the compute path are cheaper than the pixel shaders' window sums; on a software rasterizer an
    // expanding blur takes them from a box radius of 2 on.
    static constexpr std::int32_t kComputeRadius = 200;
    // The largest light strength: e^(base + 1) of a full colour must still fit the half-float pixels,
    // beyond which the raised highlights would be cut and the result darken.
    static constexpr double kMaxLight = 60;

    // The radius a 範囲 value gives, rounded to the nearest integer: what a script returns below 0 (or not
    // a number) blurs nothing, and beyond the largest image side (ResourceBuffer::kMaxSize) it blurs as
    // much as that side, so that no radius wraps around the integers.
    static std::int32_t radiusOf(double value);

    // The horizontal and the vertical radius of `range` under aspect: > 0 shortens the vertical, < 0 the
    // horizontal, to (1 - |aspect|) × range (toward zero, at least 0). An aspect beyond -1..1 (a script's,
    // an infinity included) leaves that axis without blur rather than converting out of the integers.
    struct AxisRadii {
        std::int32_t x = 0;
        std::int32_t y = 0;
    };
    static AxisRadii axisRadii(std::int32_t range, float aspect);

    // Which shaders run the passes; Auto chooses by kComputeRadius (and the device and mode). Pixel reads two texels
    // with one linear sample; PixelDirect reads every texel, a point sample each (loads without the program's
    // samplers): the sums the paired passes are checked against.
    enum class Path { Auto, Pixel, Compute, PixelDirect };

    // One pass's constants (slot b0), 16 bytes.
    struct Constants {
        std::int32_t width = 0;  // the pass's output size
        std::int32_t height = 0;
        std::int32_t range = 0;  // the box radius r
        float divide = 1;        // 1 / (2r + 1)
    };
    static_assert(sizeof(Constants) == 16);

    // The constants of a pass that runs both boxes of one axis of the expanding blur (slot b0, 32 bytes).
    struct TwoBoxConstants {
        std::int32_t width = 0;  // the pass's output size
        std::int32_t height = 0;
        std::int32_t first = 0;  // the two box radii
        std::int32_t second = 0;
        float scale = 1;  // 1 / ((2 first + 1) (2 second + 1))
        std::int32_t padding[3] = {};
    };
    static_assert(sizeof(TwoBoxConstants) == 32);

    struct CommonResource {
        // Per kind of pass in the order expand, transparent edge, repeated edge; horizontal before vertical.
        std::array<Media::PixelShader, 6> pixelShaders;   // a load a texel (no program samplers)
        std::array<Media::PixelShader, 6> pairedShaders;  // the same kinds, two texels a sample
        std::array<Media::PixelShader, 6> pointShaders;   // the same kinds, a point sample a texel
        std::array<Media::ComputeShader, 6> computeShaders;
        // A vertical and a horizontal box of radius 1 with the repeated edge in one pass, from four point
        // samples a pixel (the 3 × 3 window's mean).
        Media::PixelShader repeatBox1;
        Media::ConstantBuffer<Constants> constants;
        // The compute path's running sums down each column, written transposed, per mode
        // (effects/BokashiFilterTwoBoxes.hlsl): both boxes of an axis when expanding, one box otherwise.
        std::array<Media::ComputeShader, 3> transposedShaders;
        Media::ConstantBuffer<TwoBoxConstants> twoBoxConstants;
        // The light strength's passes before and after the blur (effects/BokashiFilterLight.hlsl).
        Media::PixelShader raiseLight;
        Media::PixelShader lowerLight;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    BokashiFilter() { declare(kFilter, kVideo, kVideo, L"ぼかし", true); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Two boxes per axis of radius `range`; aspect in -1..1 shortens the vertical (> 0) or the horizontal
    // (< 0) radius. mode is kExpand, kTransparent or kRepeat (any other value is kExpand). Consumes the
    // input; a range of 0 returns it as it is. Expanding, a box that would grow a side past the largest
    // image (ResourceBuffer::kMaxSize) keeps that side's length, so that the image stays centred. Drawing thread only;
    // needs the class's resources (the registered prototype, or an instance that shares them).
    std::unique_ptr<Media::ResourceBuffer> execute(std::unique_ptr<Media::ResourceBuffer> input, std::int32_t range,
                                                   float aspect, std::int32_t mode, Path path = Path::Auto);
    // One box of radius `range` per axis, with the same modes.
    std::unique_ptr<Media::ResourceBuffer> executeBox(std::unique_ptr<Media::ResourceBuffer> input, std::int32_t range,
                                                      std::int32_t mode, Path path = Path::Auto);

    // Items in declaration order.
    EffectItemNumber range{items, L"範囲", 5, 0, 1000, 1};          // blur radius, pixels
    EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};  // > 0 shortens the vertical radius
    EffectItemNumber lightStrength{items, L"光の強さ", 0, 0, 60, 0.1};
    EffectItemCheck keepSize{items, L"サイズ固定", false};

private:
    // The vertical and the horizontal box of radius 1 with the repeated edge in one pass; consumes the input.
    std::unique_ptr<Media::ResourceBuffer> repeatBox1(CommonResource& shared,
                                                      std::unique_ptr<Media::ResourceBuffer> input);
    // One box pass of radius r > 0 along one axis; consumes the input.
    std::unique_ptr<Media::ResourceBuffer> pass(CommonResource& shared, std::unique_ptr<Media::ResourceBuffer> input,
                                                bool vertical, std::int32_t r, std::int32_t mode, Path path);
    // A running-sum pass down the columns of the input, the result transposed: when expanding, both boxes
    // of an axis (radii first > 0 and second >= 0), otherwise the box of radius first. Applied once for
    // each axis in turn, it gives the blurred image the right way round.
    std::unique_ptr<Media::ResourceBuffer> transposedPass(CommonResource& shared,
                                                          std::unique_ptr<Media::ResourceBuffer> input,
                                                          std::int32_t mode, std::int32_t first, std::int32_t second);
    // Binds the input and the output of a compute pass, dispatches the groups and unbinds them.
    static void dispatchLines(Media::ComputeShader& shader, Media::ResourceBuffer& input, Media::ResourceBuffer& output,
                              std::uint32_t groupsX, std::uint32_t groupsY);
    CommonResource& resources();
};

}  // namespace Effect
