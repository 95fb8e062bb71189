// The built-in shader set: every full-target pixel shader and every compute shader run on small inputs and
// compared with a CPU reference of its arithmetic, in one table; the draw callback each shader gets.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "media/ShaderSetFixture.h"

namespace {

using namespace ShaderTest;
using MediaTest::makeBuffer;
using MediaTest::readImage;

// Premultiplied sources with opaque, half, transparent and almost transparent pixels.
const Image kSource = makeImage(4, 3,
                                {{0.2f, 0.4f, 0.6f, 1},
                                 {0.25f, 0.125f, 0.0625f, 0.5f},
                                 {0, 0, 0, 0},
                                 {1, 1, 1, 1},
                                 {0.12f, 0.04f, 0.02f, 0.4f},
                                 {0.5f, 0.75f, 0.25f, 0.75f},
                                 {0.0002f, 0, 0.0003f, 0.0005f},
                                 {0.1f, 0.3f, 0.2f, 0.75f},
                                 {0.6f, 0.1f, 0.3f, 0.8f},
                                 {0, 0.5f, 0, 0.5f},
                                 {0.9f, 0.9f, 0.1f, 0.9f},
                                 {0.05f, 0.1f, 0.15f, 0.25f}});
// The frame under them.
const Image kFrame = makeImage(4, 3,
                               {{0.5f, 0.5f, 0.5f, 1},
                                {0.1f, 0.6f, 0.3f, 0.7f},
                                {0.8f, 0.2f, 0.4f, 1},
                                {0, 0, 0, 0},
                                {0.3f, 0.3f, 0.9f, 0.9f},
                                {0.45f, 0.05f, 0.15f, 0.5f},
                                {0.25f, 0.75f, 0.6f, 0.8f},
                                {0.7f, 0.1f, 0.2f, 0.75f},
                                {0, 0, 0, 0.5f},
                                {0.2f, 0.2f, 0.2f, 0.2f},
                                {1, 1, 1, 1},
                                {0.4f, 0.3f, 0.2f, 0.6f}});
// Values outside 0..1, as filters can leave them.
const Image kWide =
    makeImage(4, 3, {{1.5f, -0.25f, 0.5f, 1}, {-1, 2, 0.25f, 0.5f}, {0.75f, 0.5f, 3, 0.6f}, {0.3f, 0.2f, 0.1f, -0.5f}});
// Positive colours for the logarithm.
const Image kPositive = makeImage(4, 3, {{2.7f, 3.5f, 1.25f, 1}, {1.5f, 4, 2, 0.5f}, {1, 2.5f, 3, 0}});
// The four channels differ from one another, so a skipped write or a swapped channel shows up.
// Case 7 also blends over this colour, so its expected values change with it.
const Px kUntouched{0.25f, 0.5f, 0.75f, 1};  // what the target holds before a pass

// Chooses the path in run(): a pixel case draws into a fresh target, a compute case dispatches
// once and changes input0 in place.
enum class Stage { Pixel, Compute };

// One row of the table that cases() builds. Rows are aggregate initialised, so the member order
// matters, and a row that sets only blendState must still write -1 for the sampler before it. The
// images are held by pointer and live at namespace scope, so they outlast the list.
struct Case {
    std::string name;
    Stage stage;
    std::uint32_t number;
    Constants constants;
    // A pixel case with both inputs null goes through drawGenerate(). A compute case must set
    // input0, and a pixel case with input1 needs input0 as well, because run() dereferences them
    // without a check.
    const Image* input0;          // t0, or the target u0 of a compute shader
    const Image* input1;          // t1, or u1
    // A compute case returns an image of input0's size, so there these two have to repeat that
    // size; they shape only the expected image.
    std::uint32_t width, height;  // the target
    // The expected pixel at (x, y) of the target; nullopt: the target keeps what it held.
    std::function<std::optional<Px>(int x, int y)> expected;
    // Index into the shared sampler states, bound to pixel slot 0; -1 leaves the binding as it is.
    int sampler = -1;
    // Index into the shared blend states; -1 hands the draw a null state.
    int blendState = -1;
};

// Matrix times column vector: component i is row i dotted with v. With kMatrix and v = (1, 1, 1,
// 1) the result is (0.875, 1.25, 1, 1).
Px rowTimes(const float m[4][4], const Px& v) {
    Px r{};
    for (int i = 0; i < 4; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2] + m[i][3] * v[3];
    return r;
}

// Deliberately usable as a transposition check: it is not symmetric (row 0 has 0.25 in column 1,
// row 1 has 0 in column 0), so mixing up rows and columns changes the result. The last row passes
// the fourth component through.
const float kMatrix[4][4] = {{0.5f, 0.25f, 0, 0.125f}, {0, 1, 0.5f, -0.25f}, {0.25f, 0, 0.75f, 0}, {0, 0, 0, 1}};
// Shader 0 adds this before the matrix and shader 1 after it, so the two cases share constants but
// not arithmetic. The fourth component is 0 and leaves alpha alone.
const Px kOffset{0.0625f, -0.125f, 0.25f, 0};

// Packs the four matrix rows first and the offset last, 20 floats in all; the order has to follow
// the constant buffer that shaders 0 and 1 read.
Constants matrixConstants() {
    Constants c;
    for (const auto& row : kMatrix) c.f4(row[0], row[1], row[2], row[3]);
    return c.f4(kOffset[0], kOffset[1], kOffset[2], kOffset[3]);
}

// Footprint sampling of the reduction pass (pixel shader 19) with the clamping linear sampler.
Px footprint(const Image& t, float cx, float cy, float rx, float ry) {
    // rx and ry are source texels per target pixel, so multiplying the pixel centre by them gives
    // a texel position and dividing by the size a coordinate. For the 2 by 1.5 case, centre (0.5,
    // 0.5) on the 4 x 3 source gives u = 1 / 4 and v = 0.75 / 3, both 0.25.
    const float w = float(t.width), h = float(t.height);
    const float u = cx * rx / w, v = cy * ry / h;
    // One sample is enough only when both axes are close to or below one texel. With 0.5 and 40
    // the test fails on the second axis, so the loop below runs with one sample across and 16
    // down.
    if (std::fabs(rx) < 1.05f && std::fabs(ry) < 1.05f) return sampleClamp(t, u, v);
    // Truncation decides the count: 2 texels give int(2.5) = 2 and 1.5 texels give int(2.25) = 2,
    // so the 2 by 1.5 case averages four samples.
    const int nx = std::clamp(int(std::fabs(rx) / 2 + 1.5f), 1, 16),
              ny = std::clamp(int(std::fabs(ry) / 2 + 1.5f), 1, 16);
    // The footprint's extent in texture coordinates. The samples sit at the centres of equal
    // strips of it: with dxu = 0.5 and nx = 2 they lie at u - 0.125 and u + 0.125.
    const float dxu = rx / w, dyv = ry / h;
    Px sum{};
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            sum = add(sum, sampleClamp(t, u - dxu / 2 + (i + 0.5f) * dxu / nx, v - dyv / 2 + (j + 0.5f) * dyv / ny));
    // All samples weigh the same, so dividing by their number keeps a uniform image unchanged.
    return scale(sum, 1.0f / float(nx * ny));
}

// The area resampling of pixel shaders 22 and 23 along one axis.
Px areaReduce(const Image& t, int p, int other, float ratio, int limit, bool alongX) {
    // Only the upper end needs clamping, since a target position and a positive ratio never give a
    // negative q. The coordinate on the other axis is passed through unchanged.
    auto texel = [&](int q) {
        return alongX ? pixel(t, std::min(q, limit), other) : pixel(t, other, std::min(q, limit));
    };
    // Target pixel p covers the source interval from a to b. For p = 1 and ratio 1.5 that is 1.5
    // to 3: half of texel 1 and all of texel 2.
    const float a = float(p) * ratio, b = a + ratio;
    const int first = int(a);
    // The first texel counts with the part that lies right of a. This assumes a ratio of at least
    // 1; with less, the interval could end inside that texel and the weight would be too large.
    Px sum = scale(texel(first), 1 - (a - float(first)));
    // Whole texels count 1 and the last one only up to b. For p = 0 and ratio 1.5, texel 0 weighs
    // 1 and texel 1 weighs 0.5.
    for (int q = first + 1; float(q) < b; ++q) sum = add(sum, scale(texel(q), std::min(b - float(q), 1.0f)));
    // The weights add up to ratio, so this turns the sum into an average.
    return scale(sum, 1 / ratio);
}

// Reference for pixel shaders 20 and 21: linear interpolation between neighbouring texel centres
// along one axis. ratio is source texels per target pixel, 0.5 when doubling, and limit is the
// last valid index on that axis.
Px linearEnlarge(const Image& t, int p, int other, float ratio, int limit, bool alongX) {
    // The upper clamp matters for texel(i + 1): doubling four columns, p = 7 gives x = 3.25, and
    // the missing texel 4 becomes texel 3, so the edge colour holds.
    auto texel = [&](int q) {
        q = std::min(std::max(q, 0), limit);
        return alongX ? pixel(t, q, other) : pixel(t, other, q);
    };
    // Before the first texel centre the edge texel holds.
    const float x = std::max((float(p) + 0.5f) * ratio - 0.5f, 0.0f);
    // Truncation equals rounding down here because x was held at 0 or above. For p = 3 and ratio
    // 0.5, x is 1.25, so texel 1 counts three quarters and texel 2 one quarter.
    const int i = int(x);
    return lerp(texel(i), texel(i + 1), x - float(i));
}

// A mode beyond the four blends stores the source as a negative one does when putting a colour; a copy
// leaves the destination as it is.
Px computeBlend(int mode, const Px& c, const Px& d, bool copy = false) {
    // What shows through a premultiplied source of alpha c[3]; modes 0 to 3 add to it and all give
    // the same alpha. With source red 0.2, alpha 0.5 and destination red 0.2, it is 0.1, and red
    // ends as 0.3 in mode 0, 0.4 in mode 1 (plain sum), 0 in mode 2 (difference) and 0.14 in mode
    // 3 (0.1 plus the product).
    const Px under = scale(d, 1 - c[3]);
    switch (mode) {
        case 0:
            return add(under, c);
        case 1:
            return add(under, {d[0] * c[3] + c[0], d[1] * c[3] + c[1], d[2] * c[3] + c[2], c[3]});
        case 2:
            return add(under, {d[0] * c[3] - c[0], d[1] * c[3] - c[1], d[2] * c[3] - c[2], c[3]});
        case 3:
            return add(under, {d[0] * c[0], d[1] * c[1], d[2] * c[2], c[3]});
        default:
            // Mode -1 fails the mode > 3 test, so it stores the source for a copy too; only modes
            // from 4 up separate a copy from a put.
            return mode > 3 && copy ? d : c;
    }
}

// Builds the whole table. The constants of a row are appended in the order the shader's buffer
// reads them, integers and floats mixed, so a changed buffer layout must be followed here. The
// expected functions capture by value or not at all, which lets them outlive this call.
std::vector<Case> cases() {
    std::vector<Case> list;
    // Adapts a function of one source pixel to the expected signature. It reads kSource at the
    // target's own position, so it suits only rows that use kSource as input0 with a target of the
    // same size.
    auto same = [](auto f) { return [f](int x, int y) -> std::optional<Px> { return f(pixel(kSource, x, y), x, y); }; };
    const Stage P = Stage::Pixel, C = Stage::Compute;

    // The source alpha is replaced by 1 before the offset and the matrix. The colour (0.2, 0.4,
    // 0.6) becomes (0.2625, 0.275, 0.85, 1) after the offset, and the first row then gives 0.13125
    // + 0.06875 + 0.125 = 0.325.
    list.push_back({"0 YUV matrix", P, 0, matrixConstants(), &kSource, nullptr, 4, 3, same([](Px c, int, int) {
                        return rowTimes(kMatrix, add({c[0], c[1], c[2], 1}, kOffset));
                    })});
    // Values outside 0..1 go into the matrix unchanged.
    list.push_back({"1 RGB to YUV matrix", P, 1, matrixConstants(), &kWide, nullptr, 4, 3, [](int x, int y) {
                        return std::optional<Px>(add(rowTimes(kMatrix, pixel(kWide, x, y)), kOffset));
                    }});
    list.push_back({"2 copy", P, 2, {}, &kSource, nullptr, 4, 3, same([](Px c, int, int) { return c; })});
    // No input image, so this row and the next cover the drawGenerate() path.
    list.push_back({"3 colour", P, 3, Constants().f4(0.1f, 0.2f, 0.3f, 0.4f), nullptr, nullptr, 3, 2, [](int, int) {
                        return std::optional<Px>(Px{0.1f, 0.2f, 0.3f, 0.4f});
                    }});
    list.push_back({"4 white", P, 4, {}, nullptr, nullptr, 3, 2, [](int, int) {
                        return std::optional<Px>(Px{1, 1, 1, 1});
                    }});
    // The offset is added to the target position to find the source pixel. Target (3, 0) asks for
    // (4, -1), outside on both axes, which is where this shader and shader 6 differ.
    list.push_back({"5 shifted, transparent outside", P, 5, Constants().i(1).i(-1), &kSource, nullptr, 4, 3,
                    [](int x, int y) { return std::optional<Px>(pixel(kSource, x + 1, y - 1)); }});
    // Target (0, 0) asks for (-2, 2) and gets (0, 2); target (3, 2) asks for (1, 4) and gets (1,
    // 2).
    list.push_back({"6 shifted, clamped", P, 6, Constants().i(-2).i(2), &kSource, nullptr, 4, 3,
                    [](int x, int y) { return std::optional<Px>(pixelClamped(kSource, x - 2, y + 2)); }});
    // The second image's alpha is the weight between the source and what the target already holds.
    // At weight 0.5, source red 0.5 over the target's 0.25 gives 0.375, and at weight 0 the target
    // stays as it was. Without the blend state in the last field the second output would have no
    // effect on the target.
    list.push_back({"7 two outputs through dual-source blend 6",
                    P,
                    7,
                    {},
                    &kSource,
                    &kFrame,
                    4,
                    3,
                    [](int x, int y) {
                        const float w = pixel(kFrame, x, y)[3];
                        return std::optional<Px>(add(scale(pixel(kSource, x, y), w), scale(kUntouched, 1 - w)));
                    },
                    -1,
                    6});
    // Only the source's alpha is used; it scales all four channels of the constant colour, which
    // keeps the result premultiplied.
    list.push_back({"8 coverage in a colour", P, 8, Constants().f4(0.5f, 0.25f, 1, 0.5f), &kSource, nullptr, 4, 3,
                    same([](Px c, int, int) {
                        return scale(Px{0.5f, 0.25f, 1, 0.5f}, c[3]);
                    })});
    // Alpha is scaled together with the colour, as premultiplied pixels need.
    list.push_back({"9 opacity", P, 9, Constants().f(0.5f), &kSource, nullptr, 4, 3,
                    same([](Px c, int, int) { return scale(c, 0.5f); })});
    list.push_back({"10 opacity at an offset", P, 10, Constants().f(0.75f).i(-1).i(1), &kSource, nullptr, 4, 3,
                    [](int x, int y) { return std::optional<Px>(scale(pixel(kSource, x - 1, y + 1), 0.75f)); }});
    // The coordinate of a target pixel's centre, as the quad with texture coordinates interpolates
    // it. Column 0 gives 0.5 / 8, which lies a quarter texel left of the first texel centre, so
    // the clamping sampler is exercised at the edges too.
    list.push_back(
        {"11 sampled, enlarged twice",
         P,
         11,
         {},
         &kSource,
         nullptr,
         8,
         6,
         [](int x, int y) { return std::optional<Px>(sampleClamp(kSource, (x + 0.5f) / 8, (y + 0.5f) / 6)); },
         1});
    // kSource is premultiplied already; multiplying once more is fine here because only the
    // arithmetic is compared.
    list.push_back({"12 premultiply", P, 12, {}, &kSource, nullptr, 4, 3, same([](Px c, int, int) {
                        return Px{c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]};
                    })});
    // Only an alpha of exactly 0 takes the zero branch. The source's almost transparent pixel,
    // alpha 0.0005, is still divided: its red 0.0002 becomes 0.4.
    list.push_back(
        {"13 unpremultiply, transparent gives 0", P, 13, {}, &kSource, nullptr, 4, 3, same([](Px c, int, int) {
             return c[3] == 0 ? Px{0, 0, 0, 0} : Px{c[0] / c[3], c[1] / c[3], c[2] / c[3], c[3]};
         })});
    list.push_back({"14 opaque", P, 14, {}, &kSource, nullptr, 4, 3, same([](Px c, int, int) {
                        return Px{c[0], c[1], c[2], 1};
                    })});
    // The order of max and min decides the result for a negative alpha: with alpha -0.5 all four
    // channels end at -0.5. std::clamp would not do as the reference, since it requires the lower
    // bound not to exceed the upper.
    list.push_back({"15 channels clamped to alpha", P, 15, {}, &kWide, nullptr, 4, 3, [](int x, int y) {
                        Px c = pixel(kWide, x, y);
                        const float a = c[3];
                        for (float& v : c) v = std::min(std::max(v, 0.0f), a);
                        return std::optional<Px>(c);
                    }});
    // Alpha is clamped as well, so the -0.5 in kWide becomes 0.
    list.push_back({"16 saturate", P, 16, {}, &kWide, nullptr, 4, 3, [](int x, int y) {
                        Px c = pixel(kWide, x, y);
                        for (float& v : c) v = std::clamp(v, 0.0f, 1.0f);
                        return std::optional<Px>(c);
                    }});
    // Target column x averages the step columns from step * x + offset on. Column 1 covers source
    // columns 3 and 4, and 4 counts as 3 again.
    list.push_back(
        {"17 box along x, step 2 offset 1", P, 17, Constants().i(2).i(1), &kSource, nullptr, 2, 3, [](int x, int y) {
             return std::optional<Px>(
                 scale(add(pixelClamped(kSource, 2 * x + 1, y), pixelClamped(kSource, 2 * x + 2, y)), 0.5f));
         }});
    // Columns and rows past either edge count as the edge texel, each as many times as it stands in.
    list.push_back(
        {"17 box along x, step 3 offset -2", P, 17, Constants().i(3).i(-2), &kSource, nullptr, 2, 3, [](int x, int y) {
             // Column 0 covers -2, -1 and 0, which are all texel 0, while column 1 covers 1, 2 and
             // 3 and needs no clamping.
             Px sum{};
             for (int k = 0; k < 3; ++k) sum = add(sum, pixelClamped(kSource, 3 * x - 2 + k, y));
             return std::optional<Px>(scale(sum, 1.0f / 3));
         }});
    // With offset 2 the first target row covers rows 2 and 3 and the second rows 4 and 5, so after
    // clamping both come out as source row 2.
    list.push_back(
        {"18 box along y, step 2 offset 2", P, 18, Constants().i(2).i(2), &kSource, nullptr, 4, 2, [](int x, int y) {
             return std::optional<Px>(
                 scale(add(pixelClamped(kSource, x, 2 * y + 2), pixelClamped(kSource, x, 2 * y + 3)), 0.5f));
         }});
    // Here only row 3 lies outside: target row 1 averages row 2 with itself.
    list.push_back({"18 box along y, step 2", P, 18, Constants().i(2).i(0), &kSource, nullptr, 4, 2, [](int x, int y) {
                        return std::optional<Px>(
                            scale(add(pixelClamped(kSource, x, 2 * y), pixelClamped(kSource, x, 2 * y + 1)), 0.5f));
                    }});
    // The constants are the texels per target pixel on each axis, and the pass reads through the
    // sampler, so the row has to name sampler 1.
    list.push_back({"19 reduction by footprint", P, 19, Constants().f(2).f(1.5f), &kSource, nullptr, 2, 2,
                    [](int x, int y) { return std::optional<Px>(footprint(kSource, x + 0.5f, y + 0.5f, 2, 1.5f)); },
                    1});
    // 3.9 texels take trunc(3.9 / 2 + 1.5) = 3 samples; a footprint past 29 texels stays at 16.
    list.push_back(
        {"19 reduction by footprint, 3 and 16 samples", P, 19, Constants().f(3.9f).f(30), &kSource, nullptr, 1, 1,
         [](int x, int y) { return std::optional<Px>(footprint(kSource, x + 0.5f, y + 0.5f, 3.9f, 30)); }, 1});
    // 40 texels would take 21 samples and are held at 16; 0.5 texels on the other axis take one.
    list.push_back(
        {"19 reduction by footprint, held at 16 samples", P, 19, Constants().f(0.5f).f(40), &kSource, nullptr, 2, 1,
         [](int x, int y) { return std::optional<Px>(footprint(kSource, x + 0.5f, y + 0.5f, 0.5f, 40)); }, 1});
    // The second constant is the last column, width - 1.
    list.push_back({"20 enlarge x", P, 20, Constants().f(0.5f).i(3), &kSource, nullptr, 8, 3,
                    [](int x, int y) { return std::optional<Px>(linearEnlarge(kSource, x, y, 0.5f, 3, true)); }});
    // The axes swap roles: y is the position being enlarged and x the fixed coordinate, with the
    // last row, 2, as the limit.
    list.push_back({"21 enlarge y", P, 21, Constants().f(0.5f).i(2), &kSource, nullptr, 4, 6,
                    [](int x, int y) { return std::optional<Px>(linearEnlarge(kSource, y, x, 0.5f, 2, false)); }});
    // Three columns of 1.5 reach to 4.5, past the four there are. The last one covers 3 to 4.5,
    // and the clamp turns its outer part into texel 3 again.
    list.push_back({"22 reduce x by 1.5", P, 22, Constants().f(1.5f).i(3), &kSource, nullptr, 3, 3,
                    [](int x, int y) { return std::optional<Px>(areaReduce(kSource, x, y, 1.5f, 3, true)); }});
    // At a whole ratio the area weights are all 1, so the expected value is a plain average,
    // written out independently of areaReduce().
    list.push_back({"22 reduce x by 2", P, 22, Constants().f(2).i(3), &kSource, nullptr, 2, 3, [](int x, int y) {
                        return std::optional<Px>(
                            scale(add(pixel(kSource, 2 * x, y), pixel(kSource, 2 * x + 1, y)), 0.5f));
                    }});
    // Two rows of 1.5 cover the three source rows exactly, so no clamping takes part here.
    list.push_back({"23 reduce y by 1.5", P, 23, Constants().f(1.5f).i(2), &kSource, nullptr, 4, 2,
                    [](int x, int y) { return std::optional<Px>(areaReduce(kSource, y, x, 1.5f, 2, false)); }});
    // The constants are threshold, gain and colour cap. The gained excess multiplies the colour
    // and also becomes alpha, each with its own cap: luminance 1 gives k = 1.4, so a white pixel
    // ends as 0.8 in each colour channel with alpha 1.
    list.push_back(
        {"24 bright part", P, 24, Constants().f(0.3f).f(2).f(0.8f), &kSource, nullptr, 4, 3, same([](Px c, int, int) {
             const float k = std::max(luminance(c) - 0.3f, 0.0f) * 2;
             return Px{std::min(c[0] * k, 0.8f), std::min(c[1] * k, 0.8f), std::min(c[2] * k, 0.8f), std::min(k, 1.0f)};
         })});
    // The colour is clamped to 0..1 before the exponent and alpha passes through unchanged. A red
    // of 1.5 counts as 1 and gives exp(1.5), about 4.48.
    list.push_back({"25 exponential", P, 25, Constants().f(0.5f), &kWide, nullptr, 4, 3, [](int x, int y) {
                        Px c = pixel(kWide, x, y);
                        for (int i = 0; i < 3; ++i) c[i] = std::exp(std::clamp(c[i], 0.0f, 1.0f) * 0.5f + 1);
                        return std::optional<Px>(c);
                    }});
    // Undoes shader 25 when its factor is the reciprocal, as 2 is of 0.5: ln(exp(0.5c + 1)) - 1 =
    // 0.5c, and twice that is c. An input of 1 gives -2, so negative results are covered too.
    list.push_back({"26 logarithm", P, 26, Constants().f(2), &kPositive, nullptr, 4, 3, [](int x, int y) {
                        Px c = pixel(kPositive, x, y);
                        for (int i = 0; i < 3; ++i) c[i] = (std::log(c[i]) - 1) * 2;
                        return std::optional<Px>(c);
                    }});
    // The constants are the lower and upper threshold and the scale of the coordinate on each
    // axis.
    list.push_back({"27 mask from an image", P, 27, Constants().f(0.2f).f(0.8f).f(2).f(0.5f), &kSource, nullptr, 4, 3,
                    [](int x, int y) {
                        // The coordinate is scaled about the image centre. In column 0, u is
                        // (0.125 - 0.5) * 2 + 0.5 = -0.25, outside the image, so the sampler's
                        // clamping matters.
                        const float u = ((x + 0.5f) / 4 - 0.5f) * 2 + 0.5f, v = ((y + 0.5f) / 3 - 0.5f) * 0.5f + 0.5f;
                        // The inverted luminance is mapped from 0.2..0.8 to 0..1 and then smoothed
                        // by the cubic below. Luminance 0.5 gives (0.5 - 0.2) / 0.6 = 0.5, and the
                        // cubic leaves that at 0.5.
                        const float l =
                            std::clamp(((1 - luminance(sampleClamp(kSource, u, v))) - 0.2f) / 0.6f, 0.0f, 1.0f);
                        return std::optional<Px>(Px{0, 0, 0, l * l * (3 - 2 * l)});
                    },
                    1});
    for (int mode : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 19, 20, 21, 22, 23, 24, 25}) {
        list.push_back(
            {"28 blend mode " + std::to_string(mode), P, 28, Constants().i(mode).f(0.75f), &kSource, &kFrame, 4, 3,
             [mode](int x, int y) { return blendReference(mode, pixel(kSource, x, y), pixel(kFrame, x, y), 0.75f); }});
    }
    // A transparent source over a transparent frame at opacity 0: the alpha modes give 0, not NaN.
    for (int mode : {20, 21, 22}) {
        list.push_back({"28 blend mode " + std::to_string(mode) + " at opacity 0", P, 28, Constants().i(mode).f(0),
                        &kSource, &kFrame, 4, 3, [mode](int x, int y) {
                            return blendReference(mode, pixel(kSource, x, y), pixel(kFrame, x, y), 0);
                        }});
    }
    // Only the source is read at the offset; the frame stays at the target's own position. The
    // last column and row therefore blend a source pixel from outside the image.
    for (int mode : {0, 4, 20}) {
        list.push_back({"29 blend mode " + std::to_string(mode) + " at an offset", P, 29,
                        Constants().i(mode).f(0.5f).i(1).i(1), &kSource, &kFrame, 4, 3, [mode](int x, int y) {
                            return blendReference(mode, pixel(kSource, x + 1, y + 1), pixel(kFrame, x, y), 0.5f);
                        }});
    }

    // Compute shaders: the target's pixel (1, 2) or, for the copies, pixel (2, 1) from (0, 1) of the same
    // buffer or (3, 0) of the other.
    const Px colour{0.2f, 0.1f, 0.3f, 0.5f};
    // The largest 32-bit integer makes sure that the shader's range test holds for extreme values
    // and not just for those next to the blends.
    for (int mode : {-1, 0, 1, 2, 3, 7, 2147483647}) {
        // Constants: the colour, the target position, then the mode.
        list.push_back({"c0 put pixel, mode " + std::to_string(mode), C, 0,
                        Constants().f4(colour[0], colour[1], colour[2], colour[3]).i(1).i(2).i(mode), &kFrame, nullptr,
                        4, 3, [mode, colour](int x, int y) -> std::optional<Px> {
                            // The rest of the buffer must keep its contents, so a write to a wrong
                            // position fails the case as well.
                            if (x != 1 || y != 2) return pixel(kFrame, x, y);
                            return computeBlend(mode, colour, pixel(kFrame, x, y));
                        }});
        // Constants: destination (2, 1), source (0, 1), then the mode. Both positions are in the
        // one buffer at u0.
        list.push_back({"c1 copy pixel, mode " + std::to_string(mode), C, 1, Constants().i(2).i(1).i(0).i(1).i(mode),
                        &kFrame, nullptr, 4, 3, [mode](int x, int y) -> std::optional<Px> {
                            if (x != 2 || y != 1) return pixel(kFrame, x, y);
                            return computeBlend(mode, pixel(kFrame, 0, 1), pixel(kFrame, x, y), true);
                        }});
        // The source pixel (3, 0) comes from the second buffer at u1, while the expected
        // background is still the first one.
        list.push_back({"c2 copy pixel from another buffer, mode " + std::to_string(mode), C, 2,
                        Constants().i(2).i(1).i(3).i(0).i(mode), &kFrame, &kSource, 4, 3,
                        [mode](int x, int y) -> std::optional<Px> {
                            if (x != 2 || y != 1) return pixel(kFrame, x, y);
                            return computeBlend(mode, pixel(kSource, 3, 0), pixel(kFrame, x, y), true);
                        }});
    }
    // Column 4 is the first one past a width of 4. Mode -1 would store white without blending, so
    // a write that wrapped to another pixel would be visible.
    list.push_back({"c0 outside the target writes nothing", C, 0, Constants().f4(1, 1, 1, 1).i(4).i(0).i(-1), &kFrame,
                    nullptr, 4, 3, [](int x, int y) { return std::optional<Px>(pixel(kFrame, x, y)); }});
    return list;
}

