#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "../../window/control/ControlFixture.h"
#include "component/info/HistogramComponent.h"
#include "system/Format.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/control/AreaControl.h"

namespace {

using Component::computeHistogram;
using Color = std::array<std::uint8_t, 3>;

constexpr Color kLuma{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

Media::ImageBuffer frameOf(std::initializer_list<std::array<std::uint8_t, 3>> pixels) {
    Media::ImageBuffer image(Media::ImageFormat::kRGBA);
    image.allocate(static_cast<std::uint32_t>(pixels.size()), 1);
    std::uint8_t* p = image.row(0);
    for (const auto& rgb : pixels) {
        p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = 255;
        p += 4;
    }
    return image;
}

TEST(HistogramComponentTest, FiguresPerChannel) {
    struct Case {
        const char* name;
        Media::ImageBuffer frame;
        Color channel;
        float minimum, maximum, average, median;
    };
    const Case cases[] = {
        {"black", frameOf({{0, 0, 0}}), kLuma, 0, 0, 0, 0},
        {"grey 128", frameOf({{128, 128, 128}, {128, 128, 128}}), kGreen, 50.196f, 50.196f, 50.196f, 50.196f},
        // The first bin already holds half of the pixels.
        {"black and white", frameOf({{0, 0, 0}, {255, 255, 255}}), kLuma, 0, 100, 50, 0},
        {"red, red pane", frameOf({{255, 0, 0}}), kRed, 100, 100, 100, 100},
        {"red, blue pane", frameOf({{255, 0, 0}}), kBlue, 0, 0, 0, 0},
        // 255 × 0.299 = 76.245, rounded to 76.
        {"red, luminance", frameOf({{255, 0, 0}}), kLuma, 29.804f, 29.804f, 29.804f, 29.804f},
        // Any colour that is no single channel measures the luminance.
        {"red, other colour", frameOf({{255, 0, 0}}), Color{255, 255, 0}, 29.804f, 29.804f, 29.804f, 29.804f},
    };
    for (const Case& c : cases) {
        const Component::HistogramResult r = computeHistogram(c.frame, c.channel);
        EXPECT_NEAR(r.statistics.minimum, c.minimum, 1e-3) << c.name;
        EXPECT_NEAR(r.statistics.maximum, c.maximum, 1e-3) << c.name;
        EXPECT_NEAR(r.statistics.average, c.average, 1e-3) << c.name;
        EXPECT_NEAR(r.statistics.median, c.median, 1e-3) << c.name;
        float total = 0;
        for (float bin : r.bins) total += bin;
        EXPECT_FLOAT_EQ(total, 8192.0f) << c.name;
    }
    // Half of the pixels spread one a bin over 0 .. 11, the other half at 255: half is reached at bin 11,
    // however the fractional bin weights (8192 ÷ 24 a pixel) add up.
    Media::ImageBuffer spread(Media::ImageFormat::kRGBA);
    spread.allocate(24, 1);
    for (std::uint32_t x = 0; x < 24; ++x) {
        std::uint8_t* p = spread.row(0) + x * 4;
        p[0] = static_cast<std::uint8_t>(x < 12 ? x : 255), p[1] = p[2] = 0, p[3] = 255;
    }
    EXPECT_NEAR(computeHistogram(spread, kRed).statistics.median, 11 * 100.0f / 255, 1e-3);
    // No pixels, no figures (and no division by zero).
    const Component::HistogramResult empty = computeHistogram(Media::ImageBuffer(Media::ImageFormat::kRGBA), kLuma);
    EXPECT_EQ(empty.statistics.average, 0.0f);
}

// Past 2^24 pixels a 32-bit sum of full-scale values, or the pixel count times 255, no longer fits; the
// figures stay exact. The top half white, the bottom half black: half of the pixels sit in the first bin.
TEST(HistogramComponentTest, FramesOfManyMillionPixelsKeepExactFigures) {
    Media::ImageBuffer frame(Media::ImageFormat::kRGBA);
    frame.allocate(8192, 2112);
    for (std::uint32_t y = 0; y < frame.height; ++y)
        std::memset(frame.row(y), y < frame.height / 2 ? 255 : 0, std::size_t{frame.width} * 4);
    const Component::HistogramResult r = computeHistogram(frame, kLuma);
    EXPECT_NEAR(r.statistics.minimum, 0, 1e-3);
    EXPECT_NEAR(r.statistics.maximum, 100, 1e-3);
    EXPECT_NEAR(r.statistics.average, 50, 1e-3);
    EXPECT_NEAR(r.statistics.median, 0, 1e-3);
    EXPECT_FLOAT_EQ(r.bins[0], 4096.0f);
    EXPECT_FLOAT_EQ(r.bins[255], 4096.0f);
    std::memset(frame.data(), 255, frame.size);
    EXPECT_NEAR(computeHistogram(frame, kRed).statistics.average, 100, 1e-3);
}

TEST(HistogramComponentTest, TheStatisticsTextHasFourAlignedLines) {
    Component::HistogramStatistics s;
    s.minimum = s.maximum = s.average = s.median = 50.196f;
    EXPECT_EQ(Component::HistogramComponent::formatStatistics(s),
              L"最小:  50.2\n最大:  50.2\n平均:  50.2\n中央:  50.2");
    s = {0, 100, 50, 0};
    EXPECT_EQ(Component::HistogramComponent::formatStatistics(s),
              L"最小:   0.0\n最大: 100.0\n平均:  50.0\n中央:   0.0");
}

// The labels come from the loaded language's name table; however long a translation is, the text stays
// within 512 characters.
TEST(HistogramComponentTest, TheLabelsAreTranslatedAndTheTextStaysWithin512Characters) {
    System::Singleton<Translate::TranslateService> translate;
    Translate::TranslateService& names = *translate.instance();
    names.nameTable[L"最小"] = L"Min";
    names.nameTable[L"中央"] = L"Median";
    Translate::translationActive = true;
    const std::wstring translated = Component::HistogramComponent::formatStatistics({0, 100, 50, 0});
    names.nameTable[L"最小"] = std::wstring(600, L'x');
    const std::wstring cut = Component::HistogramComponent::formatStatistics({0, 100, 50, 0});
    Translate::translationActive = false;
    EXPECT_EQ(translated, L"Min:   0.0\n最大: 100.0\n平均:  50.0\nMedian:   0.0");
    EXPECT_EQ(cut, std::wstring(512, L'x'));
}

// A bin holding half the pixels (4096 of 8192) fills its column: 256 rows, from the bottom.
TEST(HistogramComponentTest, BarsFillTheirColumnsFromTheBottomInThePanesColour) {
    Component::HistogramPane pane(kRed);
    pane.drawHistogram(frameOf({{0, 0, 0}, {255, 128, 0}}));
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = pane.image.row(y) + x * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    const std::vector<int> bar{255, 96, 96, 255}, none{0, 0, 0, 0};
    EXPECT_EQ(pixel(0, 0), bar);
    EXPECT_EQ(pixel(0, 255), bar);
    EXPECT_EQ(pixel(255, 0), bar);
    EXPECT_EQ(pixel(1, 255), none);
    EXPECT_EQ(pixel(128, 255), none);
    // A second frame replaces the first.
    pane.drawHistogram(frameOf({{128, 0, 0}}));
    EXPECT_EQ(pixel(0, 255), none);
    EXPECT_EQ(pixel(128, 0), bar);
    EXPECT_NEAR(pane.statistics.average, 50.196f, 1e-3);
}

// The statistics column takes the edit-control font of the style (14 in the fixture's style), not the
// control font (12): its width is measured with it and its text drawn with it.
class HistogramStatisticsFont : public ControlTest::Fixture {};

TEST_F(HistogramStatisticsFont, TheColumnIsMeasuredAndDrawnInTheEditControlFont) {
    const auto control = resources->textFormats[0].get();
    const auto edit = resources->textFormats[2].get();
    ASSERT_LT(control->fontSize(), edit->fontSize());
    const auto width = [](const auto& format, const wchar_t* text) {
        return Control::textSize(*Control::makeTextLayout(format, text)).width;
    };
    EXPECT_GE(Component::HistogramComponent::measureLabelWidth(), width(edit, L"最小") + width(edit, L": 100.0") + 10);

    Control::AreaControl pane(&*container, 0, 0, 200, 150);
    Component::HistogramTextControl column(&pane, 0, 0, 0, 0);
    container->procMove();
    ASSERT_EQ(column.fullRect.width, 200);
    column.text = Component::HistogramComponent::formatStatistics({0, 100, 50, 0});
    column.procPaint();
    // Text is antialiased: a pixel with more than half the text colour's green is ink.
    int lowestInk = -1;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            if (((pixel(x, y) >> 8) & 0xff) > 0xa0) lowestInk = y;
    // Four lines at the larger size reach below where four lines of the control font end (drawn 2 down).
    EXPECT_GT(lowestInk, 2 + Control::textSize(*Control::makeTextLayout(control, column.text)).height);
    EXPECT_LE(lowestInk, 2 + Control::textSize(*Control::makeTextLayout(edit, column.text)).height);
}

}  // namespace
