// ライトブルーム(カメラ制御) on a camera object: after the range is drawn, the light brighter than white
// is blurred four times wider each step and added into the frame; a frame without such light is unchanged.

#include <cmath>
#include <vector>

#include "DrawingFixture.h"
#include "effects/CameraLightBloom.h"
#include "effects/FixedMovement.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

// A mean over 2k + 1 pixels along one axis, transparent outside.
std::vector<Px> box(const std::vector<Px>& in, std::uint32_t w, std::uint32_t h, int k, bool horizontal) {
    std::vector<Px> out(in.size(), Px{0, 0, 0, 0});
    for (int y = 0; y < int(h); ++y)
        for (int x = 0; x < int(w); ++x) {
            Px sum = {0, 0, 0, 0};
            for (int d = -k; d <= k; ++d) {
                const int sx = horizontal ? x + d : x, sy = horizontal ? y : y + d;
                if (sx < 0 || sy < 0 || sx >= int(w) || sy >= int(h)) continue;
                for (int c = 0; c < 4; ++c) sum[c] += in[sy * w + sx][c];
            }
            for (int c = 0; c < 4; ++c) out[y * w + x][c] = sum[c] / float(2 * k + 1);
        }
    return out;
}

// The frame with the bloom of a spread r and strength s, computed on the CPU.
Image bloomed(const Image& frame, int r, float s) {
    const std::uint32_t w = frame.width, h = frame.height;
    std::vector<Px> a(w * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const Px p = pixelOf(frame, x, y);
            const float l = std::max(0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2] - 1, 0.0f);
            a[y * w + x] = {std::min(p[0] * l, 1.0f), std::min(p[1] * l, 1.0f), std::min(p[2] * l, 1.0f),
                            std::min(l, 1.0f)};
        }
    Image out = frame;
    const float f = float(r) * s / 800;
    const auto radii = Effect::CameraLightBloom::radii(r);
    for (std::size_t i = 0; i < radii.size(); ++i) {
        if (radii[i] > 0) a = box(box(a, w, h, radii[i], true), w, h, radii[i], false);
        if (i == 0) continue;
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const Px d = pixelOf(out, x, y), q = a[y * w + x];
                out.set(x, y, d[0] + q[0] * f, d[1] + q[1] * f, d[2] + q[2] * f, q[3] * f + d[3] * (1 - q[3]));
            }
    }
    return out;
}

class CameraLightBloomTest : public Drawing {
protected:
    void addCameraWithBloom(double spread, double strength = 100) {
        auto camera = scene().createEmptyObject(0, 0, 99);
        camera->effects.push_back(make(L"カメラ制御"));
        camera->effects.push_back(make(L"ライトブルーム(カメラ制御)"));
        setNumber(*camera, L"拡散", spread, 1);
        setNumber(*camera, L"強さ", strength, 1);
        refreshLanes();
        bloom = std::dynamic_pointer_cast<Effect::CameraLightBloom>(camera->effects.back());
    }
    std::shared_ptr<Effect::CameraLightBloom> bloom;
};

TEST(CameraLightBloomRadii, SpreadTenSkipsTheTwoSmallestBlurs) {
    EXPECT_EQ(Effect::CameraLightBloom::radii(10), (std::array<std::int32_t, 5>{0, 0, 1, 2, 5}));
    EXPECT_EQ(Effect::CameraLightBloom::radii(400), (std::array<std::int32_t, 5>{25, 25, 50, 100, 200}));
}

TEST_F(CameraLightBloomTest, ABrightSpotGlowsAndNothingElseChanges) {
    addCameraWithBloom(10);
    addObject(1, uniform(2, 2, {3, 2.5f, 2, 1}));
    const Image plain = placedOver(backgroundImage(), uniform(2, 2, {3, 2.5f, 2, 1}), 31, 17);
    const Image frame = renderFrame();
    EXPECT_TRUE(imagesMatch(frame, bloomed(plain, 10, 1), kHalfRelative));
    // The glow reaches 1 + 2 + 5 pixels beyond the spot, not further.
    EXPECT_NE(pixelOf(frame, 31 - 8, 17), pixelOf(backgroundImage(), 0, 0));
    EXPECT_EQ(pixelOf(frame, 31 - 9, 17), pixelOf(plain, 31 - 9, 17));
}

TEST_F(CameraLightBloomTest, WideSpreadsSumAsTheDirectBoxesDo) {
    // 拡散 400 blurs by 25, 25, 50, 100 and 200 pixels, wider than the frame: the wide boxes run as running
    // sums and must give the direct sums, with the light beyond the edges transparent.
    addCameraWithBloom(400, 50);
    const Px spot = {4, 3, 2.5f, 1};
    addObject(1, uniform(4, 4, spot));
    const Image plain = placedOver(backgroundImage(), uniform(4, 4, spot), 30, 16);
    EXPECT_TRUE(imagesMatch(renderFrame(), bloomed(plain, 400, 0.5f), kHalfRelative));
}

TEST_F(CameraLightBloomTest, WithoutLightAboveWhiteOrAtZeroStrengthTheFrameIsUnchanged) {
    struct Case {
        const char* name;
        Px spot;
        double strength;
    };
    const Case cases[] = {{"white is not above white", {1, 1, 1, 1}, 100}, {"強さ 0", {3, 3, 3, 1}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().clear();
        addCameraWithBloom(40, c.strength);
        addObject(1, uniform(2, 2, c.spot));
        EXPECT_TRUE(
            imagesMatch(renderFrame(), placedOver(backgroundImage(), uniform(2, 2, c.spot), 31, 17), kHalfRelative));
    }
}

// A track-bar script may give values far beyond the items' ranges: the glow's weight then stays a finite
// number, so that the light-free pixels (whose bright part is 0) keep their colour instead of becoming
// 0 × infinity, and a spread that is no number or below 1 adds nothing.
TEST_F(CameraLightBloomTest, ScriptValuesBeyondTheRangesLeaveAFrameWithoutBrightLightUnchanged) {
    struct Case {
        const char* name;
        double strength;
        double spread;
    };
    const Case cases[] = {{"infinite 強さ", HUGE_VAL, 40},          {"強さ beyond float", 1.0e39, 40},
                          {"infinite 拡散", 100, HUGE_VAL},         {"拡散 beyond int32", 100, 3.0e9},
                          {"拡散 not a number", 100, std::nan("")}, {"拡散 below 0", 100, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().clear();
        addCameraWithBloom(40);
        const FilterTest::FixedMovement strength(c.strength), spread(c.spread);
        bloom->strength.assignMovement(strength);
        bloom->spread.assignMovement(spread);
        addObject(1, uniform(2, 2, {0.5f, 0.5f, 0.5f, 1}));
        EXPECT_TRUE(imagesMatch(
            renderFrame(), placedOver(backgroundImage(), uniform(2, 2, {0.5f, 0.5f, 0.5f, 1}), 31, 17), kHalfRelative));
    }
}

}  // namespace
