#pragma once
// What the pixel tests of the built-in filters share: the GPU with the built-in shader set, the registry
// made from the program's catalogue on it (so that every class has the shaders registration gives it),
// instances made the way the registry makes them, and a render section of a one-frame object in which
// filterVideo runs.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effect/EffectService.h"
#include "effects/DeclarationTable.h"
#include "media/ShaderSetFixture.h"
#include "render/RenderSection.h"

namespace FilterTest {

using GpuTest::Image;

// The registry of the test program, made once after the GPU and the built-in shaders.
inline std::unique_ptr<DeclarationTest::TestRegistry>& programRegistry() {
    static std::unique_ptr<DeclarationTest::TestRegistry> program;
    return program;
}
inline Effect::EffectService& registry() {
    std::unique_ptr<DeclarationTest::TestRegistry>& program = programRegistry();
    if (!program) {
        ShaderTest::shaders();
        Effect::EffectItemSources::install(std::make_shared<DeclarationTest::FakeSources>(
            DeclarationTest::FakeSources::Lists{.figures = DeclarationTest::builtinFigureNames()}));
        program = std::make_unique<DeclarationTest::TestRegistry>();
        for (const std::string& error : program->errors) ADD_FAILURE() << error;
    }
    return program->service();
}

// Every test of the program starts with the GPU and the registry in place, whichever runs first; after
// the last one the registry goes, and with it its program folder.
class Environment : public ::testing::Environment {
public:
    void SetUp() override { registry(); }
    void TearDown() override { programRegistry().reset(); }
};
inline const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

// A new instance of the registered class T, sharing the prototype's resources.
template <typename T>
std::shared_ptr<T> instance() {
    std::shared_ptr<Effect::EffectBase> made = registry().createEffect(T::registryName);
    EXPECT_NE(made, nullptr);
    return std::dynamic_pointer_cast<T>(made);
}

// The registered prototype of T, on which other effects call its routines.
template <typename T>
T& prototype() {
    registry();
    T* found = Effect::EffectService::getDefaultEffect<T>();
    EXPECT_NE(found, nullptr);
    return *found;
}

// filterVideo of the effect on an uploaded image; the result read back (an empty image of 0 × 0 when the
// filter returned none). The section can be prepared first (filter-object mode, scene).
inline Image filter(Effect::EffectBase& effect, const Image& source, Render::RenderSection& section) {
    std::unique_ptr<Media::ResourceBuffer> out;
    effect.filterVideo(out, section, MediaTest::makeBuffer(source));
    return out ? MediaTest::readImage(*out) : Image();
}

inline Image filter(Effect::EffectBase& effect, const Image& source) {
    Render::RenderSection section;
    return filter(effect, source, section);
}

}  // namespace FilterTest
