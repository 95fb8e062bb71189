// Signed integer division and remainder in translated programs: written over unsigned magnitudes, so that
// no driver is left to choose what a negative operand gives; the modules stay valid and their GLSL
// compiles. What the results are on the device is in DrawTest.

#include <gtest/gtest.h>

#include <regex>

#include "platform/gpu/GpuTestUtil.h"
#include "platform/gpu/OrderedTranslation.h"
#include "platform/gpu/SignedDivision.h"

namespace {

using OrderedTest::glslProblem;
using OrderedTest::spirvProblem;
using OrderedTest::translate;

// How many instructions of an opcode a module holds.
std::size_t instructions(const std::vector<std::uint32_t>& words, std::uint32_t opcode) {
    std::size_t n = 0;
    for (std::size_t at = 5; at < words.size() && (words[at] >> 16) != 0; at += words[at] >> 16) {
        if ((words[at] & 0xffffu) == opcode) ++n;
    }
    return n;
}

// A / or % whose left operand is a plain value (a name or a member) rather than a conversion to unsigned:
// in a program of signed integers only, a division the driver is left to round.
bool dividesSignedValues(const std::string& glsl) {
    static const std::regex plainOperand(R"([A-Za-z0-9_\]]\s*[/%]\s)");
    return std::regex_search(glsl, plainOperand);
}

constexpr std::uint32_t kOpSDiv = 135, kOpSRem = 138, kOpUDiv = 134, kOpUMod = 137;

TEST(SignedDivision, ScalarAndVectorDivisionIsWrittenOverMagnitudes) {
    // Integers of every width up to four, with and without unsigned types declared in the module; unsigned
    // division beside the signed one stays as it is.
    struct Case {
        const char* source;
        bool unsignedToo;
    };
    const Case cases[] = {
        {R"(cbuffer C : register(b0) { int a; int b; };
           float4 main() : SV_Target { return float4(a / b, a % b, 0, 1); })",
         false},
        {R"(cbuffer C : register(b0) { int4 a; int4 b; };
           float4 main() : SV_Target { return float4(a / b) + float4(a.xyz % b.xyz, 0) + float4(a.xy % b.x, 0, 0); })",
         false},
        {R"(cbuffer C : register(b0) { int4 a; int4 b; uint2 u; };
           float4 main() : SV_Target { return float4(a.xy / b.xy, u / u.y) + float4(a.zw % b.zw, u % 3); })",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::vector<std::uint32_t> code = GpuTest::compile(c.source, "ps_5_0");
        ASSERT_FALSE(code.empty());
        Platform::Gpu::Detail::ShaderCode decoded;
        std::string error;
        ASSERT_EQ(Platform::Gpu::Detail::decodeShaderCode(code.data(), code.size() * 4, &decoded, &error),
                  Platform::Gpu::S_OK)
            << error;
        const std::vector<std::uint32_t> module(decoded.words, decoded.words + decoded.wordCount);
        EXPECT_GT(instructions(module, kOpSDiv) + instructions(module, kOpSRem), 0u);

        std::vector<std::uint32_t> rewritten;
        ASSERT_TRUE(Platform::Gpu::Detail::rewriteSignedDivision(module.data(), module.size(), &rewritten));
        EXPECT_EQ(spirvProblem(rewritten), "");
        EXPECT_EQ(instructions(rewritten, kOpSDiv) + instructions(rewritten, kOpSRem), 0u);
        EXPECT_EQ(instructions(rewritten, kOpUDiv) + instructions(rewritten, kOpUMod),
                  instructions(module, kOpUDiv) + instructions(module, kOpUMod) + instructions(module, kOpSDiv) +
                      instructions(module, kOpSRem));

        const OrderedTest::Translated translated = translate(code, false);
        ASSERT_EQ(translated.hr, Platform::Gpu::S_OK) << translated.error;
        EXPECT_EQ(glslProblem(translated.glsl), "");
        if (!c.unsignedToo) {
            EXPECT_FALSE(dividesSignedValues(translated.glsl)) << translated.glsl;
        }
    }
}

TEST(SignedDivision, ModulesWithoutSignedDivisionAreLeftAsTheyAre) {
    const char* const sources[] = {
        "float4 main(float4 p : SV_Position) : SV_Target { return p / 3 + fmod(p, 2); }",
        "cbuffer C : register(b0) { uint a; uint b; }; float4 main() : SV_Target { return float4(a / b, a % b, 0, 1); "
        "}",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        const std::vector<std::uint32_t> code = GpuTest::compile(source, "ps_5_0");
        Platform::Gpu::Detail::ShaderCode decoded;
        std::string error;
        ASSERT_EQ(Platform::Gpu::Detail::decodeShaderCode(code.data(), code.size() * 4, &decoded, &error),
                  Platform::Gpu::S_OK);
        std::vector<std::uint32_t> out = {1, 2, 3};
        EXPECT_FALSE(Platform::Gpu::Detail::rewriteSignedDivision(decoded.words, decoded.wordCount, &out));
        EXPECT_EQ(out, (std::vector<std::uint32_t>{1, 2, 3}));
    }
    const std::uint32_t notAModule[] = {0x07230203u, 0x10000, 0, 10, 0, 0xffff0000u};
    std::vector<std::uint32_t> out;
    EXPECT_FALSE(Platform::Gpu::Detail::rewriteSignedDivision(notAModule, 6, &out));
    EXPECT_FALSE(Platform::Gpu::Detail::rewriteSignedDivision(nullptr, 0, &out));
}

}  // namespace
