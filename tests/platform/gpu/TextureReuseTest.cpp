// Storage of released textures is kept for textures whose contents do not matter: such a texture of the
// same description gets it (with whatever it held), while an ordinary texture, or one of another
// description, gets new storage, which reads zero.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/gpu/GpuPass.h"

namespace {

using GpuTest::Image;

class TextureReuseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pass.ok()); }

    std::shared_ptr<Platform::Gpu::Texture2D> make(std::uint32_t w, std::uint32_t h, std::uint32_t misc) {
        Platform::Gpu::Texture2DDesc desc;
        desc.width = w;
        desc.height = h;
        desc.format = Platform::Gpu::Format::R16G16B16A16_Float;
        desc.bindFlags = Platform::Gpu::Bind::ShaderResource | Platform::Gpu::Bind::RenderTarget;
        desc.miscFlags = misc;
        std::shared_ptr<Platform::Gpu::Texture2D> texture;
        EXPECT_EQ(pass.dev().createTexture2D(desc, nullptr, &texture), Platform::Gpu::S_OK);
        return texture;
    }
    // A texture of that size filled red, then released on this (the drawing) thread.
    void releaseRed(std::uint32_t w, std::uint32_t h) {
        auto texture = make(w, h, 0);
        const float red[4] = {1, 0, 0, 1};
        pass.context().clearRenderTargetView(pass.target(texture), red);
    }
    static bool allZero(const Image& image) {
        for (float v : image.pixels)
            if (v != 0) return false;
        return true;
    }

    GpuTest::Pass pass;
};

TEST_F(TextureReuseTest, OnlyTexturesWhoseContentsDoNotMatterGetReleasedStorage) {
    constexpr std::uint32_t undefined = Platform::Gpu::Misc::ContentsUndefined;
    struct Case {
        const char* name;
        std::uint32_t width, misc;
        bool reused;
    };
    for (const Case& c : {Case{"same description, contents undefined", 8, undefined, true},
                          Case{"same description, ordinary", 8, 0, false},
                          Case{"another size, contents undefined", 9, undefined, false}}) {
        SCOPED_TRACE(c.name);
        releaseRed(8, 4);
        const Image got = pass.read(make(c.width, 4, c.misc));
        if (c.reused) {
            EXPECT_FLOAT_EQ(got.at(0, 0)[0], 1.0f);
        } else {
            EXPECT_TRUE(allZero(got));
        }
    }
}

// A frame made on the drawing thread but let go on another (the walk thread holds the export's frames) keeps
// its storage for the drawing thread's next frame of that description.
TEST_F(TextureReuseTest, StorageReleasedOnAnotherThreadIsKeptForTheDrawingThread) {
    auto texture = make(8, 4, 0);
    const float red[4] = {1, 0, 0, 1};
    pass.context().clearRenderTargetView(pass.target(texture), red);
    std::thread([held = std::move(texture)]() mutable { held.reset(); }).join();
    const Image got = pass.read(make(8, 4, Platform::Gpu::Misc::ContentsUndefined));
    EXPECT_FLOAT_EQ(got.at(0, 0)[0], 1.0f);
}