// Runs one case on the GPU and reads the target back. Buffers are made anew for each call, so no
// case sees the pixels of an earlier one; sampler and constant bindings, however, are not
// restored.
Image run(const Case& c) {
    Shader::BuiltinShaderList& set = shaders();
    Media::Direct3DService& service = d3d();
    Media::ConstantBufferCommon constants;
    const std::vector<std::uint8_t> bytes = c.constants.bytes();
    constants.create(bytes.data(), std::uint32_t(bytes.size()));

    if (c.stage == Stage::Compute) {
        // Compute shaders modify their target in place, so input0 supplies both the starting
        // contents and, for shader 1, the source pixel.
        auto target = makeBuffer(*c.input0);
        std::unique_ptr<Media::ResourceBuffer> source = c.input1 ? makeBuffer(*c.input1) : nullptr;
        service.context->setConstantBuffers(Platform::Gpu::ShaderStage::Compute, 0, 1, &constants.buffer);
        service.setComputeUnorderedAccessView(0, *target);
        if (source) service.setComputeUnorderedAccessView(1, *source);
        // One group of one thread: the pixel is written exactly once, which the blending modes
        // depend on.
        set.computeShader(c.number).dispatch(1, 1, 1);
        // The pointers are null by default, so this unbinds u0 and u1 and the buffers do not stay
        // bound for writing while the result is read.
        const std::shared_ptr<Platform::Gpu::UnorderedAccessView> none[2];
        service.context->setComputeUnorderedAccessViews(0, 2, none);
        return readImage(*target);
    }

    // A known starting colour lets the comparison catch pixels the pass failed to cover, and gives
    // case 7 a destination to blend with.
    auto target = makeBuffer(filledImage(c.width, c.height, kUntouched));
    std::unique_ptr<Media::ResourceBuffer> source0 = c.input0 ? makeBuffer(*c.input0) : nullptr;
    std::unique_ptr<Media::ResourceBuffer> source1 = c.input1 ? makeBuffer(*c.input1) : nullptr;
    // The binding outlives the case, so a shader that samples should name its sampler in its own
    // row.
    if (c.sampler >= 0) service.bindPixelSampler0(MediaTest::direct3D().samplerStates->get(std::size_t(c.sampler)));
    const std::shared_ptr<Platform::Gpu::BlendState> blend =
        c.blendState >= 0 ? MediaTest::direct3D().blendStates->get(std::size_t(c.blendState)) : nullptr;
    Media::PixelShader& shader = set.pixelShader(c.number);
    // The two-source test must come first, because such a case has source0 as well and would
    // otherwise be drawn with one input.
    if (source1) {
        // Two sources and constants: the constants stay bound from here, as the passes rely on.
        service.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &constants.buffer);
        shader.draw2(*target, *source0, *source1, blend);
    } else if (source0) {
        shader.draw(*target, *source0, constants, blend);
    } else {
        shader.drawGenerate(*target, constants, blend);
    }
    return readImage(*target);
}

