#pragma once
// What the pixel tests of the built-in filters share: the GPU with the built-in shader set, the registry
// made from the program's catalogue on it (so that every class has the shaders registration gives it),
// instances made the way the registry makes them, and a render section of a one-frame object in which
// filterVideo runs.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "edit/Object.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effects/DeclarationTable.h"
#include "effects/FixedMovement.h"
#include "media/ResourceBuffer.h"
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

// Runs the filter on an image of no size (an object with nothing to draw): the object keeps an
// empty image instead of failing the frame over a texture of no width.
template <typename T>
void expectEmptyImagePassesThrough(T& filter, Render::RenderSection& section) {
    std::unique_ptr<Media::ResourceBuffer> out;
    filter.filterVideo(out, section, std::make_unique<Media::ResourceBuffer>(0, 0));
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->empty());
    EXPECT_EQ(out->width, 0u);
    EXPECT_EQ(out->height, 0u);
}
template <typename T>
void expectEmptyImagePassesThrough(T& filter) {
    Render::RenderSection section;
    expectEmptyImagePassesThrough(filter, section);
}

// The registered prototype of T, on which other effects call its routines.
template <typename T>
T& prototype() {
    registry();
    T* found = Effect::EffectService::findDefaultEffect<T>();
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

// filterVideo with the section at a frame of an object, so that movements (track-bar scripts) on the
// effect's items are evaluated there.
inline Image filterAt(Effect::EffectBase& effect, const Image& source, const std::shared_ptr<Edit::Object>& object,
                      std::int32_t frame) {
    Render::RenderSection section;
    section.frame = frame;
    section.time = frame;
    section.setCurrentObject(object);
    return filter(effect, source, section);
}

// A movement (a track-bar script) may give an item any number. For each case the filter's result with
// the item moved to `moved` must match its result with the item set to `sound`, a value its own points
// can hold; prepare sets the other items of both instances. The first two sound results must differ, so
// that the match shows which value was used.
struct MovedValue {
    double moved, sound;
};
template <typename T>
void expectMovedValuesActAs(const Image& source, Effect::EffectItemNumber T::*item,
                            std::initializer_list<MovedValue> cases, const std::function<void(T&)>& prepare,
                            const GpuTest::Tolerance& tolerance) {
    std::vector<Image> sound;
    for (const MovedValue& c : cases) {
        SCOPED_TRACE(c.moved);
        std::shared_ptr<T> plain = instance<T>(), scripted = instance<T>();
        ASSERT_TRUE(plain && scripted);
        if (prepare) prepare(*plain), prepare(*scripted);
        ((*plain).*item).setValue(c.sound, 0);
        const FixedMovement script(c.moved);
        ((*scripted).*item).assignMovement(script);
        sound.push_back(filter(*plain, source));
        ASSERT_GT(sound.back().width, 0u);
        EXPECT_TRUE(GpuTest::imagesMatch(filter(*scripted, source), sound.back(), tolerance));
    }
    ASSERT_GE(sound.size(), 2u);
    EXPECT_FALSE(GpuTest::imagesMatch(sound[0], sound[1], tolerance));
}

// Every channel of out is a number and no less than floor's, to half-float rounding (a filter whose strength
// a script moved past any float draws at least as it does at the item's end).
inline void expectFiniteAndAtLeast(const Image& out, const Image& floor) {
    ASSERT_EQ(out.width, floor.width);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out.pixels[i])) << i;
        ASSERT_GE(out.pixels[i], floor.pixels[i] * (1 - 1.0f / 512)) << i;
    }
}

// The columns from `from` (count of them) of an image, to hold the ends of a filter's result on an image
// held at the largest side against those on a short one.
inline Image columnsOf(const Image& image, std::uint32_t from, std::uint32_t count) {
    Image out(count, image.height);
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < count && from + x < image.width; ++x) {
            const float* p = image.at(from + x, y);
            out.set(x, y, p[0], p[1], p[2], p[3]);
        }
    return out;
}

// How far a filter's cheaper form may stray from the direct form of its definition (each pixel's full
// window or path), which the tests keep as the reference: 2/255 in any channel, and a root mean square
// (which bounds the mean) of 0.5/255.
inline constexpr GpuTest::Tolerance kDirectForm = GpuTest::Tolerance::absolute(2.0f / 255, 0.5f / 255);

// A premultiplied image with detail at every scale: smooth waves of different periods per channel, a
// texel-sized ripple and an alpha that varies, so that a shifted, skipped or reweighted tap shows.
inline Image texturedImage(std::uint32_t w, std::uint32_t h) {
    Image image(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const float fx = float(x), fy = float(y);
            const float a = 0.7f + 0.3f * std::sin(fx * 0.21f + fy * 0.13f);
            const float ripple = ((x + 2 * y) % 3) * 0.05f;
            const float r = 0.5f + 0.3f * std::sin(fx * 0.35f) * std::cos(fy * 0.27f) + ripple;
            const float g = 0.45f + 0.35f * std::cos(fx * 0.11f - fy * 0.4f);
            const float b = 0.3f + 0.25f * std::sin((fx + fy) * 0.6f) + ripple;
            image.set(x, y, ShaderTest::half(r * a), ShaderTest::half(g * a), ShaderTest::half(b * a),
                      ShaderTest::half(a));
        }
    }
    return image;
}

// Leaves count released textures of w × h full of an opaque colour (or the one given) in the device's
// storage for reuse, so that the next outputs a filter makes with Media::ResourceBuffer::makeOverwritten
// start with it: a pixel the filter's passes leave unwritten then shows in its result.
inline constexpr float kLeftColour[4] = {1, 0, 1, 1};
inline void leaveUsedStorage(std::uint32_t w, std::uint32_t h, int count, const float (&colour)[4] = kLeftColour) {
    std::vector<std::unique_ptr<Media::ResourceBuffer>> used;
    for (int i = 0; i < count; ++i) {
        used.push_back(std::make_unique<Media::ResourceBuffer>(w, h));
        used.back()->clear(colour);
    }
}

}  // namespace FilterTest
