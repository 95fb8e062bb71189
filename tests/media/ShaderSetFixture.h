#pragma once
// The built-in shader set on the test program's Direct3D service, and what the shader tests share: packing
// of constant blocks, images with half-float values, CPU references of sampling and of the blend modes, and
// the comparison of results.
//
// Tolerance, stated once for every built-in shader test: GpuTest::kHalfRelative, a channel may differ from
// the CPU reference by kHalfMaxError (2/1024) times max(1, |expected|), the root mean square by
// kHalfRmsError (1/1024) times the same scale. Inputs are rounded to half floats before the reference sees
// them.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "media/Direct3DFixture.h"
#include "media/pipeline/BuiltinShaderList.h"

namespace ShaderTest {

using GpuTest::Image;
using GpuTest::imagesMatch;
using GpuTest::kHalfAbsolute;
using GpuTest::kHalfRelative;
using Px = std::array<float, 4>;

inline Shader::BuiltinShaderList& shaders() {
    MediaTest::direct3D();
    static Shader::BuiltinShaderList* set = new Shader::BuiltinShaderList();
    return *set;
}

inline Media::Direct3DService& d3d() { return *MediaTest::direct3D().service; }

inline float half(float v) { return GpuTest::fromHalf(GpuTest::toHalf(v)); }

inline Image makeImage(std::uint32_t w, std::uint32_t h, const std::vector<Px>& pixels) {
    Image image(w, h);
    for (std::uint32_t i = 0; i < w * h; ++i) {
        const Px& p = pixels[i % pixels.size()];
        image.set(i % w, i / w, half(p[0]), half(p[1]), half(p[2]), half(p[3]));
    }
    return image;
}

inline Image filledImage(std::uint32_t w, std::uint32_t h, const Px& p) { return makeImage(w, h, {p}); }

inline Px pixel(const Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height)) return {0, 0, 0, 0};
    const float* p = image.at(std::uint32_t(x), std::uint32_t(y));
    return {p[0], p[1], p[2], p[3]};
}

inline Px pixelClamped(const Image& image, int x, int y) {
    return pixel(image, std::clamp(x, 0, int(image.width) - 1), std::clamp(y, 0, int(image.height) - 1));
}

inline Px add(Px a, const Px& b) {
    for (int i = 0; i < 4; ++i) a[i] += b[i];
    return a;
}
inline Px scale(Px a, float k) {
    for (float& v : a) v *= k;
    return a;
}
inline Px lerp(const Px& a, const Px& b, float t) { return add(a, scale(add(b, scale(a, -1)), t)); }

// A linear sample at texture coordinate (u, v) of the texels `at` gives for integer positions.
template <typename At>
Px sampleLinear(const Image& image, float u, float v, At at) {
    const float x = u * float(image.width) - 0.5f, y = v * float(image.height) - 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const int x0 = int(fx), y0 = int(fy);
    const Px top = lerp(at(image, x0, y0), at(image, x0 + 1, y0), x - fx);
    const Px bottom = lerp(at(image, x0, y0 + 1), at(image, x0 + 1, y0 + 1), x - fx);
    return lerp(top, bottom, y - fy);
}

// A linear sample with clamped addressing (sampler 1) at texture coordinate (u, v).
inline Px sampleClamp(const Image& image, float u, float v) { return sampleLinear(image, u, v, pixelClamped); }

// A linear sample with a transparent border (sampler 0) at texture coordinate (u, v).
inline Px sampleBorder(const Image& image, float u, float v) { return sampleLinear(image, u, v, pixel); }

