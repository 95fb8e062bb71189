// Every pixel program the program embeds, translated for a device that orders fragments and for one that
// does not: the 3-D programs that read-modify-write their images are the ordered ones, each in the shape
// an ordered program must have; every other program is the same on both paths.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "builtinShaders.h"
#include "effectShaders.h"
#include "platform/gpu/OrderedTranslation.h"

namespace {

using namespace OrderedTest;

std::string nameOf(const Platform::Gpu::EmbeddedShader& e) { return std::string(e.source) + ":" + e.entry; }

// The programs with rasterizer-ordered images, and how many each has.
std::map<std::string, std::size_t> orderedPrograms(const Platform::Gpu::EmbeddedShaderTable& table) {
    std::map<std::string, std::size_t> found;
    for (std::size_t i = 0; i < table.count; ++i) {
        const Platform::Gpu::EmbeddedShader& e = table.entries[i];
        if (e.stage != Platform::Gpu::ShaderStage::Pixel) continue;
        SCOPED_TRACE(nameOf(e));
        const Translated on = translate(e.data(), e.size(), true), off = translate(e.data(), e.size(), false);
        EXPECT_EQ(on.hr, Platform::Gpu::S_OK) << on.error;
        EXPECT_EQ(off.hr, Platform::Gpu::S_OK) << off.error;
        EXPECT_TRUE(unorderedShape(off));
        if (!on.iface.orderedImages) {
            EXPECT_EQ(on.glsl, off.glsl);
            continue;
        }
        std::size_t ordered = 0;
        for (const auto& image : on.iface.images) ordered += image.ordered ? 1 : 0;
        found[nameOf(e)] = ordered;
        EXPECT_TRUE(orderedShape(on, ordered));
        EXPECT_EQ(glslProblem(on.glsl), "");
        EXPECT_EQ(spirvProblem(orderedModule(e.data(), e.size())), "");
    }
    return found;
}

TEST(OrderedShaders, TheReadModifyWritePixelProgramsAreOrderedAndNoOtherIs) {
    const std::map<std::string, std::size_t> builtin = {
        {"ps31_polygon_texture_depth.hlsl:main", 3}, {"ps32_polygon_texture_lit.hlsl:main", 5},
        {"ps38_polygon_color_depth.hlsl:main", 3},   {"ps39_polygon_color_lit.hlsl:main", 5},
        {"ps40_shadow_texture.hlsl:main", 1},        {"ps41_shadow_color.hlsl:main", 1},
    };
    EXPECT_EQ(orderedPrograms(Shader::builtinShaders), builtin);
    const std::map<std::string, std::size_t> effects = {{"CameraGuides.hlsl:main", 3}};
    EXPECT_EQ(orderedPrograms(Effect::effectShaders), effects);
}

}  // namespace
