/*
 * Gives each test its own temporary figure folder, published through %Figure%, and a resource
 * container built only on first request. A test can therefore write its figures, or repoint the
 * variable, before the container exists. The free functions copy a texture into a CPU-readable one
 * of the same size and format and return its texels tightly packed, row by row.
 */
#pragma once
// The shared render resources on the test program's Direct3D service, with a figure folder of the
// test's own, and read-back of single-channel textures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Direct3DFixture.h"
#include "media/CpuAccessBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace MediaTest {

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        direct3D();
        // Process id and test name together keep test programs running at the same time out of
        // each other's folders.
        folder_ =
            std::filesystem::temp_directory_path() / ("mobrix-figure-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        previousFigure_ = System::FileName::getVariable(L"%Figure%");
        System::FileName::setVariable(L"%Figure%", folder_.wstring());
    }
    void TearDown() override {
        // The container goes first, while its folder and variable still stand.
        resources_.reset();
        System::FileName::setVariable(L"%Figure%", previousFigure_);
        std::filesystem::remove_all(folder_);
    }

    // After resources_.reset() the next call builds a fresh container, so references from earlier
    // calls must not be kept across a reset.
    Resource::ResourceService& resources() {
        if (!resources_) resources_ = std::make_unique<Resource::ResourceService>();
        return *resources_;
    }

    // The view box is 4 by 4, so a body rectangle of width and height 4 covers the whole figure.
    void writeFigure(const std::string& name, const std::string& body) {
        std::ofstream(folder_ / name) << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'>" << body
                                      << "</svg>";
    }

    std::filesystem::path folder_;
    std::wstring previousFigure_;
    std::unique_ptr<Resource::ResourceService> resources_;
};

// The 32-bit floats of an R32_FLOAT texture, row by row.
inline std::vector<float> readFloats(Media::ResourceBuffer& buffer) {
    Media::CpuAccessBuffer staging(buffer.width, buffer.height, buffer.format);
    Media::Direct3DService::Get().context->copyResource(staging.texture, buffer.texture);
    Media::CpuAccessBuffer::Read read(staging);
    std::vector<float> values(std::size_t(buffer.width) * buffer.height);
    // Rows are copied singly because rowPitch() may exceed the width * 4 bytes of texels; at width
    // 256, row 2 lands at values[512].
    for (std::uint32_t y = 0; y < buffer.height; ++y)
        std::memcpy(&values[std::size_t(y) * buffer.width], read.data() + std::size_t(y) * read.rowPitch(),
                    buffer.width * 4);
    return values;
}

// The alpha bytes of an A8 texture in 0 to 1.
inline std::vector<float> readMask(Media::ResourceBuffer& buffer) {
    Media::CpuAccessBuffer staging(buffer.width, buffer.height, buffer.format);
    Media::Direct3DService::Get().context->copyResource(staging.texture, buffer.texture);
    Media::CpuAccessBuffer::Read read(staging);
    std::vector<float> values;
    // One byte per texel, so x is the byte offset within a row; a byte of 51 becomes 0.2.
    for (std::uint32_t y = 0; y < buffer.height; ++y)
        for (std::uint32_t x = 0; x < buffer.width; ++x)
            values.push_back(read.data()[y * read.rowPitch() + x] / 255.0f);
    return values;
}

}  // namespace MediaTest
