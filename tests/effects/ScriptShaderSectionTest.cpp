// Shader sections of a script on llvmpipe: found by name, compiled at first use (warnings are errors) and
// drawn into a 2×2 target; the failing section logs once and leaves the earlier ones; a refresh of the text
// compiles again.
#include <gtest/gtest.h>

#include <chrono>

#include "effects/ScriptEffectKinds.h"
#include "media/ComputeShader.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DFixture.h"
#include "media/PixelShader.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

std::shared_ptr<Effect::ScriptEffect::CommonResource> resourceOf(const std::string& text) {
    auto resource = std::make_shared<Effect::ScriptEffect::CommonResource>();
    resource->name = L"Glow";
    resource->folder = L"/scripts";
    resource->text = text;
    return resource;
}

TEST(ScriptShaderSectionTest, SectionsCompileAtFirstUseAndDraw) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    ::Test::LogCapture log;
    auto resource = resourceOf(
        "--[[pixelshader@half:\nfloat4 half(float4 p : SV_Position) : SV_Target { return 0.5; }\n]]\n"
        "--[[pixelshader@half:\nfloat4 half(float4 p : SV_Position) : SV_Target { return 1.0; }\n]]\n"
        " --[[pixelshader@indented:\nfloat4 indented(float4 p : SV_Position) : SV_Target { return 1; }\n]]\n"
        "--[[pixelshader:\nfloat4 pixelshader(float4 p : SV_Position) : SV_Target { return 0.25; }]]\n"
        "--[[pixelshader@warn:\nfloat4 warn(float4 p : SV_Position) : SV_Target { [loop] if (p.x > 1) p = 0; return p; "
        "}\n]]\n"
        "--[[pixelshader@after:\nfloat4 after(float4 p : SV_Position) : SV_Target { return 1; }\n]]\n");
    Media::PixelShader* half = resource->getPixelShader("half");
    ASSERT_NE(half, nullptr);
    EXPECT_NE(resource->getPixelShader("pixelshader"), nullptr);
    EXPECT_EQ(resource->getPixelShader("indented"), nullptr);
    EXPECT_EQ(resource->getComputeShader("half"), nullptr);
    EXPECT_EQ(resource->getPixelShader("warn"), nullptr);   // the warning fails it
    EXPECT_EQ(resource->getPixelShader("after"), nullptr);  // sections after a failure are not compiled
    ASSERT_EQ(log.count("WARN"), 1u);
    const std::string warning = log.ofType("WARN")[0].message;
    EXPECT_NE(warning.find("script shader load faild [Glow]"), std::string::npos) << warning;
    EXPECT_NE(warning.find("/scripts/Glow.warn"), std::string::npos)
        << "the source is named beside the script: " << warning;

    auto target = MediaTest::makeBuffer(MediaTest::filled(2, 2, 0, 0, 0, 0));
    Media::ConstantBufferCommon none;
    half->drawGenerate(*target, none, nullptr);
    EXPECT_EQ(MediaTest::readImage(*target).at(1, 1)[0], 0.5f);  // the first of two equal names

    // A refresh drops the compiled sections; the next use compiles the new text.
    auto prototype = std::make_shared<Effect::ScriptFilter>();
    prototype->resource = resource;
    prototype->setScriptText(
        "--[[pixelshader@half:\nfloat4 half(float4 p : SV_Position) : SV_Target { return 0.75; }\n]]\n");
    Media::PixelShader* again = resource->getPixelShader("half");
    ASSERT_NE(again, nullptr);
    again->drawGenerate(*target, none, nullptr);
    EXPECT_EQ(MediaTest::readImage(*target).at(1, 1)[0], 0.75f);
}

// A section without its own name needs a function named after its kind: another name fails with the
// compiler's message; a section left open is ignored without a message.
TEST(ScriptShaderSectionTest, AnEntryOfAnotherNameFailsAndAnOpenSectionIsIgnored) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    struct Case {
        const char* text;
        const char* inWarning;  // null: nothing logged
    };
    const Case cases[] = {
        {"--[[pixelshader:\nfloat4 other(float4 p : SV_Position) : SV_Target { return 1; }\n]]\n",
         "entry point 'pixelshader' not found"},
        {"--[[pixelshader:\nfloat4 pixelshader(float4 p : SV_Position) : SV_Target { return 1; }\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ::Test::LogCapture log;
        auto resource = resourceOf(c.text);
        EXPECT_EQ(resource->getPixelShader("pixelshader"), nullptr);
        if (!c.inWarning) {
            EXPECT_EQ(log.count("WARN"), 0u);
            continue;
        }
        ASSERT_EQ(log.count("WARN"), 1u);
        const std::string warning = log.ofType("WARN")[0].message;
        EXPECT_EQ(warning.rfind("script shader load faild [Glow]\n", 0), 0u) << warning;
        EXPECT_NE(warning.find(c.inWarning), std::string::npos) << warning;
        EXPECT_EQ(log.ofType("WARN")[0].place, "Effect::ScriptEffect::CommonResource::createShaderList");
    }
}