// Compares the whole target of each case, including pixels a shader must leave alone. A mismatch
// does not stop the loop, and the trace names the row, so one run shows all failing cases.
TEST(BuiltinShaderTest, EveryPassComputesItsArithmetic) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Image expected(c.width, c.height);
        for (std::uint32_t y = 0; y < c.height; ++y)
            for (std::uint32_t x = 0; x < c.width; ++x) {
                // An expected function that returns nullopt says that the pass leaves the pixel,
                // so the colour run() filled the target with is required there.
                const Px p = c.expected(int(x), int(y)).value_or(kUntouched);
                expected.set(x, y, p[0], p[1], p[2], p[3]);
            }
        EXPECT_TRUE(imagesMatch(run(c), expected, kHalfRelative));
    }
}

// What a parameter list reads as in the table below: each parameter's semantic (with its index when not 0)
// and its component count.
std::string signature(const std::vector<Platform::Gpu::SignatureParameter>& parameters) {
    // The component count is the number of bits set in the mask: mask 0b0011 of TEXCOORD reads as
    // "TEXCOORD/2". An index of 0 is left out, so the second colour output reads "SV_Target1/4"
    // and the first "SV_Target/4".
    std::string text;
    for (const Platform::Gpu::SignatureParameter& p : parameters) {
        if (!text.empty()) text += ' ';
        text += p.semanticName;
        if (p.semanticIndex) text += std::to_string(p.semanticIndex);
        text += '/' + std::to_string(std::popcount(unsigned(p.mask)));
    }
    return text;
}

