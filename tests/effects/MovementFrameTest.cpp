// Movement modes in a rendered frame: an object whose 標準描画 X moves by ランダム移動 or 補間移動 is drawn where
// the mode puts it at that frame, with the layer, the first frame and the midpoints the render walk hands the
// item. Expected positions come from a separate reference of the formulas (double arithmetic, written apart
// from the code); the drawn position is read from the partly covered edge column of a white bar.

#include <cmath>
#include <string>

#include "DrawingFixture.h"

namespace {

using namespace DrawTest;

class MovementFrameTest : public Drawing {
protected:
    static constexpr std::uint32_t kBarWidth = 8;

    // A white bar of 8 × 2 pixels on a layer, from frame 10 to 99, its X given as item text.
    std::shared_ptr<Edit::Object> addBar(std::int32_t layer, double y, const std::string& x,
                                         std::vector<std::int32_t> sections = {}) {
        auto object = scene().createEmptyObject(layer, 10, 99);
        object->sections = std::move(sections);
        auto input = std::make_shared<PictureInput>(uniform(kBarWidth, 2, {1, 1, 1, 1}));
        inputs.push_back(input);
        object->effects.push_back(input);
        object->effects.push_back(make(L"標準描画"));
        refreshLanes();
        setNumber(*object, L"Y", y);
        for (Effect::EffectItem* item : object->effects[1]->items) {
            if (item->name == L"X") item->fromString(x);
        }
        return object;
    }

    // The X the bar on a row was drawn at. A bar at x covers [32 + x - 4, 32 + x + 4]; a pixel is drawn when its
    // centre lies inside and the texture's edge blends it with the clear border, so the more partly covered of
    // the two end columns tells the fraction: the first column covers 1 - f, the last one f.
    double drawnX(const Image& image, std::uint32_t row) const {
        const auto coverage = [&](std::uint32_t column) {
            return (pixelOf(image, column, row)[0] - background[0]) / (1 - background[0]);
        };
        std::int32_t first = -1, last = -1;
        for (std::uint32_t column = 0; column < kWidth; ++column) {
            if (coverage(column) > 0.02f) {
                if (first < 0) first = static_cast<std::int32_t>(column);
                last = static_cast<std::int32_t>(column);
            }
        }
        if (first < 0) return std::nan("");
        const double inFirst = coverage(static_cast<std::uint32_t>(first));
        const double inLast = coverage(static_cast<std::uint32_t>(last));
        const double left = inFirst <= inLast ? first + 1 - inFirst : last - double(kBarWidth) + inLast;
        return left + kBarWidth / 2.0 - kWidth / 2.0;
    }
};

TEST_F(MovementFrameTest, RandomAndCurveMovementsPlaceTheDrawnObject) {
    // Rows 17 and 18 for Y 0, 27 and 28 for Y 10, 7 and 8 for Y -10.
    addBar(3, 0, "-6.00,6.00,ランダム移動,4|5");
    addBar(5, 10, "-6.00,6.00,ランダム移動,4|5");
    // Midpoint at frame 40: sections of 30 and 59 frames; both ends free.
    addBar(6, -10, "0.00,9.00,3.00,補間移動,0", {30});
    struct Case {
        std::int32_t frame;
        double random3, random5, curve;
    };
    const Case cases[] = {
        // Every 5 frames a target: frames 10 and 15 are targets 0 and 1, 17 and 23 lie between.
        {10, -2.16325843334198, -2.174272656440735, 0.0},
        {15, 1.6106758117675781, 0.8001551628112793, 1.870357341565144},
        {17, 1.5161736564792896, -1.5733869388102741, 2.721435119567032},
        {23, -0.6299329280123263, -3.6644891041172585, 5.288336626314526},
        {25, -0.09391629695892334, -1.870162010192871, 6.070572163530041},
        {40, -1.8347522020339966, 0.2305283546447754, 9.0},
        {70, -4.553335815668106, -0.08650267124176025, 6.4082327482682375},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const Image image = renderFrame(c.frame);
        ASSERT_EQ(image.width, kWidth);
        EXPECT_NEAR(drawnX(image, 18), c.random3, 0.01) << "ランダム移動 on layer 4";
        EXPECT_NEAR(drawnX(image, 28), c.random5, 0.01) << "ランダム移動 on layer 6";
        EXPECT_NEAR(drawnX(image, 8), c.curve, 0.01) << "補間移動";
    }
}

// The closed-form modes in a rendered frame, on objects whose midpoints the render walk hands the items:
// 瞬間移動 jumps on the midpoint's frame and holds to the last frame without showing the end point;
// 移動量指定 as the movement menu gives it ignores the midpoints, so its time runs from the object start;
// 直線移動 under the decelerate flag eases only its last section, which starts 1.5 times as fast as the line.
TEST_F(MovementFrameTest, JumpSpeedAndLinearMovementsPlaceTheDrawnObject) {
    // Rows 7 and 8: a midpoint at frame 40.
    addBar(0, -10, "0.00,5.00,9.00,瞬間移動,0", {30});
    // Rows 17 and 18: a midpoint at frame 25, which the speed does not follow.
    auto speedBar = addBar(3, 0, "0.00", {15});
    Effect::EffectItemNumber* speed = nullptr;
    for (Effect::EffectItem* item : speedBar->effects[1]->items) {
        if (item->name == L"X") speed = dynamic_cast<Effect::EffectItemNumber*>(item);
    }
    ASSERT_TRUE(speed);
    speed->chooseMovement(*Effect::EffectService::instance()->findMovement(L"移動量指定").movement,
                          speedBar->getObjectFrames());
    ASSERT_EQ(speed->values().size(), 2u);
    speed->setValue(-10, 0);
    speed->setValue(0.25, 1);
    // Rows 27 and 28: midpoints at frames 40 and 70, sections of 30, 30 and 29 frames.
    addBar(6, 10, "0.00,10.00,20.00,-10.00,直線移動,2", {30, 60});
    // The last section from 20 to -10 with the control values 5 (the midpoint) and -10 (its end).
    const auto eased = [](double u) {
        const double s = 1 - u;
        return 20 * s * s * s + 3 * 5 * u * s * s + 3 * -10 * u * u * s - 10 * u * u * u;
    };
    struct Case {
        std::int32_t frame;
        double jump, speed, linear;
    };
    const Case cases[] = {
        {10, 0, -10, 0},
        {25, 0, -6.25, 5},
        {39, 0, -2.75, 29.0 / 3},
        {40, 5, -2.5, 10},
        {70, 5, 5, 20},
        // One frame in, 45 / 29 below the start where the straight line would be 30 / 29 below it.
        {71, 5, 5.25, eased(1.0 / 29)},
        {85, 5, 8.75, eased(15.0 / 29)},
        {99, 5, 12.25, -10},
    };
    EXPECT_NEAR(eased(1.0 / 29), 20 - 45.0 / 29, 0.1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const Image image = renderFrame(c.frame);
        ASSERT_EQ(image.width, kWidth);
        EXPECT_NEAR(drawnX(image, 8), c.jump, 0.01) << "瞬間移動";
        EXPECT_NEAR(drawnX(image, 18), c.speed, 0.01) << "移動量指定";
        EXPECT_NEAR(drawnX(image, 28), c.linear, 0.01) << "直線移動";
    }
}

}  // namespace
