// オブジェクト分割 through the object drawing: pieces that tile the image exactly, indices in row order, and
// the pieces drawn where they lay.

#include <limits>

#include "DrawingFixture.h"
#include "effects/FixedMovement.h"

namespace {

using namespace DrawTest;

struct Seen {
    Image image;
    std::int32_t index = 0;
    std::int32_t count = 0;
};

class ObjectDivideTest : public Drawing {
protected:
    std::vector<Seen> divide(const Image& source, double across, double down,
                             const Effect::MovementBase* acrossScript = nullptr) {
        std::vector<Seen> seen;
        auto effect = make(L"オブジェクト分割");
        auto watch = std::make_shared<WatchFilter>([&](Media::ResourceBuffer& image, Render::RenderSection& section) {
            seen.push_back({MediaTest::readImage(image), section.individualIndex, section.count});
        });
        auto object = addObject(0, source, L"標準描画", {effect, watch});
        setNumber(*object, L"横分割数", across, 2);
        setNumber(*object, L"縦分割数", down, 2);
        if (acrossScript) {
            auto* number = dynamic_cast<Effect::EffectItemNumber*>(effect->findItem(L"横分割数"));
            EXPECT_NE(number, nullptr);
            if (number) number->assignMovement(*acrossScript);
        }
        frame = renderFrame();
        return seen;
    }
    Image frame;
};

TEST_F(ObjectDivideTest, PiecesTileTheImageInRowOrder) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        double across, down;
        std::vector<std::array<std::uint32_t, 4>> pieces;  // x, y, width, height in the source
    };
    const Case cases[] = {
        {"three across 10 pixels: 3, 3, 4", 10, 2, 3, 1, {{0, 0, 3, 2}, {3, 0, 3, 2}, {6, 0, 4, 2}}},
        {"2 × 2 in row order", 4, 2, 2, 2, {{0, 0, 2, 1}, {2, 0, 2, 1}, {0, 1, 2, 1}, {2, 1, 2, 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Image source = picture(k.width, k.height, [](std::uint32_t x, std::uint32_t y) {
            return Px{0.05f * float(x + 1), y ? 0.75f : 0.25f, 0.5f, 1};
        });
        std::vector<Seen> seen = divide(source, k.across, k.down);
        ASSERT_EQ(seen.size(), k.pieces.size());
        for (std::size_t p = 0; p < seen.size(); ++p) {
            const auto [x0, y0, w, h] = k.pieces[p];
            // A lambda takes the piece's corner as plain copies: structured bindings cannot be captured.
            const auto left = x0, top = y0;
            const Image expected =
                picture(w, h, [&](std::uint32_t x, std::uint32_t y) { return pixelOf(source, left + x, top + y); });
            EXPECT_TRUE(GpuTest::imagesMatch(seen[p].image, expected, GpuTest::kHalfRelative)) << "piece " << p;
            EXPECT_EQ(seen[p].index, std::int32_t(p));
            EXPECT_EQ(seen[p].count, std::int32_t(k.pieces.size()));
        }
        // Each piece lands where it lay: the frame is the undivided object's.
        const int left = 32 - int(k.width) / 2, top = 18 - int(k.height) / 2;
        EXPECT_TRUE(
            GpuTest::imagesMatch(frame, placedOver(backgroundImage(), source, left, top), GpuTest::kHalfRelative));
        scene().clear();
    }
}

// The object's own turn applies to each piece around the piece's centre: two halves turned half round
// each stay on their own side, where the whole image turned would swap them.
TEST_F(ObjectDivideTest, TheOutputTurnsEachPieceAroundItsOwnCentre) {
    const Image source = picture(4, 2, [](std::uint32_t x, std::uint32_t y) {
        return Px{0.2f * float(x + 1), y ? 0.75f : 0.25f, 0.5f, 1};
    });
    auto effect = make(L"オブジェクト分割");
    auto object = addObject(0, source, L"標準描画", {effect});
    setNumber(*object, L"横分割数", 2, 2);
    setNumber(*object, L"縦分割数", 1, 2);
    setNumber(*object, L"Z軸回転", 180);
    const auto halfTurned = [&](std::uint32_t left) {
        return picture(2, 2, [&](std::uint32_t x, std::uint32_t y) { return pixelOf(source, left + 1 - x, 1 - y); });
    };
    const Image expected = placedOver(placedOver(backgroundImage(), halfTurned(0), 30, 17), halfTurned(2), 32, 17);
    EXPECT_TRUE(GpuTest::imagesMatch(renderFrame(), expected, GpuTest::kHalfRelative));
}

// A script may move a count anywhere: no number and far below the range divide into one piece, far
// above it into the most pieces (a wrapping conversion turned 1e12 into one piece and -1e12 into a
// hundred).
TEST_F(ObjectDivideTest, CountsFarPastTheRangeActAsTheNearestSoundOne) {
    const Image source = picture(200, 1, [](std::uint32_t x, std::uint32_t) { return Px{0.004f * float(x), 0, 0, 1}; });
    struct Case {
        double moved;
        std::size_t pieces;
    };
    for (const Case& c : {Case{std::numeric_limits<double>::quiet_NaN(), 1}, Case{-1.0e12, 1}, Case{1.0e12, 100}}) {
        SCOPED_TRACE(c.moved);
        const FilterTest::FixedMovement script(c.moved);
        const std::vector<Seen> seen = divide(source, 1, 1, &script);
        ASSERT_EQ(seen.size(), c.pieces);
        EXPECT_EQ(seen.back().image.width, 200 / c.pieces);
        scene().clear();
    }
}

}  // namespace
