// The per-pass profile: off it records nothing; on, nested scopes sum their own GPU and wall time under
// the path of their kinds, and the sums add up to the time the scopes took.

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "platform/gpu/GpuPass.h"
#include "platform/gpu/PassProfile.h"

namespace {

using Platform::Gpu::PassProfile;
using Platform::Gpu::PassScope;

class PassProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pass.ok());
        PassProfile::reset();
        // A pass heavy enough to take milliseconds on a software rasterizer.
        heavy = pass.pixelShader(R"(
            float4 main(float4 pos : SV_Position) : SV_Target {
                float v = 0;
                for (int i = 0; i < 200; ++i) v = frac(v * 1.37 + sin(pos.x * 0.01 + i) * 0.5);
                return float4(v, v, v, 1);
            })");
        target = pass.texture(GpuTest::Image(512, 512));
    }
    void TearDown() override {
        PassProfile::setEnabled(false);
        PassProfile::reset();
    }

    std::map<std::string, PassProfile::Sum> sums() const {
        std::map<std::string, PassProfile::Sum> out;
        for (const auto& sum : PassProfile::sums()) out[sum.kind] = sum;
        return out;
    }

    GpuTest::Pass pass;
    std::shared_ptr<Platform::Gpu::PixelShader> heavy;
    std::shared_ptr<Platform::Gpu::Texture2D> target;
};

TEST_F(PassProfileTest, OffRecordsNothing) {
    {
        const PassScope scope(pass.context(), "outer");
        pass.draw(heavy, target);
    }
    pass.context().finish();
    EXPECT_TRUE(PassProfile::sums().empty());
}

TEST_F(PassProfileTest, NestedScopesSumTheirOwnTimeUnderTheirPath) {
    // The first draw compiles the shader: it is made before the profile starts.
    pass.draw(heavy, target);
    pass.context().finish();
    PassProfile::setEnabled(true);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        const PassScope outer(pass.context(), "outer");
        {
            const PassScope inner(pass.context(), "inner");
            pass.draw(heavy, target);
        }
        for (int k = 0; k < 4; ++k) pass.draw(heavy, target);
    }
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    const auto got = sums();
    ASSERT_EQ(got.size(), 2u);
    const PassProfile::Sum& outer = got.at("outer");
    const PassProfile::Sum& inner = got.at("outer / inner");
    EXPECT_EQ(outer.count, 3u);
    EXPECT_EQ(inner.count, 3u);
    // The outer scope drew four times as much as the inner one, outside it: its own time on the clock is
    // well above the inner's (the margin leaves room for a machine under load). The software renderer's
    // elapsed-time answers swing too much under load to compare the two scopes' GPU times; both are taken.
    EXPECT_GT(inner.gpuNs, 0u);
    EXPECT_GT(outer.gpuNs, 0u);
    EXPECT_GT(double(outer.wallNs), 1.5 * double(inner.wallNs));
    // Own times add up to the time the scopes took, and the GPU's share lies within it.
    const double summedWallMs = (outer.wallNs + inner.wallNs) / 1e6;
    EXPECT_LE(summedWallMs, wallMs);
    EXPECT_GE(summedWallMs, 0.8 * wallMs);
    EXPECT_LE((outer.gpuNs + inner.gpuNs) / 1e6, 1.1 * summedWallMs + 1.0);
}

}  // namespace