inline float luminance(const Px& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

// The blend modes of the object drawing as the CPU computes them: s over d with opacity alpha; nullopt when
// nothing is written (the source has no alpha).
inline std::optional<Px> blendReference(int mode, const Px& s, const Px& d, float alpha) {
    if (s[3] < 0.001f) return std::nullopt;
    Px r = s;
    auto perChannel = [&](auto f) {
        for (int i = 0; i < 3; ++i) r[i] = f(s[i], d[i]);
    };
    const float sa = s[3];
    auto ycc = [](float r_, float g, float b) {
        return std::array<float, 3>{0.299f * r_ + 0.587f * g + 0.114f * b, -0.169f * r_ - 0.331f * g + 0.5f * b,
                                    0.5f * r_ - 0.419f * g - 0.081f * b};
    };
    auto rgb = [&](float y, float cb, float cr) {
        r[0] = y + 1.402f * cr, r[1] = y - 0.344f * cb - 0.714f * cr, r[2] = y + 1.772f * cb;
    };
    switch (mode) {
        case 1:
            perChannel([&](float sc, float dc) { return dc * sa + sc; });
            break;
        case 2:
            perChannel([&](float sc, float dc) { return dc * sa - sc; });
            break;
        case 3:
            perChannel([&](float sc, float dc) { return dc * sc; });
            break;
        case 4:
            perChannel([&](float sc, float dc) { return dc * (sa - sc) + sc; });
            break;
        case 5:
            perChannel([&](float sc, float dc) { return dc < 0.5f ? 2 * dc * sc : 2 * (dc * (sa - sc) + sc) - sa; });
            break;
        case 6:
            perChannel([&](float sc, float dc) { return std::max(sc, sa * dc); });
            break;
        case 7:
            perChannel([&](float sc, float dc) { return std::min(sc, sa * dc); });
            break;
        case 8: {
            const auto e = ycc(sa * d[0], sa * d[1], sa * d[2]);
            rgb(luminance(s), e[1], e[2]);
            break;
        }
        case 9: {
            const auto c = ycc(s[0], s[1], s[2]);
            rgb(0.299f * sa * d[0] + 0.587f * sa * d[1] + 0.114f * sa * d[2], c[1], c[2]);
            break;
        }
        case 10:
            perChannel([&](float sc, float dc) { return std::min(sa, std::max(dc * sa + sc - sa, 0.0f)); });
            break;
        case 11:
            perChannel([&](float sc, float dc) { return std::min(sa, std::max(dc * sa + 2 * sc - sa, 0.0f)); });
            break;
        case 12:
            perChannel([&](float sc, float dc) { return std::fabs(dc * sa - sc); });
            break;
        case 20:
        case 21:
        case 22: {
            const Px v = mode == 21 ? add(scale(s, alpha), scale(d, 1 - sa * alpha)) : add(scale(s, alpha), d);
            const float k = mode == 22 ? std::max(d[3], sa * alpha) : std::min(sa * alpha + d[3], 1.0f);
            // A transparent sum gives transparent black, not a division by zero.
            return v[3] > 0 ? scale(v, k / v[3]) : Px{0, 0, 0, 0};
        }
        case 23: {
            const float k = std::max(d[3] - sa * alpha, 0.0f);
            return d[3] > 0 ? scale(d, k / d[3]) : d;
        }
        default:
            break;
    }
    return scale(r, alpha);
}

// A constant block: values appended in order, 4 bytes each, padded to whole 16-byte registers.
class Constants {
public:
    Constants& f(float v) { return put(&v); }
    Constants& i(std::int32_t v) { return put(&v); }
    Constants& f4(float a, float b, float c, float d) { return f(a).f(b).f(c).f(d); }
    Constants& pad(int words) {
        for (int k = 0; k < words; ++k) i(0);
        return *this;
    }
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> b = bytes_;
        b.resize((b.size() + 15) / 16 * 16, 0);
        if (b.empty()) b.resize(16, 0);
        return b;
    }
    bool empty() const { return bytes_.empty(); }

private:
    Constants& put(const void* v) {
        const auto* p = static_cast<const std::uint8_t*>(v);
        bytes_.insert(bytes_.end(), p, p + 4);
        return *this;
    }
    std::vector<std::uint8_t> bytes_;
};

// A buffer of another format read back as floats (R32_FLOAT or R32G32_FLOAT into the first channels).
inline Image readFloats(Media::ResourceBuffer& buffer) {
    const Platform::Gpu::Texture2DDesc& desc = buffer.texture->desc();
    Media::CpuAccessBuffer staging(desc.width, desc.height, static_cast<std::uint32_t>(desc.format));
    d3d().context->copyResource(staging.texture, buffer.texture);
    Media::CpuAccessBuffer::Read read(staging);
    const int channels = desc.format == Platform::Gpu::Format::R32G32_Float ? 2 : 1;
    Image image(desc.width, desc.height);
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        const auto* row = reinterpret_cast<const float*>(read.data() + std::size_t(y) * read.rowPitch());
        for (std::uint32_t x = 0; x < desc.width; ++x)
            for (int c = 0; c < channels; ++c) image.at(x, y)[c] = row[x * channels + c];
    }
    return image;
}

// A single-channel float buffer (R32_FLOAT, or R32G32_FLOAT with two) made from the first channels of an
// image.
inline std::unique_ptr<Media::ResourceBuffer> makeFloatBuffer(const Image& image, int channels = 1) {
    auto buffer = std::make_unique<Media::ResourceBuffer>(0, 0, channels == 2 ? 16u : 41u);
    buffer->width = image.width;
    buffer->height = image.height;
    std::vector<float> values;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < channels; ++c) values.push_back(image.at(x, y)[c]);
    buffer->createTexture2D(values.data(), image.width * 4 * channels);
    return buffer;
}

}  // namespace ShaderTest
