// The level meter: dB of a level, the record a still frame stores (its held peak is its peak), the layout
// from the size and thresholds, and a 10 × 60 meter drawn at a -10 dB peak with the zones lit and unlit.

#include <gtest/gtest.h>

#include <limits>

#include "component/preview/LevelMeterControl.h"
#include "window/control/ControlFixture.h"

namespace {

using namespace ControlTest;
using Component::LevelMeterControl;

constexpr std::uint32_t kGreenLit = 0x00ff00, kGreenUnlit = 0x004000, kYellowLit = 0xffff00, kYellowUnlit = 0x404000,
                        kRedLit = 0xff0000, kRedUnlit = 0x400000;

TEST(LevelMeterValues, DecibelsRecordAndLayout) {
    EXPECT_FLOAT_EQ(LevelMeterControl::toDecibels(0.0f), -60.0f);
    EXPECT_FLOAT_EQ(LevelMeterControl::toDecibels(-1.0f), -60.0f);
    EXPECT_FLOAT_EQ(LevelMeterControl::toDecibels(1.0f), 0.0f);
    EXPECT_NEAR(LevelMeterControl::toDecibels(0.1f), -20.0f, 1e-4);
    EXPECT_FLOAT_EQ(LevelMeterControl::toDecibels(1e-6f), -60.0f);  // clamped
    EXPECT_FLOAT_EQ(LevelMeterControl::toDecibels(1e6f), 60.0f);
    // Sound that is no number reads as silence; a dB that is none has no height.
    EXPECT_FLOAT_EQ(LevelMeterControl::toDecibels(std::numeric_limits<float>::quiet_NaN()), -60.0f);
    EXPECT_FLOAT_EQ(LevelMeterControl::toDecibels(std::numeric_limits<float>::infinity()), 60.0f);
    EXPECT_EQ(LevelMeterControl::levelHeight(std::numeric_limits<float>::quiet_NaN(), 60), 0);
    EXPECT_EQ(LevelMeterControl::levelHeight(std::numeric_limits<float>::infinity(), 60), 60);
    EXPECT_EQ(LevelMeterControl::levelHeight(-10.0f, 60), 50);

    LevelMeterControl::LevelData data;
    data.frame = 7;
    data.set(1.0f, 0.1f, 0.0f, 0.0f);
    const Render::MoviePlayer::LevelRecord record = data.snapshot();
    EXPECT_EQ(record.frame, 7);  // untouched
    EXPECT_FLOAT_EQ(record.left.peak, 0.0f);
    EXPECT_FLOAT_EQ(record.left.held, 0.0f);  // no hold for a still frame
    EXPECT_NEAR(record.left.rms, -20.0f, 1e-4);
    EXPECT_NEAR(record.left.fourth, -20.0f, 1e-4);
    EXPECT_FLOAT_EQ(record.right.peak, -60.0f);

    const LevelMeterControl::Layout l = LevelMeterControl::layoutFor(10, 60, -20, -3);
    EXPECT_EQ(l.barWidth, 2);
    EXPECT_EQ(l.rightX, 6);
    EXPECT_EQ(l.marker, 3);
    EXPECT_EQ(l.yellow, 40);
    EXPECT_EQ(l.red, 57);
    // Thresholds outside -60 .. 0 are drawn at the ends.
    const LevelMeterControl::Layout e = LevelMeterControl::layoutFor(10, 60, -90, 5);
    EXPECT_EQ(e.yellow, 0);
    EXPECT_EQ(e.red, 60);
}

class LevelMeterPaintTest : public Fixture {
protected:
    std::string extraStyle() const override {
        return "LevelMeterGreen=00ff00,004000\nLevelMeterYellow=ffff00,404000\nLevelMeterRed=ff0000,400000\n";
    }
};

TEST_F(LevelMeterPaintTest, MinusTenDecibelsLightsGreenAndYellowUpToThePeak) {
    LevelMeterControl meter(&*container, 20, 20, 10, 60);
    meter.procMove();  // default thresholds without a player: yellow at 40 px, red at 57 px
    Render::MoviePlayer::LevelRecord record;
    record.left = {-10.0f, -60.0f, -60.0f, -60.0f};  // peak 50 px high; no markers
    meter.setLevels(record);
    meter.procPaint();
    // Left bar: x 22 .. 23. Rows count from the bottom (row 79 is height 1). Scale lines every 5 dB are in
    // the background colour, so the samples avoid their rows.
    const int x = 22, bottom = 80;
    const auto at = [&](int height) { return pixel(x, bottom - height); };
    EXPECT_EQ(at(2), kGreenLit);
    EXPECT_EQ(at(39), kGreenLit);
    EXPECT_EQ(at(42), kYellowLit);
    EXPECT_EQ(at(49), kYellowLit);
    EXPECT_EQ(at(51), kYellowUnlit);
    EXPECT_EQ(at(56), kYellowUnlit);
    EXPECT_EQ(at(58), kRedUnlit);
    EXPECT_EQ(at(60), kRedUnlit);
    EXPECT_EQ(pixel(x, bottom - 45), kBackground);  // the -15 dB line
    // The silent right bar shows only unlit colours.
    EXPECT_EQ(pixel(26, bottom - 2), kGreenUnlit);
    EXPECT_EQ(pixel(26, bottom - 42), kYellowUnlit);
    EXPECT_FALSE(anyPixel(26, 20, 28, 80, kGreenLit));
    EXPECT_FALSE(anyPixel(26, 20, 28, 80, kRedLit));
}

// The held-peak marker takes the lit colour of the zone its top falls in, whatever the peak lights; the
// root-mean-square marker cuts a gap in the background colour. A marker covers its height and the two
// rows below it (the meter is under 600 pixels high, so markers are 3 rows thick).
TEST_F(LevelMeterPaintTest, MarkersTakeTheirZonesColourOrTheBackground) {
    LevelMeterControl meter(&*container, 20, 20, 10, 60);
    meter.procMove();  // yellow at 40 px, red at 57 px
    struct Case {
        float peak, rms, held;
        int insideHeight;
        std::uint32_t inside;
        int outsideHeight;
        std::uint32_t outside;
    };
    const Case cases[] = {
        {0.0f, -60.0f, -3.0f, 56, kRedLit, 53, kYellowLit},          // held at the red threshold
        {-30.0f, -60.0f, -10.0f, 49, kYellowLit, 52, kYellowUnlit},  // held above the lit part
        {-60.0f, -60.0f, -40.0f, 19, kGreenLit, 16, kGreenUnlit},
        {0.0f, -30.0f, -60.0f, 29, kBackground, 26, kGreenLit},  // root mean square
    };
    const int x = 22, bottom = 80;
    for (const Case& c : cases) {
        Render::MoviePlayer::LevelRecord record;
        record.left = {c.peak, c.rms, c.held, -60.0f};
        meter.setLevels(record);
        meter.procPaint();
        EXPECT_EQ(pixel(x, bottom - c.insideHeight), c.inside) << c.peak << " " << c.held << " " << c.rms;
        EXPECT_EQ(pixel(x, bottom - c.outsideHeight), c.outside) << c.peak << " " << c.held << " " << c.rms;
    }
}

}  // namespace