// The registers a shader binds, each kind in ascending order: "t0 t1 s0 b0 u1".
std::string registers(const Platform::Gpu::ShaderReflection& r) {
    // The kinds come in the fixed order t, s, b, u, whatever order the reflection lists them in,
    // so the strings in the tables must keep it.
    std::string text;
    const std::pair<char, const std::vector<std::uint32_t>*> kinds[] = {
        {'t', &r.textureSlots}, {'s', &r.samplerSlots}, {'b', &r.constantBufferSlots}, {'u', &r.unorderedAccessSlots}};
    for (const auto& [letter, slots] : kinds) {
        // Sorts a copy, since the reflection is const, and sorts numbers and not text, so a slot
        // 10 would follow 9.
        std::vector<std::uint32_t> sorted = *slots;
        std::sort(sorted.begin(), sorted.end());
        for (std::uint32_t slot : sorted) {
            if (!text.empty()) text += ' ';
            // to_string() makes this a string concatenation; adding the char to the slot number
            // directly would be integer arithmetic.
            text += letter + std::to_string(slot);
        }
    }
    return text;
}

// Where the input layout reads each vertex input: "POSITION 3@0 TEXUV 2@12".
std::string layout(const Media::VertexShader& shader) {
    // The two lists are read in parallel: the semantic name comes from elements, the component
    // count and byte offset from attributes. If one is shorter, the text ends early and the
    // comparison with the table fails.
    const auto& elements = shader.layout->elements();
    const auto& attributes = shader.layout->attributes();
    std::string text;
    for (std::size_t i = 0; i < attributes.size() && i < elements.size(); ++i) {
        if (!text.empty()) text += ' ';
        text += elements[i].semanticName + ' ' + std::to_string(attributes[i].components) + '@' +
                std::to_string(attributes[i].offset);
    }
    return text;
}