// A section whose name is empty after the '@' (or only spaces) names no function to start at: it does not
// compile, even where the source defines "main", and the walk ends there.
TEST(ScriptShaderSectionTest, ASectionWithAnEmptyNameFails) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    for (const char* header : {"--[[pixelshader@:", "--[[pixelshader@  :", "--[[computeshader@ "}) {
        SCOPED_TRACE(header);
        const bool pixel = std::string(header).find("pixel") != std::string::npos;
        const std::string body = pixel ? "\nfloat4 main(float4 p : SV_Position) : SV_Target { return 1; }\n]]\n"
                                       : "\n[numthreads(1, 1, 1)] void main(uint3 id : SV_DispatchThreadID) { }\n]]\n";
        ::Test::LogCapture log;
        auto resource =
            resourceOf(header + body +
                       "--[[pixelshader@after:\nfloat4 after(float4 p : SV_Position) : SV_Target { return 1; }\n]]\n");
        EXPECT_EQ(resource->getPixelShader(""), nullptr);
        EXPECT_EQ(resource->getComputeShader(""), nullptr);
        EXPECT_EQ(resource->getPixelShader("after"), nullptr);
        ASSERT_EQ(log.count("WARN"), 1u);
        const std::string warning = log.ofType("WARN")[0].message;
        EXPECT_EQ(warning.rfind("script shader load faild [Glow]\nD3DCompile() failed", 0), 0u) << warning;
        EXPECT_NE(warning.find("/scripts/Glow.: error: entry point '' not found"), std::string::npos) << warning;
    }
}

// A section whose header includes itself fails like any section that does not compile: the warning names
// the reason, the run goes on, and the section before it still works.
TEST(ScriptShaderSectionTest, ASectionWhoseIncludeNeverEndsFailsAndLeavesTheEarlierOnes) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    ::Test::TempDir dir;
    dir.write("self.hlsli", "#include \"self.hlsli\"\n");
    dir.write("value.hlsli", "float value() { return 0.5; }\n");
    auto resource = resourceOf(
        "--[[pixelshader@first:\n#include \"value.hlsli\"\n"
        "float4 first(float4 p : SV_Position) : SV_Target { return value(); }\n]]\n"
        "--[[pixelshader@endless:\n#include \"self.hlsli\"\n"
        "float4 endless(float4 p : SV_Position) : SV_Target { return 1; }\n]]\n");
    resource->folder = dir.path().wstring();
    ::Test::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(resource->getPixelShader("endless"), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "the compile ends";
    ASSERT_EQ(log.count("WARN"), 1u);
    const std::string warning = log.ofType("WARN")[0].message;
    EXPECT_NE(warning.find("script shader load faild [Glow]"), std::string::npos) << warning.substr(0, 2000);
    EXPECT_NE(warning.find("#include nested too deeply"), std::string::npos) << warning.substr(0, 2000);

    Media::PixelShader* first = resource->getPixelShader("first");
    ASSERT_NE(first, nullptr);
    auto target = MediaTest::makeBuffer(MediaTest::filled(2, 2, 0, 0, 0, 0));
    Media::ConstantBufferCommon none;
    first->drawGenerate(*target, none, nullptr);
    EXPECT_EQ(MediaTest::readImage(*target).at(1, 1)[0], 0.5f);
}

// Section names as they are written: spaces around them, no ':' (and a comment in Japanese), the source on the header
// line, line ends of either kind; a compute and a pixel section of one name keep the first; what follows a "]]" on its
// line is no section.
TEST(ScriptShaderSectionTest, SectionNamesAndBoundaries) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    ::Test::LogCapture log;
    auto resource = resourceOf(
        "--[[pixelshader@ spaced :\r\nfloat4 spaced(float4 p : SV_Position) : SV_Target { return 1; }\r\n]]\r\n"
        "--[[pixelshader@bare\n// 明るさ\nfloat4 bare(float4 p : SV_Position) : SV_Target { return 1; }\n]]\n"
        "--[[pixelshader@sameline:float4 sameline(float4 p : SV_Position) : SV_Target { return 1; }]] "
        "--[[pixelshader@hidden:\nfloat4 hidden(float4 p : SV_Position) : SV_Target { return 1; }\n]]\n"
        "--[[computeshader@both:\n[numthreads(1, 1, 1)] void both(uint3 id : SV_DispatchThreadID) { }\n]]\n"
        "--[[pixelshader@both:\nfloat4 both(float4 p : SV_Position) : SV_Target { return 1; }\n]]\n"
        "--[[computeshader:\n[numthreads(1, 1, 1)] void computeshader(uint3 id : SV_DispatchThreadID) { }\n]]\n");
    EXPECT_NE(resource->getPixelShader("spaced"), nullptr);
    EXPECT_NE(resource->getPixelShader("bare"), nullptr);
    EXPECT_NE(resource->getPixelShader("sameline"), nullptr);
    EXPECT_EQ(resource->getPixelShader("hidden"), nullptr);
    EXPECT_NE(resource->getComputeShader("both"), nullptr);
    EXPECT_EQ(resource->getPixelShader("both"), nullptr);
    EXPECT_NE(resource->getComputeShader("computeshader"), nullptr);
    EXPECT_EQ(log.count("WARN"), 0u) << log.ofType("WARN")[0].message;
}

// A section with no source ends the walk without a message: the sections before it work, the ones after it
// are never compiled. So does a section header that ends the text.
TEST(ScriptShaderSectionTest, AnEmptySectionOrAHeaderAtTheEndStopsTheWalk) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    const std::string before =
        "--[[pixelshader@before:\nfloat4 before(float4 p : SV_Position) : SV_Target { return 1; }\n]]\n";
    const std::string later =
        "--[[pixelshader@later:\nfloat4 later(float4 p : SV_Position) : SV_Target { return 1; }\n]]\n";
    const std::string texts[] = {
        before + "--[[pixelshader@empty:]]\n" + later,
        before + "--[[computeshader@last:",
        before + "--[[pixelshader",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ::Test::LogCapture log;
        auto resource = resourceOf(text);
        EXPECT_NE(resource->getPixelShader("before"), nullptr);
        EXPECT_EQ(resource->getPixelShader("later"), nullptr);
        EXPECT_EQ(log.count("WARN"), 0u);
    }
}
}  // namespace
