// Rasterizer-ordered image access: which contexts order fragments, and how a pixel shader with ordered
// images is translated on a device that orders them and on one that does not.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu/GpuTestUtil.h"
#include "platform/gpu/OrderedTranslation.h"

namespace {

using namespace OrderedTest;

TEST(OrderedAccess, ContextsWithInterlockOrOrderingOrderFragments) {
    struct Case {
        std::vector<std::string> extensions;
        bool ordered;
    };
    const Case cases[] = {
        {{}, false},
        {{"GL_ARB_clip_control", "GL_ARB_shader_image_load_store"}, false},
        {{"GL_ARB_clip_control", "GL_ARB_fragment_shader_interlock"}, true},
        {{"GL_INTEL_fragment_shader_ordering"}, true},
        // Only the two that the translated code can use count; near names do not.
        {{"GL_NV_fragment_shader_interlock", "GL_ARB_fragment_shader_interlock_2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.extensions));
        EXPECT_EQ(Platform::Gpu::Detail::orderedViewsAvailable(c.extensions), c.ordered);
    }
}

// The device reports what its context has; this machine's software renderer has neither extension.
TEST(OrderedAccess, TheDeviceReportsOrderedViewsAsItsContextHasThem) {
    const auto device = GpuTest::device();
    ASSERT_TRUE(device);
    const bool reported = device->featureOptions2().rovsSupported;
    if (device->adapterDesc().softwareRasterizer) {
        EXPECT_FALSE(reported);
    }
    std::printf("rasterizer-ordered views: %d (%s)\n", reported ? 1 : 0, device->driverVersion().c_str());
}

// A read-modify-write of two ordered images with the discard after it, as the 3-D shaders do it.
constexpr const char* kOrderedSource = R"(
ORDERED<float> depth : register(u1);
ORDERED<float4> layer : register(u2);
RWTexture2D<float4> plain : register(u3);
float4 main(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float d = depth[p];
    bool drop = position.z <= d;
    if (!drop) {
        depth[p] = position.z;
        layer[p] = layer[p] * 0.5 + float4(position.z, 0, 0, 0.5);
    }
    plain[p] = float4(d, 0, 0, 1);
    if (drop) discard;
    return float4(d, 0, 0, 1);
}
)";

std::string withImages(const char* type) {
    std::string s = kOrderedSource;
    for (std::size_t at = s.find("ORDERED"); at != std::string::npos; at = s.find("ORDERED")) s.replace(at, 7, type);
    return s;
}

TEST(OrderedAccess, OrderedImagesGetACriticalSectionOnlyOnTheOrderedPath) {
    const std::vector<std::uint32_t> ordered = GpuTest::compile(withImages("RasterizerOrderedTexture2D"), "ps_5_0");
    const std::vector<std::uint32_t> plain = GpuTest::compile(withImages("RWTexture2D"), "ps_5_0");
    ASSERT_FALSE(ordered.empty());
    ASSERT_FALSE(plain.empty());

    // The ordered module is valid SPIR-V; a module without ordered images has nothing to order.
    const std::vector<std::uint32_t> module = orderedModule(ordered.data(), ordered.size() * 4);
    ASSERT_FALSE(module.empty());
    EXPECT_EQ(spirvProblem(module), "");
    EXPECT_TRUE(orderedModule(plain.data(), plain.size() * 4).empty());

    const Translated orderedOn = translate(ordered, true), orderedOff = translate(ordered, false);
    const Translated plainOn = translate(plain, true), plainOff = translate(plain, false);
    for (const Translated* t : {&orderedOn, &orderedOff, &plainOn, &plainOff})
        ASSERT_EQ(t->hr, Platform::Gpu::S_OK) << t->error;

    EXPECT_TRUE(orderedOn.iface.orderedImages);
    EXPECT_TRUE(orderedOff.iface.orderedImages);
    EXPECT_FALSE(plainOn.iface.orderedImages);
    ASSERT_EQ(orderedOn.iface.images.size(), 3u);
    for (const auto& image : orderedOn.iface.images) EXPECT_EQ(image.ordered, image.slot != 3) << image.slot;

    EXPECT_TRUE(orderedShape(orderedOn, 2));
    EXPECT_EQ(glslProblem(orderedOn.glsl), "");
    // Unordered, an ordered image is translated exactly as a plain read-write one; a program without
    // ordered images is the same on both paths.
    EXPECT_TRUE(unorderedShape(orderedOff));
    EXPECT_EQ(orderedOff.glsl, plainOff.glsl);
    EXPECT_EQ(plainOn.glsl, plainOff.glsl);
    EXPECT_EQ(glslProblem(orderedOff.glsl), "");

    // The device makes the program's unordered form at creation, so it is made on every machine.
    const auto device = GpuTest::device();
    ASSERT_TRUE(device);
    std::shared_ptr<Platform::Gpu::PixelShader> shader;
    EXPECT_EQ(device->createPixelShader(ordered.data(), ordered.size() * 4, &shader), Platform::Gpu::S_OK);
}

// Where the accesses sit in the entry point's control flow decides where the section ends: after a loop
// or a branch that accesses an image, and right after the last access of straight code.
TEST(OrderedAccess, TheSectionEndsAfterTheLastAccessAtTheEntryPointsOwnLevel) {
    struct Case {
        const char* name;
        const char* body;
    };
    const Case cases[] = {
        {"straight code", "float d = img[p]; img[p] = d + 1; if (d > 4) discard; return d;"},
        {"a branch", "float d = 0; if (p.x > 2) { d = img[p]; img[p] = d + 1; } if (d > 4) discard; return d;"},
        {"a loop",
         "float d = 0; [loop] for (int i = 0; i < n; ++i) { d += img[p + int2(i, 0)]; img[p] = d; }"
         " if (d > 4) discard; return d;"},
        {"a function with an early return", "float d = bump(p); if (d > 4) discard; return d;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source =
            "RasterizerOrderedTexture2D<float> img : register(u1);\n"
            "cbuffer C : register(b0) { int n; };\n"
            "float bump(int2 p) { float d = img[p]; if (d > 2) return d; img[p] = d + 1; return d + 1; }\n"
            "float main(float4 position : SV_Position) : SV_Target0 { int2 p = int2(position.xy); " +
            std::string(c.body) + " }\n";
        const std::vector<std::uint32_t> code = GpuTest::compile(source, "ps_5_0");
        ASSERT_FALSE(code.empty());
        const std::vector<std::uint32_t> module = orderedModule(code.data(), code.size() * 4);
        ASSERT_FALSE(module.empty());
        EXPECT_EQ(spirvProblem(module), "");
        const Translated t = translate(code, true);
        ASSERT_EQ(t.hr, Platform::Gpu::S_OK) << t.error;
        EXPECT_TRUE(orderedShape(t, 1));
        EXPECT_EQ(glslProblem(t.glsl), "");
    }
}

// Hand-made modules for what the compiler never gives: a branch whose arms both leave the function (its
// merge block is unreachable, so no place after it runs), and modules with nothing to order.
TEST(OrderedAccess, ModulesWithoutAPlaceAfterTheAccessesEndBeforeEveryReturn) {
    const std::string head = R"(
OpCapability Shader
OpMemoryModel Logical GLSL450
OpEntryPoint MODEL %main "main" %coord %out
OpExecutionMode %main OriginUpperLeft
OpDecorate %img DescriptorSet 0
OpDecorate %img Binding 385
DECORATION
OpDecorate %coord BuiltIn FragCoord
OpDecorate %out Location 0
%void = OpTypeVoid
%fn = OpTypeFunction %void
%float = OpTypeFloat 32
%v4 = OpTypeVector %float 4
%int = OpTypeInt 32 1
%v2i = OpTypeVector %int 2
%v2f = OpTypeVector %float 2
%bool = OpTypeBool
%imgT = OpTypeImage %float 2D 0 0 0 2 R32f
%pimg = OpTypePointer UniformConstant %imgT
%img = OpVariable %pimg UniformConstant
%pin = OpTypePointer Input %v4
%coord = OpVariable %pin Input
%pout = OpTypePointer Output %v4
%out = OpVariable %pout Output
%f0 = OpConstant %float 0
%main = OpFunction %void None %fn
%entry = OpLabel
%c = OpLoad %v4 %coord
%xy = OpVectorShuffle %v2f %c %c 0 1
%p = OpConvertFToS %v2i %xy
%z = OpCompositeExtract %float %c 2
%cond = OpFOrdGreaterThan %bool %z %f0
OpSelectionMerge %merge None
OpBranchConditional %cond %then %else
%then = OpLabel
%i = OpLoad %imgT %img
%v = READ
OpStore %out %v
OpReturn
%else = OpLabel
OpStore %out %c
OpReturn
%merge = OpLabel
OpUnreachable
OpFunctionEnd
)";
    struct Case {
        const char* name;
        const char* model;
        const char* decoration;
        const char* read;
        bool ordered;
    };
    const Case cases[] = {
        {"ordered", "Fragment", "OpDecorate %img Coherent", "OpImageRead %v4 %i %p", true},
        {"no ordered image", "Fragment", "OpDecorate %img NonWritable", "OpImageRead %v4 %i %p", false},
        {"no image access", "Fragment", "OpDecorate %img Coherent", "OpCopyObject %v4 %c", false},
        {"a vertex entry point", "Vertex", "OpDecorate %img Coherent", "OpImageRead %v4 %i %p", false},
    };
    spvtools::SpirvTools tools(SPV_ENV_UNIVERSAL_1_0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = head;
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"MODEL", c.model}, {"DECORATION", c.decoration}, {"READ", c.read}}) {
            text.replace(text.find(from), from.size(), to);
        }
        std::vector<std::uint32_t> words;
        ASSERT_TRUE(tools.Assemble(text, &words));
        std::vector<std::uint32_t> out;
        EXPECT_EQ(Platform::Gpu::Detail::orderImageAccess(words.data(), words.size(), &out), c.ordered);
        if (!c.ordered) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        EXPECT_EQ(spirvProblem(out), "");
        std::string listing;
        ASSERT_TRUE(tools.Disassemble(out, &listing, SPV_BINARY_TO_TEXT_OPTION_NO_HEADER));
        EXPECT_EQ(count(listing, "OpBeginInvocationInterlockEXT"), 1u) << listing;
        EXPECT_EQ(count(listing, "OpEndInvocationInterlockEXT\nOpReturn\n"), 2u) << listing;
        EXPECT_EQ(count(listing, " PixelInterlockOrderedEXT\n"), 1u) << listing;
        // Ordering an ordered module again changes nothing.
        std::vector<std::uint32_t> again;
        EXPECT_FALSE(Platform::Gpu::Detail::orderImageAccess(out.data(), out.size(), &again));
    }
}

}  // namespace
