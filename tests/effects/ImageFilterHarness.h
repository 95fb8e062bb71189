#pragma once
// What the image filters' tests share: a filter run on a tiny image through the pixel harness with the
// program's built-in shader set, and the image it hands on read back (an empty image when it hands on
// nothing).

#include <gtest/gtest.h>

#include <memory>

#include "effect/EffectBase.h"
#include "media/ShaderSetFixture.h"
#include "render/RenderSection.h"

namespace ImageFilterTest {

using ShaderTest::Image;

struct Result {
    Image image;
    bool sameBuffer = false;  // the filter handed on its input buffer itself
};

inline Result runFilter(Effect::EffectBase& filter, const Image& source) {
    ShaderTest::shaders();
    auto input = MediaTest::makeBuffer(source);
    Media::ResourceBuffer* const sent = input.get();
    Render::RenderSection section;
    std::unique_ptr<Media::ResourceBuffer> out;
    filter.filterVideo(out, section, std::move(input));
    if (!out) return {};
    return {MediaTest::readImage(*out), out.get() == sent};
}

}  // namespace ImageFilterTest