// Compares each shader's reflection with a table of what its callers provide. When a shader gains
// or loses an input, output or register, the row and the code that binds it have to change
// together.
TEST(BuiltinShaderTest, EveryShaderReadsWritesAndBindsWhatItsCallersSet) {
    Shader::BuiltinShaderList& set = shaders();
    // In the pixel table an empty inputs string stands for the position alone and an empty outputs
    // string for one four-component target; "-" means no output. An empty bindings string is
    // literal: no registers.
    struct Row {
        std::uint32_t number;
        const char* inputs;
        const char* outputs;
        const char* bindings;
    };
    const std::string position = "SV_Position/4", target = "SV_Target/4";
    // Pixel shaders: 11 and 27 interpolate a texture coordinate, 7 writes a second target for the dual-source
    // blends, 35 a single channel, and the shadow passes 40 and 41 write no colour at all.
    const Row pixel[] = {
        {0, "", "", "t0 b0"},
        {1, "", "", "t0 b0"},
        {2, "", "", "t0"},
        {3, "", "", "b0"},
        {4, "", "", ""},
        {5, "", "", "t0 b0"},
        {6, "", "", "t0 b0"},
        {7, "", "SV_Target/4 SV_Target1/4", "t0 t1"},
        {8, "", "", "t0 b0"},
        {9, "", "", "t0 b0"},
        {10, "", "", "t0 b0"},
        {11, "SV_Position/4 TEXCOORD/2", "", "t0 s0"},
        {12, "", "", "t0"},
        {13, "", "", "t0"},
        {14, "", "", "t0"},
        {15, "", "", "t0"},
        {16, "", "", "t0"},
        {17, "", "", "t0 b0"},
        {18, "", "", "t0 b0"},
        {19, "", "", "t0 s0 b0"},
        {20, "", "", "t0 b0"},
        {21, "", "", "t0 b0"},
        {22, "", "", "t0 b0"},
        {23, "", "", "t0 b0"},
        {24, "", "", "t0 b0"},
        {25, "", "", "t0 b0"},
        {26, "", "", "t0 b0"},
        {27, "SV_Position/4 TEXCOORD/2", "", "t0 s0 b0"},
        {28, "", "", "t0 t1 b0"},
        {29, "", "", "t0 t1 b0"},
        {30, "SV_Position/4 TEXCOORD/2 COLOR/1", "", "t0 t1 s0 b0"},
        {31, "SV_Position/4 TEXCOORD/2 COLOR/1", "", "t0 t1 s0 b0 u1 u2 u3"},
        {32, "SV_Position/4 NORMAL/4 TEXCOORD/2 COLOR/1 SV_IsFrontFace/1", "", "t0 t1 s0 b0 u1 u2 u3 u4 u5"},
        {33, "SV_Position/4 NORMAL/4", "", "t0 t1 t2 t3 t4 t5 t6 t7 t8 t9 s0 b0"},
        {34, "", "", "u1 u2 u3"},
        {35, "", "SV_Target/1", "t0 t1 t2 b0"},
        {36, "", "", "t0 t1 s0"},
        {37, "SV_Position/4 COLOR/4", "", "t1 b0"},
        {38, "SV_Position/4 COLOR/4", "", "t1 b0 u1 u2 u3"},
        {39, "SV_Position/4 NORMAL/4 COLOR/4 SV_IsFrontFace/1", "", "t1 b0 u1 u2 u3 u4 u5"},
        {40, "SV_Position/4 TEXCOORD/2 COLOR/1", "-", "t0 s0 u0"},
        {41, "SV_Position/4 COLOR/1", "-", "u0"},
    };
    // The table needs one row per pixel shader, so adding a shader fails here until its row
    // exists.
    ASSERT_EQ(std::size(pixel), std::size_t(Shader::BuiltinShaderList::kPixelShaders));
    // Direct3D 11 numbers a pixel shader's unordered access views together with its render
    // targets. That is why the rows with a colour output start at u1, while 40 and 41, which write
    // none, can use u0.
    for (const Row& row : pixel) {
        SCOPED_TRACE("pixel shader " + std::to_string(row.number));
        const Platform::Gpu::ShaderReflection& r = set.pixelShader(row.number).shader->reflection();
        EXPECT_EQ(signature(r.inputs), *row.inputs ? row.inputs : position);
        // The "-" has to be tested before the empty string, or it would be compared as a literal
        // signature.
        EXPECT_EQ(signature(r.outputs), std::string(row.outputs) == "-" ? "" : *row.outputs ? row.outputs : target);
        EXPECT_EQ(registers(r), row.bindings);
    }

    // Vertex shaders: where each input is read from the 28- and 40-byte vertices of the vertex lists and the
    // 12- and 28-byte ones of the full-target quads, what reaches the pixel shaders, and the constants (b0
    // the object constants, b1 the light projection). The coloured shadow vertex takes its colour's own
    // alpha, so it reads the light projection only.
    const std::string textured = "POSITION 3@0 TEXUV 2@12 COLOR 1@20", coloured = "POSITION 3@0 COLOR 4@12";
    const std::string texturedOut = "SV_Position/4 TEXCOORD/2 COLOR/1", colouredOut = "SV_Position/4 COLOR/4";
    // The text members are std::string because several rows share the strings composed above.
    struct VertexRow {
        const char* name;
        const Media::VertexShader* shader;
        std::string layout, outputs, bindings;
    };
    // The offsets follow from the fields before them: a three-float position takes 12 bytes, so
    // the next field starts at 12, and a two-float coordinate there puts the colour at 20. With a
    // normal in between, the coordinate moves to 24 and the colour to 32.
    const VertexRow vertex[] = {
        {"quad, position", &set.quadPositionShader, "POSITION 3@0", "SV_Position/4", ""},
        {"quad, position and texture coordinate", &set.quadPositionUvShader, "POSITION 3@0 TEXCOORD 2@12",
         "SV_Position/4 TEXCOORD/2", ""},
        {"0", &set.vertexShader(0), textured, texturedOut, "b0"},
        {"1", &set.vertexShader(1), textured, texturedOut, "b0"},
        {"2", &set.vertexShader(2), "POSITION 3@0 NORMAL 3@12 TEXUV 2@24 COLOR 1@32",
         "SV_Position/4 NORMAL/4 TEXCOORD/2 COLOR/1", "b0"},
        {"3", &set.vertexShader(3), coloured, colouredOut, "b0"},
        {"4", &set.vertexShader(4), coloured, colouredOut, "b0"},
        {"5", &set.vertexShader(5), "POSITION 3@0 NORMAL 3@12 COLOR 4@24", "SV_Position/4 NORMAL/4 COLOR/4", "b0"},
        {"6", &set.vertexShader(6), "POSITION 3@0 NORMAL 3@12 TEXCOORD 2@24 COLOR 1@32", "SV_Position/4 NORMAL/4", ""},
        {"7", &set.vertexShader(7), textured, texturedOut, "b0 b1"},
        {"8", &set.vertexShader(8), coloured, "SV_Position/4 COLOR/1", "b1"},
    };
    for (const VertexRow& row : vertex) {
        SCOPED_TRACE(std::string("vertex shader ") + row.name);
        // Both are dereferenced below, so a missing one has to end the test instead of only being
        // recorded.
        ASSERT_TRUE(row.shader->shader && row.shader->layout);
        EXPECT_EQ(layout(*row.shader), row.layout);
        EXPECT_EQ(signature(row.shader->shader->reflection().outputs), row.outputs);
        EXPECT_EQ(registers(row.shader->shader->reflection()), row.bindings);
    }

    // Compute shaders: one thread a group, the target at u0, the other buffer of a copy at u1.
    const char* const compute[] = {"b0 u0", "b0 u0", "b0 u0 u1"};
    // The loop indexes the strings above by shader number, so a further compute shader needs its
    // own entry there.
    for (std::uint32_t n = 0; n < Shader::BuiltinShaderList::kComputeShaders; ++n) {
        SCOPED_TRACE("compute shader " + std::to_string(n));
        const Platform::Gpu::ShaderReflection& r = set.computeShader(n).shader->reflection();
        EXPECT_EQ(registers(r), compute[n]);
        // The product is the number of threads in a group. Together with a dispatch of one group
        // it means a single invocation, so a blend is applied once.
        EXPECT_EQ(r.threadGroupSize[0] * r.threadGroupSize[1] * r.threadGroupSize[2], 1u);
    }
}

