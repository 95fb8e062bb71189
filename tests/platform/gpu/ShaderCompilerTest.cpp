// The HLSL compiler and reflection of the GPU layer: profiles, errors, includes, the signature as declared,
// semantic names and registers, and the code the device refuses.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "platform/gpu/GpuPass.h"
#include "platform/gpu/ShaderReflection.h"
#include "support/TempDir.h"

namespace {

// Hands back the reflection by value and reports a failure with EXPECT, because the fatal ASSERT
// macros can't be used in a function that returns a value. After a failure the caller goes on with
// whatever `r` holds, so its own checks may fail as well. The code is a vector of 32-bit words
// while the length is wanted in bytes, hence the times four.
Platform::Gpu::ShaderReflection reflect(const std::vector<std::uint32_t>& code) {
    Platform::Gpu::ShaderReflection r;
    std::string error;
    EXPECT_EQ(Platform::Gpu::reflectShader(code.data(), code.size() * 4, &r, &error), Platform::Gpu::S_OK) << error;
    return r;
}

TEST(ShaderCompiler, ErrorsAndProfiles) {
    // `inMessage` decides what a row checks beyond the result: null means the compile must give
    // code, and text means it must give no code and have that text in its messages. `expected` has
    // to agree with it, so the rows with S_OK leave it null.
    struct Case {
        const char* source;
        const char* profile;
        Platform::Gpu::HResult expected;
        const char* inMessage;
    };
    // A profile that isn't taken (gs_5_0) is E_INVALIDARG, while faulty source under a good
    // profile is E_COMPILE. The row without a semicolon expects the source name with its line,
    // "test.hlsl:1". The row that defines only `other` expects "main" in the message, although the
    // request never sets an entry point.
    const Case cases[] = {
        {"float4 main() : SV_Target { return 0; }", "ps_5_0", Platform::Gpu::S_OK, nullptr},
        {"float4 main() : SV_Target { return 0; }", "ps_4_0", Platform::Gpu::S_OK, nullptr},
        {"float4 main() : SV_Target { return 0; }", "gs_5_0", Platform::Gpu::E_INVALIDARG, "gs_5_0"},
        {"float4 main() : SV_Target { return 0 }", "ps_5_0", Platform::Gpu::E_COMPILE, "test.hlsl:1"},
        {"float4 main() : SV_Target { return undefinedName; }", "ps_5_0", Platform::Gpu::E_COMPILE, "undefinedName"},
        {"float4 other() : SV_Target { return 0; }", "ps_5_0", Platform::Gpu::E_COMPILE, "main"},
        {"[numthreads(4, 2, 1)] void main() {}", "cs_5_0", Platform::Gpu::S_OK, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Platform::Gpu::CompileRequest request;
        request.source = c.source;
        // The length goes with the pointer and leaves out the terminating zero.
        request.length = std::strlen(c.source);
        request.sourceName = "test.hlsl";
        request.profile = c.profile;
        Platform::Gpu::CompileResult result;
        EXPECT_EQ(Platform::Gpu::compileShader(request, &result), c.expected) << result.messages;
        if (c.inMessage) {
            EXPECT_NE(result.messages.find(c.inMessage), std::string::npos) << result.messages;
            EXPECT_TRUE(result.code.empty());
        } else {
            EXPECT_FALSE(result.code.empty());
        }
    }
}

// Each source is compiled twice through one request, first with the default flags and then with
// the strict ones, so the flags are the sole difference between the two results. The first compile
// must succeed even where it warns; the strict checks then measure themselves against its code and
// messages.
TEST(ShaderCompiler, WarningsFailOnlyUnderTheStrictFlags) {
    struct Case {
        const char* source;
        const char* warning;  // null: compiles clean
    };
    // The last row is the counterpart of the second: a loop attribute on a real loop draws no
    // warning, so it passes the strict flags too. The requests set no profile, so the default one
    // has to accept these SV_Target programs.
    const Case cases[] = {
        {"[unknownattr] float4 main() : SV_Target { return 0; }", "unrecognized attribute"},
        {"float4 main(float4 p : SV_Position) : SV_Target { [loop] if (p.x > 1) p = 0; return p; }",
         "attribute does not apply to a selection"},
        {"#extension GL_none : enable\nfloat4 main() : SV_Target { return 0; }", "extension not supported"},
        {"float4 main(float4 p : SV_Position) : SV_Target { [unroll] for (int i = 0; i < 2; ++i) p *= 2; return p; }",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Platform::Gpu::CompileRequest request;
        request.source = c.source;
        request.length = std::strlen(c.source);
        request.sourceName = "test.hlsl";
        Platform::Gpu::CompileResult lenient;
        ASSERT_EQ(Platform::Gpu::compileShader(request, &lenient), Platform::Gpu::S_OK) << lenient.messages;
        EXPECT_FALSE(lenient.code.empty());

        request.flags = Platform::Gpu::kCompileStrictFlags;
        Platform::Gpu::CompileResult strict;
        if (!c.warning) {
            ASSERT_EQ(Platform::Gpu::compileShader(request, &strict), Platform::Gpu::S_OK) << strict.messages;
            // Compared word for word: for a source without warnings, strictness may only decide
            // whether the compile passes and must leave no trace in the module.
            EXPECT_EQ(strict.code, lenient.code) << "the flags do not change the code";
            continue;
        }
        EXPECT_NE(lenient.messages.find(c.warning), std::string::npos) << lenient.messages;
        EXPECT_EQ(Platform::Gpu::compileShader(request, &strict), Platform::Gpu::E_COMPILE);
        EXPECT_TRUE(strict.code.empty());
        // The strict messages must begin with the whole lenient text, so the warning that caused
        // the failure can still be read. The line saying that warnings count as errors carries the
        // source name but no line number, as it concerns the compile as a whole.
        EXPECT_TRUE(strict.messages.starts_with(lenient.messages)) << strict.messages;
        EXPECT_NE(strict.messages.find("test.hlsl: error: warnings are treated as errors"), std::string::npos)
            << strict.messages;
    }
}

// A pixel-shader request over source text that lives as long as the request, named by a file.
Platform::Gpu::CompileRequest pixelRequest(const std::string& source, const std::string& name) {
    Platform::Gpu::CompileRequest request;
    // The request gets a pointer into the caller's string, not a string of its own making, so the
    // tests keep `source` and `name` in locals that outlive it. A temporary passed here would be
    // gone before the compile starts.
    request.source = source.data();
    request.length = source.size();
    request.sourceName = name.c_str();
    request.profile = "ps_5_0";
    return request;
}

// Three files in two folders take both routes of the search: a quoted include beside the file that
// names it, and an angled one that only a listed folder can satisfy. The same request without its
// folder then has to fail.
TEST(ShaderCompiler, IncludesAreFoundBesideTheIncludingFileThenInTheFolders) {
    ::Test::TempDir dir;
    // Written empty because the compiled text is `source`, in memory. What matters is the path: it
    // is passed as the source name, and "sub/a.hlsli" is looked for from its folder.
    dir.write("src/main.hlsl", "");
    // There is no b.hlsli in src, so this include resolves only if the search starts at src/sub,
    // the folder of a.hlsli, and not at that of the main source.
    dir.write("src/sub/a.hlsli", "#include \"b.hlsli\"\nfloat a() { return b(); }\n");  // b beside a
    dir.write("src/sub/b.hlsli", "float b() { return 0.5; }\n");
    dir.write("shared/c.hlsli", "float c() { return 0.25; }\n");
    const std::string source =
        "#include \"sub/a.hlsli\"\n#include <c.hlsli>\n"
        "float4 main() : SV_Target { return a() + c(); }\n";
    const std::string name = dir.file("src/main.hlsl").string();
    Platform::Gpu::CompileRequest request = pixelRequest(source, name);
    request.includeFolders = {dir.file("shared").string()};
    Platform::Gpu::CompileResult result;
    ASSERT_EQ(Platform::Gpu::compileShader(request, &result), Platform::Gpu::S_OK) << result.messages;
    // Counts a.hlsli, b.hlsli and c.hlsli; the main source is not among the included files.
    EXPECT_EQ(result.includedFiles.size(), 3u);
    // With no folders left, c.hlsli can't be found, since it lies in neither src nor src/sub. The
    // quoted includes are unaffected, so the message has to name c.hlsli.
    request.includeFolders.clear();
    EXPECT_EQ(Platform::Gpu::compileShader(request, &result), Platform::Gpu::E_COMPILE);
    EXPECT_NE(result.messages.find("c.hlsli"), std::string::npos) << result.messages;
}

// "#pragma once" in an included file keeps a strict compile clean and gives the file's text once; a
// header without it is read at every include.
TEST(ShaderCompiler, PragmaOnceHeadersAreReadOnceAndPassTheStrictFlags) {
    ::Test::TempDir dir;
    dir.write("src/main.hlsl", "");
    dir.write("src/once.hlsli", "  #  pragma   once \r\nfloat once() { return 0.5; }\n");
    // A classic guard needs no help from the includer: the text is read a second time, but TWICE
    // is defined by then and the preprocessor drops the function.
    dir.write("src/twice.hlsli", "#ifndef TWICE\n#define TWICE\nfloat twice() { return 0.25; }\n#endif\n");
    const std::string source =
        "#include \"once.hlsli\"\n#include \"once.hlsli\"\n#include \"twice.hlsli\"\n#include \"twice.hlsli\"\n"
        "float4 main() : SV_Target { return once() + twice(); }\n";
    const std::string name = dir.file("src/main.hlsl").string();
    Platform::Gpu::CompileRequest request = pixelRequest(source, name);
    request.flags = Platform::Gpu::kCompileStrictFlags;
    Platform::Gpu::CompileResult result;
    ASSERT_EQ(Platform::Gpu::compileShader(request, &result), Platform::Gpu::S_OK) << result.messages;
    EXPECT_EQ(result.messages.find("WARNING"), std::string::npos) << result.messages;

    // Without the line the second include redefines the function: the includer really skipped it above.
    dir.write("src/once.hlsli", "float once() { return 0.5; }\n");
    // The request is the same as before and only the header on disk has changed, so the compiler
    // must read included files afresh on each call. A header kept from the first compile would let
    // this one pass.
    EXPECT_EQ(Platform::Gpu::compileShader(request, &result), Platform::Gpu::E_COMPILE);
    EXPECT_NE(result.messages.find("once"), std::string::npos) << result.messages;
}

// Headers that include themselves without "#pragma once", alone, in a ring or twice each, fail the compile
// with a message instead of reading without end; a deep chain of distinct headers still compiles.
TEST(ShaderCompiler, IncludesThatNeverEndFailTheCompile) {
    ::Test::TempDir dir;
    dir.write("src/main.hlsl", "");
    dir.write("src/self.hlsli", "#include \"self.hlsli\"\n");
    // Neither file of the ring names itself, so comparing a header with its direct includer would
    // not find the cycle: a opens b, b opens a, and so on.
    dir.write("src/ring/a.hlsli", "#include \"b.hlsli\"\n");
    dir.write("src/ring/b.hlsli", "#include \"a.hlsli\"\n");
    // Here the number of files explodes before the nesting gets deep: each copy opens two more, so
    // ten levels already ask for 2 + 4 + ... + 1024 = 2046 files. The expected message is
    // therefore the one about the number of files, not the depth.
    dir.write("src/twice.hlsli", "#include \"twice.hlsli\"\n#include \"twice.hlsli\"\n");
    // chain/0 includes chain/1 ... chain/19, which defines the function.
    for (int i = 0; i < 20; ++i)
        dir.write("src/chain/" + std::to_string(i) + ".hlsli",
                  i < 19 ? "#include \"" + std::to_string(i + 1) + ".hlsli\"\n" : "float chain() { return 0.5; }\n");
    const std::string name = dir.file("src/main.hlsl").string();
    struct Case {
        const char* include;
        const char* message;  // null: compiles
    };
    const Case cases[] = {
        {"self.hlsli", "#include nested too deeply"},
        {"ring/a.hlsli", "#include nested too deeply"},
        {"twice.hlsli", "too many #include files"},
        {"chain/0.hlsli", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include);
        // Only the chain defines `chain()`. The failing rows return 0 instead, so that an
        // undefined function can't be what fails them.
        const std::string source = std::string("#include \"") + c.include + "\"\n" +
                                   "float4 main() : SV_Target { return " + (c.message ? "0" : "chain()") + "; }\n";
        Platform::Gpu::CompileRequest request = pixelRequest(source, name);
        request.flags = Platform::Gpu::kCompileStrictFlags;
        Platform::Gpu::CompileResult result;
        const auto start = std::chrono::steady_clock::now();
        const Platform::Gpu::HResult hr = Platform::Gpu::compileShader(request, &result);
        // A loose bound on the wall clock, with room for a slow machine. It is meant for a compile
        // whose includes multiply until it takes minutes, even if it would end with the right
        // message.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "the compile ends";
        if (!c.message) {
            EXPECT_EQ(hr, Platform::Gpu::S_OK) << result.messages;
            // From chain/0 to chain/19, each nested in the one before, so the depth limit must lie
            // high enough for twenty levels of honest includes.
            EXPECT_EQ(result.includedFiles.size(), 20u);
            continue;
        }
        EXPECT_EQ(hr, Platform::Gpu::E_COMPILE);
        EXPECT_TRUE(result.code.empty());
        // Only the start of the messages is printed on a failure, as deep or numerous includes can
        // make them very long. The search itself covers the whole text.
        EXPECT_NE(result.messages.find(c.message), std::string::npos) << result.messages.substr(0, 2000);
    }
}

TEST(ShaderCompiler, TheSignatureIsKeptAsDeclared) {
    std::string messages;
    // The registers have gaps and differ from class to class (t3, s2, b1, u4), so slots that were
    // renumbered from zero or mixed up between classes would show. All four resources are used in
    // `main`; the unread declarations are inputs only.
    const auto code = GpuTest::compile(R"(
        struct In { float4 pos : SV_Position; float2 uv : TEXCOORD1; int2 index : BLENDINDICES; uint flags : Flags; };
        struct Out { float4 c0 : SV_Target0; float4 c1 : SV_Target1; };
        Texture2D t : register(t3);
        SamplerState s : register(s2);
        cbuffer C : register(b1) { float k; };
        RWTexture2D<float> u : register(u4);
        Out main(In i, bool front : SV_IsFrontFace) {
            Out o;
            o.c0 = t.Sample(s, i.uv) * k;  // pos, index, flags and front are never read
            o.c1 = u[int2(0, 0)];
            return o;
        })",
                                       "ps_5_0", &messages);
    ASSERT_FALSE(code.empty()) << messages;
    const Platform::Gpu::ShaderReflection r = reflect(code);
    EXPECT_EQ(r.stage, Platform::Gpu::ShaderStage::Pixel);
    // Four members of `In` and the separate parameter `front` make five. The check is fatal
    // because the loop below indexes five elements.
    ASSERT_EQ(r.inputs.size(), 5u) << "unused inputs stay in the signature";
    struct Expect {
        const char* name;
        std::uint32_t index;
        Platform::Gpu::ComponentType type;
        std::uint8_t mask;
        bool systemValue;
    };
    // In declaration order. TEXCOORD1 splits into the name TEXCOORD and index 1, and Flags comes
    // back in capitals, while the SV_ names keep their spelling. The mask has one bit per
    // component from x upwards, so a float2 is 0x3 and a float4 is 0xF. The bool `front` is
    // reported as an unsigned integer.
    const Expect expected[] = {{"SV_Position", 0, Platform::Gpu::ComponentType::Float32, 0xF, true},
                               {"TEXCOORD", 1, Platform::Gpu::ComponentType::Float32, 0x3, false},
                               {"BLENDINDICES", 0, Platform::Gpu::ComponentType::SInt32, 0x3, false},
                               {"FLAGS", 0, Platform::Gpu::ComponentType::UInt32, 0x1, false},
                               {"SV_IsFrontFace", 0, Platform::Gpu::ComponentType::UInt32, 0x1, true}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.inputs[i].semanticName, expected[i].name);
        EXPECT_EQ(r.inputs[i].semanticIndex, expected[i].index);
        EXPECT_EQ(r.inputs[i].componentType, expected[i].type);
        EXPECT_EQ(r.inputs[i].mask, expected[i].mask);
        EXPECT_EQ(r.inputs[i].systemValue, expected[i].systemValue);
        // Every input takes a register of its own, in order: the two-component `uv` and `index`
        // are not packed into one.
        EXPECT_EQ(r.inputs[i].registerIndex, i);
    }
    ASSERT_EQ(r.outputs.size(), 2u);
    EXPECT_EQ(r.outputs[1].semanticName, "SV_Target");
    EXPECT_EQ(r.outputs[1].semanticIndex, 1u);
    EXPECT_EQ(r.textureSlots, std::vector<std::uint32_t>{3});
    EXPECT_EQ(r.samplerSlots, std::vector<std::uint32_t>{2});
    EXPECT_EQ(r.constantBufferSlots, std::vector<std::uint32_t>{1});
    EXPECT_EQ(r.unorderedAccessSlots, std::vector<std::uint32_t>{4});

    const Platform::Gpu::ShaderReflection compute =
        reflect(GpuTest::compile("[numthreads(8, 4, 1)] void main(uint3 id : SV_DispatchThreadID) {}", "cs_5_0"));
    EXPECT_EQ(compute.stage, Platform::Gpu::ShaderStage::Compute);
    EXPECT_EQ(compute.threadGroupSize[0], 8u);
    EXPECT_EQ(compute.threadGroupSize[1], 4u);
    EXPECT_EQ(compute.threadGroupSize[2], 1u);
}

// Each refused input is wrong in one respect, so that a refusal points to its cause: good code of
// the wrong stage, words that are no shader, no code at all, and a vertex shader cut short. The
// layout part then checks elements against the inputs the shader declares.
TEST(ShaderCompiler, TheDeviceRefusesCodeOfAnotherStageOrNoCode) {
    auto device = GpuTest::device();
    ASSERT_TRUE(device);
    const auto vertex =
        GpuTest::compile("float4 main(float3 p : POSITION) : SV_Position { return float4(p, 1); }", "vs_5_0");
    std::shared_ptr<Platform::Gpu::PixelShader> pixel;
    EXPECT_EQ(device->createPixelShader(vertex.data(), vertex.size() * 4, &pixel), Platform::Gpu::E_INVALIDARG);
    const std::uint32_t garbage[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(device->createPixelShader(garbage, sizeof garbage, &pixel), Platform::Gpu::E_INVALIDARG);
    EXPECT_EQ(device->createPixelShader(nullptr, 0, &pixel), Platform::Gpu::E_INVALIDARG);
    std::vector<std::uint32_t> truncated = vertex;
    // Keeps the first half of the words, so the beginning is still that of a real vertex shader.
    // It goes to createVertexShader, where the stage is right and only the missing rest can be the
    // reason to refuse it.
    truncated.resize(truncated.size() / 2);
    std::shared_ptr<Platform::Gpu::VertexShader> shader;
    EXPECT_EQ(device->createVertexShader(truncated.data(), truncated.size() * 4, &shader), Platform::Gpu::E_INVALIDARG);

    // An input layout must feed every input of the vertex shader.
    const auto lit = GpuTest::compile(R"(
        float4 main(float3 p : POSITION, float3 n : NORMAL) : SV_Position { return float4(p + n, 1); })",
                                      "vs_5_0");
    const Platform::Gpu::InputElementDesc positionOnly[] = {
        {"POSITION", 0, Platform::Gpu::Format::R32G32B32_Float, 0, 0}};
    std::shared_ptr<Platform::Gpu::InputLayout> layout;
    EXPECT_EQ(device->createInputLayout(positionOnly, 1, lit.data(), lit.size() * 4, &layout),
              Platform::Gpu::E_INVALIDARG);
    // The lower-case "position" must still match the shader's POSITION: semantic names are
    // compared without regard to case.
    const Platform::Gpu::InputElementDesc both[] = {
        {"position", 0, Platform::Gpu::Format::R32G32B32_Float, 0, Platform::Gpu::kAppendAlignedElement},
        {"NORMAL", 0, Platform::Gpu::Format::R32G32B32_Float, 0, Platform::Gpu::kAppendAlignedElement}};
    ASSERT_EQ(device->createInputLayout(both, 2, lit.data(), lit.size() * 4, &layout), Platform::Gpu::S_OK);
    ASSERT_EQ(layout->attributes().size(), 2u);
    // The first element starts at 0 and holds three 32-bit floats, 3 * 4 = 12 bytes, so the
    // appended one begins at 12.
    EXPECT_EQ(layout->attributes()[1].offset, 12u) << "appended after the first element";
}

// The context keeps 16 slots of each register class: a shader naming a register past them is refused with
// the register class named, never drawn with a slot the context does not have. The last slot of each works.
TEST(ShaderCompiler, TheDeviceRefusesRegistersPastItsSlots) {
    GpuTest::Pass pass;
    ASSERT_TRUE(pass.ok());
    // `declarations` and `expression` are pasted into one small pixel shader, the expression as
    // the value it returns. An accepted row has an empty message, not a null one, since the loop
    // tests its first character.
    struct Case {
        const char* declarations;
        const char* expression;
        const char* message;  // empty: accepted
    };
    // A refused row has just one register out of range: t16 is paired with s0, and s16 with t0, so
    // the message can blame only one class. The last row sits exactly on the limit with t15 and
    // s15.
    const Case cases[] = {
        {"Texture2D t : register(t16); SamplerState s : register(s0);", "t.SampleLevel(s, 0.5, 0)",
         "a texture outside the registers t0 to t15"},
        {"Texture2D t : register(t127);", "t.Load(int3(0, 0, 0))", "a texture outside the registers t0 to t15"},
        {"Texture2D t : register(t0); SamplerState s : register(s16);", "t.SampleLevel(s, 0.5, 0)",
         "a sampler outside the registers s0 to s15"},
        {"cbuffer C : register(b16) { float4 k; };", "k", "a constant buffer outside the registers b0 to b15"},
        {"RWTexture2D<float4> u : register(u16);", "u[int2(0, 0)]",
         "an unordered-access view outside the registers u0 to u15"},
        {"Texture2D t : register(t15); SamplerState s : register(s15);", "t.SampleLevel(s, 0.5, 0)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declarations);
        const std::string source = std::string(c.declarations) +
                                   "\nfloat4 main(float4 pos : SV_Position) : SV_Target { return " + c.expression +
                                   "; }";
        std::string messages;
        const auto code = GpuTest::compile(source, "ps_5_0", &messages);
        // The compiler accepts registers past the limit; it is the device that refuses them, when
        // the shader is created.
        ASSERT_FALSE(code.empty()) << messages;
        std::shared_ptr<Platform::Gpu::PixelShader> shader;
        const Platform::Gpu::HResult hr = pass.dev().createPixelShader(code.data(), code.size() * 4, &shader);
        if (*c.message) {
            EXPECT_EQ(hr, Platform::Gpu::E_INVALIDARG);
            EXPECT_FALSE(shader);
            // The reason is read right after the refused call, as creation itself returns only a
            // code.
            EXPECT_NE(Platform::Gpu::Device::lastFailure().find(c.message), std::string::npos)
                << Platform::Gpu::Device::lastFailure();
        } else {
            EXPECT_EQ(hr, Platform::Gpu::S_OK) << Platform::Gpu::Device::lastFailure();
        }
    }

    // The last slots read what is bound there: the texture at t15 through the white-bordered sampler at s15,
    // sampled outside the texture.
    auto last = pass.pixelShader(R"(
        Texture2D t : register(t15);
        SamplerState s : register(s15);
        float4 main(float4 pos : SV_Position) : SV_Target { return t.SampleLevel(s, float2(0.5, 0.5), 0) +
                                                                   t.SampleLevel(s, float2(-2, 0.5), 0) * 0.25; })");
    ASSERT_TRUE(last);
    GpuTest::Image source(1, 1);
    source.set(0, 0, 0.5f, 0.25f, 0, 0.5f);
    auto texture = pass.texture(source);
    auto view = pass.view(texture);
    Platform::Gpu::SamplerDesc desc;
    // Point filtering keeps the two samples pure: the middle of the texture gives exactly its one
    // texel, and u = -2 gives exactly the border colour, with no blend of the two.
    desc.filter = Platform::Gpu::Filter::MinMagMipPoint;
    desc.addressU = desc.addressV = desc.addressW = Platform::Gpu::TextureAddressMode::Border;
    desc.borderColor = {1, 1, 1, 1};
    std::shared_ptr<Platform::Gpu::SamplerState> sampler;
    ASSERT_EQ(pass.dev().createSamplerState(desc, &sampler), Platform::Gpu::S_OK);
    pass.context().setShaderResources(Platform::Gpu::ShaderStage::Pixel, 15, 1, &view);
    pass.context().setSamplers(Platform::Gpu::ShaderStage::Pixel, 15, 1, &sampler);
    auto output = pass.texture(GpuTest::Image(1, 1));
    pass.draw(last, output);
    // Takes the texture out of slot 15 again once the draw is made, by binding an array of one
    // empty view.
    const std::shared_ptr<Platform::Gpu::ShaderResourceView> none;
    pass.context().setShaderResources(Platform::Gpu::ShaderStage::Pixel, 15, 1, &none);
    pass.context().setSamplers(Platform::Gpu::ShaderStage::Pixel, 15, 1, nullptr);
    GpuTest::Image expected(1, 1);
    // The texel plus a quarter of the white border: 0.5 + 0.25 = 0.75, 0.25 + 0.25 = 0.5, 0 + 0.25
    // = 0.25, and 0.5 + 0.25 = 0.75 for alpha. If either the texture or the sampler were missing
    // from slot 15, the sum would differ.
    expected.set(0, 0, 0.75f, 0.5f, 0.25f, 0.75f);
    EXPECT_TRUE(GpuTest::imagesMatch(pass.read(output), expected, GpuTest::kHalfAbsolute));
}

}  // namespace
