#pragma once
// Helpers of the ordered-access tests: a shader's translation on either path, the SPIR-V validator over
// its ordered module, the GLSL front end over the translated text (standing in for a driver with fragment
// shader interlock, which this machine lacks), and the shape an ordered program must have.

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <spirv-tools/libspirv.hpp>
#include <string>
#include <vector>

#include "platform/gpu/OrderedAccess.h"
#include "platform/gpu/ShaderTranslator.h"

namespace OrderedTest {

struct Translated {
    Platform::Gpu::HResult hr = Platform::Gpu::E_FAIL;
    Platform::Gpu::Detail::ShaderInterface iface;
    std::string glsl;
    std::string error;
};

inline Translated translate(const void* code, std::size_t bytes, bool ordered) {
    Translated t;
    Platform::Gpu::Detail::ShaderCode decoded;
    t.hr = Platform::Gpu::Detail::decodeShaderCode(code, bytes, &decoded, &t.error);
    if (Platform::Gpu::failed(t.hr)) return t;
    Platform::Gpu::Detail::VariantKey key;
    key.ordered = ordered;
    t.hr = Platform::Gpu::Detail::translateShader(decoded, key, &t.iface, &t.glsl, &t.error);
    return t;
}

inline Translated translate(const std::vector<std::uint32_t>& code, bool ordered) {
    return translate(code.data(), code.size() * 4, ordered);
}

// The module of the layer's shader code, made ordered; empty when there was nothing to order.
inline std::vector<std::uint32_t> orderedModule(const void* code, std::size_t bytes) {
    Platform::Gpu::Detail::ShaderCode decoded;
    std::string error;
    if (Platform::Gpu::failed(Platform::Gpu::Detail::decodeShaderCode(code, bytes, &decoded, &error))) return {};
    std::vector<std::uint32_t> out;
    if (!Platform::Gpu::Detail::orderImageAccess(decoded.words, decoded.wordCount, &out)) return {};
    return out;
}

// The validator's complaint about a module, empty when it is valid SPIR-V 1.0.
inline std::string spirvProblem(const std::vector<std::uint32_t>& words) {
    spvtools::SpirvTools tools(SPV_ENV_UNIVERSAL_1_0);
    std::string problem;
    tools.SetMessageConsumer([&](spv_message_level_t, const char*, const spv_position_t&, const char* message) {
        problem += std::string(message) + "\n";
    });
    if (!tools.Validate(words) && problem.empty()) problem = "invalid";
    return problem;
}

// The GLSL front end's complaint about a fragment program, empty when it compiles as GLSL 4.50.
inline std::string glslProblem(const std::string& glsl) {
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
    glslang::TShader shader(EShLangFragment);
    const char* text = glsl.c_str();
    shader.setStrings(&text, 1);
    if (shader.parse(GetDefaultResources(), 450, ECoreProfile, false, false, EShMsgDefault)) return {};
    return std::string(shader.getInfoLog()) + "\n" + glsl;
}

inline std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

constexpr const char* kBegin = "SPIRV_Cross_beginInvocationInterlock();";
constexpr const char* kEnd = "SPIRV_Cross_endInvocationInterlock();";

// An ordered program: the interlock asked for, ordered images coherent, one begin and one end in straight
// code, every image access between them and every discard after the end.
inline ::testing::AssertionResult orderedShape(const Translated& t, std::size_t orderedImages) {
    const std::string& g = t.glsl;
    auto fail = [&](const char* what) { return ::testing::AssertionFailure() << what << "\n" << g; };
    if (g.find("#extension GL_ARB_fragment_shader_interlock : enable") == std::string::npos)
        return fail("no interlock extension");
    if (g.find("layout(pixel_interlock_ordered) in;") == std::string::npos) return fail("no ordered interlock");
    if (count(g, " uniform coherent ") != orderedImages) return fail("not every ordered image is coherent");
    // Written as a call of its own line (two statements for the invocation), never inside a wrapper.
    const std::string begin = std::string("\n    ") + kBegin + "\n", end = std::string("\n    ") + kEnd + "\n";
    if (count(g, begin) != 1 || count(g, end) != 1) return fail("not one begin and one end in main's own code");
    const std::size_t b = g.find(begin), e = g.find(end);
    if (b > e) return fail("the end comes before the begin");
    for (const char* access : {"imageLoad(", "imageStore(", "imageAtomic"}) {
        for (std::size_t at = g.find(access); at != std::string::npos; at = g.find(access, at + 1)) {
            if (at < b || at > e) return fail("an image access outside the critical section");
        }
    }
    const std::size_t discard = g.find("discard;");
    if (discard != std::string::npos && discard < e) return fail("a discard inside the critical section");
    return ::testing::AssertionSuccess();
}

// An unordered program: nothing of the interlock and no coherent image.
inline ::testing::AssertionResult unorderedShape(const Translated& t) {
    if (t.glsl.find("nterlock") != std::string::npos || t.glsl.find("coherent") != std::string::npos ||
        t.glsl.find("ordering") != std::string::npos)
        return ::testing::AssertionFailure() << "ordering in an unordered program\n" << t.glsl;
    return ::testing::AssertionSuccess();
}

}  // namespace OrderedTest