TEST(BuiltinShaderTest, TwoDimensionalShadersChooseTheirQuadAndThreeDimensionalOnesNone) {
    using Callback = void (*)(Media::PixelShader&, const std::shared_ptr<Platform::Gpu::BlendState>&, const float*);
    Shader::BuiltinShaderList& set = shaders();
    for (std::uint32_t n = 0; n < Shader::BuiltinShaderList::kPixelShaders; ++n) {
        SCOPED_TRACE(n);
        // target() returns null unless the stored callable has exactly this type, so the alias
        // must match the quad functions' signature to the letter. A null result here therefore
        // stands for a shader without a quad.
        const auto* fn = set.pixelShader(n).drawCallback.target<Callback>();
        // Of the shaders drawn over a full target, these two interpolate a texture coordinate and
        // need the quad that carries it; the others work from the position alone.
        if (n == 11 || n == 27) {
            ASSERT_TRUE(fn);
            EXPECT_EQ(*fn, &Media::PixelShader::drawQuadPosUv);
        } else if (n < 30 || (n >= 34 && n <= 36)) {
            ASSERT_TRUE(fn);
            EXPECT_EQ(*fn, &Media::PixelShader::drawQuadPosition);
        } else {
            EXPECT_FALSE(fn) << "explicit binding only";
        }
    }
    // Drawing such a shader through the draw family changes nothing, into a buffer or into the frame, with
    // one source or two.
    const Image untouched = filledImage(4, 3, kUntouched);
    // Never filled: the skipped draws need no constants, and neither does the copy, which binds
    // only t0.
    Media::ConstantBufferCommon none;
    auto source0 = makeBuffer(kSource);
    auto source1 = makeBuffer(kFrame);
    // These are the numbers that reach the last branch above, so a shader that changes group must
    // be changed in both places.
    for (std::uint32_t n : {30u, 31u, 32u, 33u, 37u, 38u, 39u, 40u, 41u}) {
        SCOPED_TRACE("explicit binding only: " + std::to_string(n));
        Media::PixelShader& shader = set.pixelShader(n);
        auto target = makeBuffer(untouched);
        shader.drawGenerate(*target, none, nullptr);
        shader.draw(*target, *source0, none, nullptr);
        shader.draw2(*target, *source0, *source1, nullptr);
        EXPECT_TRUE(imagesMatch(readImage(*target), untouched, kHalfRelative));

        // The same draws into a frame texture. It gets the known colour by a copy of the target,
        // which requires the same size and compatible formats.
        Media::RenderBuffer frame;
        frame.createTexture2D(untouched.width, untouched.height);
        d3d().context->copyResource(frame.texture, target->texture);
        shader.drawToRender(frame, *source0, none, nullptr);
        shader.draw2ToRender(frame, *source0, *source1, nullptr);
        EXPECT_TRUE(imagesMatch(readImage(frame.texture), untouched, kHalfRelative));
    }
    // The copy (2) through the same calls does draw, so the calls above reached the GPU.
    auto copied = makeBuffer(untouched);
    // Uses the same kind of target and the same empty constants, so the difference in outcome
    // comes from the shader's callback.
    set.pixelShader(2).draw(*copied, *source0, none, nullptr);
    EXPECT_TRUE(imagesMatch(readImage(*copied), kSource, kHalfRelative));
    // This frame needs no initial contents, since the copy covers all of its pixels.
    Media::RenderBuffer frame;
    frame.createTexture2D(untouched.width, untouched.height);
    set.pixelShader(2).drawToRender(frame, *source0, none, nullptr);
    EXPECT_TRUE(imagesMatch(readImage(frame.texture), kSource, kHalfRelative));
}

}  // namespace
