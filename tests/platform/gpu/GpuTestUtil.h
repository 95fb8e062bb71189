#pragma once
// Helpers of the GPU tests: one device per test program (made on first use on llvmpipe or whatever the
// machine has), HLSL compilation, half floats, and the one image comparison (imagesMatch), which names the
// worst pixel and prints small images whole.
//
// Tolerance for half-float results, stated once for every GPU test: the largest difference may be
// kHalfMaxError and the root mean square kHalfRmsError. A half float holds 11 significant bits, so a
// value near 1 is exact to 2^-11; filtering and blending in the driver round once or twice more.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gpu/Device.h"
#include "platform/gpu/DeviceContext.h"
#include "platform/gpu/Messages.h"
#include "platform/gpu/ShaderCompiler.h"

// The address sanitizer of this toolchain misreads the dynamic thread-local storage of libraries loaded
// after a thread started (the GL driver loads LLVM that way); its leak checker then crashes at exit while
// walking it. GPU test programs therefore do not track __tls_get_addr (LSan still scans static TLS, stacks
// and the heap). Weak, so that a program-wide choice elsewhere wins.
extern "C" __attribute__((weak, used)) const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace GpuTest {

inline constexpr float kHalfMaxError = 2.0f / 1024.0f;
inline constexpr float kHalfRmsError = 1.0f / 1024.0f;
// 8-bit results: one step of 1/255 plus rounding.
inline constexpr float kByteMaxError = 1.5f / 255.0f;

inline std::shared_ptr<Platform::Gpu::Device> device() {
    static std::shared_ptr<Platform::Gpu::Device> d = [] {
        // What the layer reports (a refused shader variant ...) shows in the test output.
        Platform::Gpu::setMessageHandler(
            [](const std::string& message) { std::fprintf(stderr, "GPU: %s\n", message.c_str()); });
        std::shared_ptr<Platform::Gpu::Device> made;
        std::string reason;
        const Platform::Gpu::HResult hr = Platform::Gpu::Device::create(&made, &reason);
        if (Platform::Gpu::failed(hr)) ADD_FAILURE() << "no GPU device: " << reason;
        return made;
    }();
    return d;
}

inline std::vector<std::uint32_t> compile(const std::string& hlsl, const char* profile, std::string* messages = nullptr,
                                          const char* name = "test.hlsl", const char* entry = "main") {
    Platform::Gpu::CompileRequest request;
    request.source = hlsl.data();
    request.length = hlsl.size();
    request.sourceName = name;
    request.entryPoint = entry;
    request.profile = profile;
    Platform::Gpu::CompileResult result;
    const Platform::Gpu::HResult hr = Platform::Gpu::compileShader(request, &result);
    if (messages) *messages = result.messages;
    if (Platform::Gpu::failed(hr)) {
        if (!messages) ADD_FAILURE() << "compilation failed: " << result.messages;
        return {};
    }
    return result.code;
}

inline std::uint16_t toHalf(float value) {
    std::uint32_t f;
    std::memcpy(&f, &value, 4);
    const std::uint32_t sign = (f >> 16) & 0x8000u;
    const int exponent = static_cast<int>((f >> 23) & 0xff) - 127 + 15;
    std::uint32_t mantissa = f & 0x7fffffu;
    if (((f >> 23) & 0xff) == 0xff) return static_cast<std::uint16_t>(sign | 0x7c00u | (mantissa ? 0x200u : 0));
    if (exponent >= 31) return static_cast<std::uint16_t>(sign | 0x7c00u);
    if (exponent <= 0) {
        if (exponent < -10) return static_cast<std::uint16_t>(sign);
        mantissa |= 0x800000u;
        const int shift = 14 - exponent;
        std::uint32_t half = mantissa >> shift;
        if ((mantissa >> (shift - 1)) & 1u) ++half;
        return static_cast<std::uint16_t>(sign | half);
    }
    std::uint32_t half = sign | (static_cast<std::uint32_t>(exponent) << 10) | (mantissa >> 13);
    if (mantissa & 0x1000u) ++half;  // round half up on the dropped bits
    return static_cast<std::uint16_t>(half);
}

inline float fromHalf(std::uint16_t h) {
    const std::uint32_t sign = (h & 0x8000u) << 16;
    const std::uint32_t exponent = (h >> 10) & 0x1f;
    const std::uint32_t mantissa = h & 0x3ffu;
    std::uint32_t f;
    if (exponent == 0) {
        if (mantissa == 0) {
            f = sign;
        } else {
            float v = std::ldexp(static_cast<float>(mantissa), -24);
            return sign ? -v : v;
        }
    } else if (exponent == 31) {
        f = sign | 0x7f800000u | (mantissa << 13);
    } else {
        f = sign | ((exponent + 112) << 23) | (mantissa << 13);
    }
    float out;
    std::memcpy(&out, &f, 4);
    return out;
}

// A small RGBA float image, row 0 at the top.
struct Image {
    std::uint32_t width = 0, height = 0;
    std::vector<float> pixels;  // 4 per pixel

    Image() = default;
    Image(std::uint32_t w, std::uint32_t h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0.0f) {}
    float* at(std::uint32_t x, std::uint32_t y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const float* at(std::uint32_t x, std::uint32_t y) const {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    void set(std::uint32_t x, std::uint32_t y, float r, float g, float b, float a) {
        float* p = at(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
    std::vector<std::uint16_t> toHalves() const {
        std::vector<std::uint16_t> out(pixels.size());
        for (std::size_t i = 0; i < pixels.size(); ++i) out[i] = toHalf(pixels[i]);
        return out;
    }
    static Image fromHalves(std::uint32_t w, std::uint32_t h, const std::uint8_t* rows, std::uint32_t pitch) {
        Image image(w, h);
        for (std::uint32_t y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const std::uint16_t*>(rows + static_cast<std::size_t>(y) * pitch);
            for (std::uint32_t i = 0; i < w * 4; ++i) image.pixels[y * w * 4 + i] = fromHalf(row[i]);
        }
        return image;
    }
};

// How far a result may lie from its reference: every channel within maxError and the root mean square
// within rmsError. Absolute compares the differences themselves; Relative divides each by
// max(1, |expected|), for results that grow past 1 (exponentials, unclamped filters).
struct Tolerance {
    enum class Mode { Absolute, Relative };
    Mode mode = Mode::Absolute;
    float maxError = 0;
    float rmsError = 0;

    static constexpr Tolerance absolute(float maxError, float rmsError) { return {Mode::Absolute, maxError, rmsError}; }
    static constexpr Tolerance relative(float maxError, float rmsError) { return {Mode::Relative, maxError, rmsError}; }
};

// The half-float tolerance stated above, in both modes.
inline constexpr Tolerance kHalfAbsolute = Tolerance::absolute(kHalfMaxError, kHalfRmsError);
inline constexpr Tolerance kHalfRelative = Tolerance::relative(kHalfMaxError, kHalfRmsError);

namespace ImageText {
inline void pixel(std::ostream& out, const float* p) {
    out << "(" << p[0] << ", " << p[1] << ", " << p[2] << ", " << p[3] << ")";
}
inline void image(std::ostream& out, const char* title, const Image& image) {
    out << "\n" << title << " " << image.width << "x" << image.height << ":";
    for (std::uint32_t y = 0; y < image.height; ++y) {
        out << "\n ";
        for (std::uint32_t x = 0; x < image.width; ++x) {
            out << " ";
            pixel(out, image.at(x, y));
        }
    }
}
}  // namespace ImageText

// The one image comparison of the GPU tests. On failure it names the worst pixel (x, y, expected and
// actual value) and, when both images are 8x8 or smaller, prints them whole.
inline ::testing::AssertionResult imagesMatch(const Image& actual, const Image& expected, const Tolerance& tolerance) {
    const bool small = actual.width <= 8 && actual.height <= 8 && expected.width <= 8 && expected.height <= 8;
    if (actual.width != expected.width || actual.height != expected.height) {
        std::ostringstream text;
        text << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
             << expected.height;
        if (small) {
            ImageText::image(text, "expected", expected);
            ImageText::image(text, "actual", actual);
        }
        return ::testing::AssertionFailure() << text.str();
    }
    double sum = 0;
    float worst = -1;
    std::uint32_t wx = 0, wy = 0;
    for (std::uint32_t y = 0; y < actual.height; ++y) {
        for (std::uint32_t x = 0; x < actual.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                const float a = actual.at(x, y)[c], e = expected.at(x, y)[c];
                float d = 0;
                if (std::isnan(a) || std::isnan(e)) {
                    d = std::isnan(a) && std::isnan(e) ? 0.0f : 1e30f;
                } else {
                    d = std::fabs(a - e);
                    if (tolerance.mode == Tolerance::Mode::Relative) d /= std::max(1.0f, std::fabs(e));
                }
                sum += static_cast<double>(d) * d;
                if (d > worst) {
                    worst = d;
                    wx = x;
                    wy = y;
                }
            }
        }
    }
    const double rms = std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, actual.pixels.size())));
    if (worst <= tolerance.maxError && rms <= tolerance.rmsError) return ::testing::AssertionSuccess();
    std::ostringstream text;
    text << "worst pixel x=" << wx << " y=" << wy << " expected ";
    ImageText::pixel(text, expected.at(wx, wy));
    text << " actual ";
    ImageText::pixel(text, actual.at(wx, wy));
    text << ", " << (tolerance.mode == Tolerance::Mode::Relative ? "relative " : "") << "difference " << worst
         << " (limit " << tolerance.maxError << "), rms " << rms << " (limit " << tolerance.rmsError << ")";
    if (small) {
        ImageText::image(text, "expected", expected);
        ImageText::image(text, "actual", actual);
    }
    return ::testing::AssertionFailure() << text.str();
}

}  // namespace GpuTest