// A context for another thread that draws beside the drawing thread (the export's read-back) reads what the
// drawing thread drew once it has waited for the fence signalled after it, and does not take the drawing
// thread's place: storage released on the drawing thread afterwards is still kept for it.
TEST_F(TextureReuseTest, ASideContextReadsAfterTheFenceAndLeavesTheDrawingThreadAlone) {
    auto texture = make(8, 4, 0);
    const float green[4] = {0, 1, 0, 1};
    pass.context().clearRenderTargetView(pass.target(texture), green);
    auto red = make(8, 4, 0);
    const float redColour[4] = {1, 0, 0, 1};
    pass.context().clearRenderTargetView(pass.target(red), redColour);
    const std::shared_ptr<Platform::Gpu::Fence> fence = pass.context().signalFence();
    std::vector<std::uint16_t> halves(8 * 4 * 4, 0xFFFF);
    Platform::Gpu::HResult read = Platform::Gpu::E_FAIL;
    std::thread([&] {
        std::unique_ptr<Platform::Gpu::DeviceContext> side = pass.dev().createSideContext();
        side->waitFence(fence);
        read = side->readTexture(texture, halves.data(), 8 * 8);
    }).join();
    ASSERT_EQ(read, Platform::Gpu::S_OK);
    // (0, 1, 0, 1) in half floats, every pixel.
    for (std::size_t i = 0; i < halves.size(); i += 4) {
        EXPECT_EQ(halves[i], 0u);
        EXPECT_EQ(halves[i + 1], 0x3C00u);
        EXPECT_EQ(halves[i + 3], 0x3C00u);
    }
    // Let go on the drawing thread with nothing drawn since the other thread's reads.
    red.reset();
    EXPECT_FLOAT_EQ(pass.read(make(8, 4, Platform::Gpu::Misc::ContentsUndefined)).at(0, 0)[0], 1.0f);
}

}  // namespace

// A driver without a memory query (the software renderer here) reports as used the bytes of the device's
// textures and buffers; storage kept for reuse counts until it is deleted.
TEST_F(TextureReuseTest, UsageCountsTheDevicesStorageWhereTheDriverHasNoQuery) {
    Platform::Gpu::VideoMemoryInfo before, made, afterBuffer, released;
    ASSERT_EQ(pass.dev().queryVideoMemoryInfo(&before), Platform::Gpu::S_OK);
    if (pass.dev().adapterDesc().description.find(L"llvmpipe") == std::wstring::npos)
        GTEST_SKIP() << "the driver answers the memory query itself";
    {
        auto texture = make(16, 8, 0);
        pass.dev().queryVideoMemoryInfo(&made);
        Platform::Gpu::BufferDesc desc;
        desc.byteWidth = 4096;
        desc.bindFlags = Platform::Gpu::Bind::VertexBuffer;
        std::shared_ptr<Platform::Gpu::Buffer> buffer;
        ASSERT_EQ(pass.dev().createBuffer(desc, nullptr, &buffer), Platform::Gpu::S_OK);
        pass.dev().queryVideoMemoryInfo(&afterBuffer);
    }
    pass.dev().queryVideoMemoryInfo(&released);
    EXPECT_GT(before.budget, 0u);
    EXPECT_EQ(made.currentUsage - before.currentUsage, 16u * 8u * 8u);
    EXPECT_EQ(afterBuffer.currentUsage - made.currentUsage, 4096u);
    // The buffer is gone; the texture's storage is gone too, or kept for reuse when this is the drawing
    // thread (then still counted).
    EXPECT_TRUE(released.currentUsage == before.currentUsage || released.currentUsage == made.currentUsage)
        << before.currentUsage << " " << made.currentUsage << " " << released.currentUsage;
}

// Storage is kept only up to the size of a 4K half-float frame: a bigger texture (a picture of many
// megapixels, 3000 × 3000 half floats being 69 MiB) gives its storage back when it is released, and one
// made afterwards with the same description starts empty.
TEST_F(TextureReuseTest, TheStorageOfATextureLargerThanAFrameGoesBackAtOnce) {
    Platform::Gpu::VideoMemoryInfo before, released;
    ASSERT_EQ(pass.dev().queryVideoMemoryInfo(&before), Platform::Gpu::S_OK);
    releaseRed(3000, 3000);
    pass.dev().queryVideoMemoryInfo(&released);
    if (pass.dev().adapterDesc().description.find(L"llvmpipe") != std::wstring::npos) {
        EXPECT_EQ(released.currentUsage, before.currentUsage);
    }
    const Image got = pass.read(make(3000, 3000, Platform::Gpu::Misc::ContentsUndefined));
    EXPECT_FLOAT_EQ(got.at(0, 0)[0], 0.0f);
}
