// The export benchmark's composition at 64 × 36 (a thirtieth of its size): a picture turned, scaled down
// and faded, a title with an outline below it, and a ぼかし of 範囲 1 on a フィルタオブジェクト over the
// whole frame. Each frame must match the one stored in fixtures/ when the passes that draw it were first
// measured: work cut from the frame (passes left out, kernels with fewer taps, conversions moved) has to
// leave the picture as it was. MOBRIX_UPDATE_FIXTURES=1 writes the fixtures instead.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "InputDrawing.h"
#include "effect/MovementDefine.h"
#include "effect/Movements.h"
#include "effects/TextInput.h"
#include "media/ImageBuffer.h"
#include "media/ImageService.h"
#include "tests/media/TextFixture.h"

namespace {

using namespace DrawTest;

constexpr std::int32_t kLastFrame = 299;

class ReferenceCompositionTest : public InputDrawing {
protected:
    void SetUp() override {
        background = {0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f, 1};
        InputDrawing::SetUp();
        TextTest::fonts();
        build();
    }

    void build() {
        // 画像ファイル's picture stands in as a fixed 40 × 24 picture with gradients and a grid.
        auto image = scene().createEmptyObject(0, 0, kLastFrame);
        image->effects.push_back(std::make_shared<PictureInput>(picture(40, 24, [](std::uint32_t x, std::uint32_t y) {
            const bool grid = x % 8 == 0 || y % 8 == 0;
            return Px{grid ? 1.0f : x / 40.0f, grid ? 1.0f : y / 24.0f, ((x + y) % 16) / 16.0f, 1};
        })));
        image->effects.push_back(make(L"標準描画"));
        setNumber(*image, L"拡大率", 75);
        setNumber(*image, L"透明度", 30);
        for (Effect::EffectItem* item : image->effects.at(1)->items)
            if (item->name == L"Z軸回転") {
                auto* turn = dynamic_cast<Effect::EffectItemNumber*>(item);
                turn->setMovement(Effect::Movements::linearSpeed(), image->getObjectFrames());
                turn->setValue(0, 0);
                turn->setValue(359, 1);
            }

        auto title = scene().createEmptyObject(1, 0, kLastFrame);
        auto text = std::dynamic_pointer_cast<Effect::TextInput>(make(L"テキスト"));
        text->text.text = L"Anchor";
        text->size.setValue(9, 0);
        text->decoration.value = 3;  // 縁取り文字
        text->alignment.value = 4;   // 中央揃え[中]
        title->effects.push_back(text);
        title->effects.push_back(make(L"標準描画"));
        setNumber(*title, L"Y", 12);

        auto filter = scene().createEmptyObject(2, 0, kLastFrame);
        filter->effects.push_back(make(L"フィルタオブジェクト"));
        filter->effects.push_back(make(L"ぼかし"));
        setNumber(*filter, L"範囲", 1);
        refreshLanes();
    }

    static std::filesystem::path fixture(std::int32_t frame) {
        return std::filesystem::path(MOBRIX_TEST_FIXTURES) /
               ("reference-composition-64x36-frame" + std::to_string(frame) + ".png");
    }
};

// The frame's colour bytes (opaque: straight and premultiplied agree).
std::vector<std::uint8_t> bytesOf(const Image& frame) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t y = 0; y < frame.height; ++y)
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            const float* p = frame.at(x, y);
            for (int c = 0; c < 4; ++c)
                out.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(p[c], 0.0f, 1.0f) * 255)));
        }
    return out;
}

TEST_F(ReferenceCompositionTest, FramesMatchTheStoredOnes) {
    // The start (no turn), a turn where the picture's edges cross pixels at an angle, and the end.
    for (std::int32_t frame : {0, 37, 150, kLastFrame}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const Image rendered = renderFrame(frame);
        ASSERT_EQ(rendered.width, kWidth);
        const std::vector<std::uint8_t> got = bytesOf(rendered);
        const std::wstring path = fixture(frame).wstring();
        if (std::getenv("MOBRIX_UPDATE_FIXTURES")) {
            Media::ImageService().saveToFile(path, got.data(), kWidth, kHeight, kWidth * 4,
                                             Media::ImageService::SourceFormat::RGBA32,
                                             Media::ImageService::Container::Png);
            continue;
        }
        const std::shared_ptr<Media::ImageBuffer> stored = Media::ImageService().loadFromFile(path);
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->width, kWidth);
        ASSERT_EQ(stored->height, kHeight);
        int worst = 0, changed = 0;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x)
                for (int c = 0; c < 4; ++c) {
                    const int d = std::abs(int(stored->row(y)[x * 4 + c]) - int(got[(y * kWidth + x) * 4 + c]));
                    worst = std::max(worst, d);
                    if (d > 1) ++changed;
                }
        // Half-float rounding may move a byte by one; nothing may move by more than two.
        EXPECT_LE(worst, 2) << changed << " bytes differ by more than one";
    }
}

}  // namespace
