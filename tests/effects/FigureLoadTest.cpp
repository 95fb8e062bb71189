// 図形 through the render service: every built-in figure at its size, aspect and colour, the outline width
// and its round corners, nothing for a size below a pixel, an SVG file by drop and the fallback for a file
// that does not load.

#include <cmath>
#include <limits>

#include "InputDrawing.h"
#include "effects/FigureLoad.h"
#include "effects/FixedMovement.h"
#include "media/ResourceBuffer.h"
#include "support/LogCapture.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class FigureLoadTest : public InputDrawing {
protected:
    std::shared_ptr<Effect::FigureLoad> addFigure(std::int32_t value, double size) {
        auto figure = addInput<Effect::FigureLoad>(L"図形");
        figure->figure.selectOption(value);
        figure->size.setValue(size, 0);
        figure->color.setRgb(0xff8000);
        return figure;
    }
    const Px orange = {1, 128 / 255.0f, 0, 1};
};

TEST_F(FigureLoadTest, EveryBuiltInFigureIsDrawnAtItsSizeInItsColour) {
    const float colour[4] = {orange[0], orange[1], orange[2], 1};
    for (std::int32_t value = 1; value <= 7; ++value) {
        SCOPED_TRACE(value);
        addFigure(value, 16);
        auto drawn = resources->figures.createFigureImage(value, kWidth, kHeight, 16, 16, colour, 4000, false);
        ASSERT_NE(drawn, nullptr);
        const Image figure = MediaTest::readImage(*drawn);
        const Image frame = renderFrame();
        EXPECT_TRUE(imagesMatch(frame, centred(figure), kHalfRelative));
        // Every shape covers its centre; only the square reaches the corner of its box.
        EXPECT_TRUE(imagesMatch(uniform(1, 1, pixelOf(frame, 32, 18)), uniform(1, 1, orange), kHalfRelative));
        EXPECT_TRUE(imagesMatch(uniform(1, 1, pixelOf(frame, 24, 10)), uniform(1, 1, value == 2 ? orange : background),
                                kHalfRelative));
        scene().detachObject(*object);
        refreshLanes();
    }
    // 背景 covers the whole frame whatever the size.
    addFigure(0, 16);
    EXPECT_TRUE(imagesMatch(renderFrame(), uniform(kWidth, kHeight, orange), kHalfRelative));
}

TEST_F(FigureLoadTest, AspectNarrowsOrLowersTheImageAndTooSmallDrawsNothing) {
    struct Case {
        double size, aspect;
        std::uint32_t width, height;
    };
    const Case cases[] = {{16, 0, 16, 16},   {16, 50, 8, 16},   {16, -50, 16, 8},
                          {15.5, 0, 16, 16}, {16, 99.99, 0, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " / " << c.aspect);
        auto figure = addFigure(2, c.size);  // 四角形, filled: a solid block of the image's size
        figure->aspect.setValue(c.aspect, 0);
        const Image expected = c.width ? centred(uniform(c.width, c.height, orange)) : backgroundImage();
        const ::Test::LogCapture log;
        EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
        EXPECT_EQ(log.count("ERROR"), 0u) << "the frame is drawn without a failure";
        scene().detachObject(*object);
        refreshLanes();
    }
}

// A script's movement may give any number. A size past what an int holds is as wide as an image can be
// (it drew nothing, its conversion to a pixel count being undefined); no number and sizes below zero draw
// nothing; an aspect that is no number narrows nothing; a line width that is no number is 0, with round
// corners or without (it filled the figure without them), and one far below zero draws nothing as one
// below zero does, without failing the frame.
TEST_F(FigureLoadTest, ValuesFarPastTheirRangeDrawAsTheNearestSoundValue) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The float just above -100: the height is the width × 7.6e-8, a strip of 229 rows under a width of 3e9.
    const double thinnest = std::nextafter(-100.0f, 0.0f);
    enum Shown { Nothing, Block, WholeFrame };  // the 16 × 16 block or all of the frame in the colour
    struct Case {
        const char* what;
        double size, aspect, lineWidth;
        bool round;
        Shown shown;
    };
    const Case cases[] = {
        {"wider than an int", 3.0e9, thinnest, 4000, false, WholeFrame},
        {"no size", kNaN, 0, 4000, false, Nothing},
        {"size far below zero", -1.0e12, 0, 4000, false, Nothing},
        {"no aspect", 16, kNaN, 4000, false, Block},
        {"line width 0", 16, 0, 0, false, Nothing},
        {"no line width", 16, 0, kNaN, false, Nothing},
        {"no line width, round corners", 16, 0, kNaN, true, Nothing},
        {"line width below zero, round corners", 16, 0, -5, true, Nothing},
        {"line width far below zero", 16, 0, -HUGE_VAL, false, Nothing},
        {"line width far below zero, round corners", 16, 0, -HUGE_VAL, true, Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The movements outlive the figure that points at them.
        const FilterTest::FixedMovement size(c.size), aspect(c.aspect), lineWidth(c.lineWidth);
        auto figure = addFigure(2, 16);  // 四角形
        figure->size.assignMovement(size);
        figure->aspect.assignMovement(aspect);
        figure->lineWidth.assignMovement(lineWidth);
        figure->roundCorners.value = c.round;
        const Image expected = c.shown == WholeFrame ? uniform(kWidth, kHeight, orange)
                               : c.shown == Block    ? centred(uniform(16, 16, orange))
                                                     : backgroundImage();
        const ::Test::LogCapture log;
        EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
        EXPECT_EQ(log.count("ERROR"), 0u) << "the frame is drawn without a failure";
        scene().detachObject(*object);
        refreshLanes();
    }
}

TEST_F(FigureLoadTest, LineWidthLeavesTheInsideOpen) {
    auto figure = addFigure(2, 16);
    figure->lineWidth.setValue(2, 0);
    const Image frame = renderFrame();
    EXPECT_TRUE(imagesMatch(uniform(1, 1, pixelOf(frame, 32, 18)), uniform(1, 1, background), kHalfRelative));
    EXPECT_TRUE(imagesMatch(uniform(1, 1, pixelOf(frame, 24, 18)), uniform(1, 1, orange), kHalfRelative));
}

TEST_F(FigureLoadTest, RoundCornersRoundOffTheOutlinesCorners) {
    // 四角形 16 × 16 at (24, 10) with a line of 4: its corner pixel is covered by a square join and
    // only about a third by a round one; the middle of the top edge is covered either way.
    for (const bool round : {false, true}) {
        SCOPED_TRACE(round);
        auto figure = addFigure(2, 16);
        figure->lineWidth.setValue(4, 0);
        figure->roundCorners.value = round;
        const Image frame = renderFrame();
        EXPECT_TRUE(imagesMatch(uniform(1, 1, pixelOf(frame, 32, 10)), uniform(1, 1, orange), kHalfRelative));
        EXPECT_EQ(bool(imagesMatch(uniform(1, 1, pixelOf(frame, 24, 10)), uniform(1, 1, orange), kHalfRelative)),
                  !round);
        EXPECT_TRUE(imagesMatch(uniform(1, 1, pixelOf(frame, 32, 18)), uniform(1, 1, background), kHalfRelative));
        scene().detachObject(*object);
        refreshLanes();
    }
}

TEST_F(FigureLoadTest, ADroppedSvgFileIsDrawnAndAnUnreadableChoiceFallsBackToTheCircle) {
    const std::wstring svg =
        writeFile("block.svg",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
                  "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#000000\"/></svg>");
    auto figure = addFigure(1, 8);
    EXPECT_TRUE(figure->canDropFile({svg}));
    EXPECT_FALSE(figure->canDropFile({writeFile("table.csv", "a,b\n")}));

    Effect::ItemCommandRequest drop;
    drop.kind = Effect::ItemCommandRequest::FileDropped;
    drop.path = svg;
    EXPECT_TRUE(figure->itemCommand(drop));
    EXPECT_EQ(figure->figure.value, -1);
    EXPECT_EQ(figure->getDisplayName(), L"block.svg");
    // One colour throughout: the drawing takes the item's colour.
    EXPECT_TRUE(imagesMatch(renderFrame(), centred(uniform(8, 8, orange)), kHalfRelative));

    // Drawing programs write the fill in a style attribute: one colour throughout all the same.
    drop.path = writeFile("styled.svg",
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
                          "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" style=\"fill:#000000;stroke:none\"/>"
                          "<rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" style=\"fill:#000000\"/></svg>");
    EXPECT_TRUE(figure->itemCommand(drop));
    EXPECT_EQ(figure->getDisplayName(), L"styled.svg");
    EXPECT_TRUE(imagesMatch(renderFrame(), centred(uniform(8, 8, orange)), kHalfRelative));

    // Chosen in the setting window, a file that does not load is not kept.
    figure->figure.setFilePath(writeFile("broken.svg", "not a drawing").c_str());
    Effect::ItemCommandRequest changed;
    changed.kind = Effect::ItemCommandRequest::ItemChanged;
    changed.item = &figure->figure;
    {
        // With no main window to show it on, the refusal is still logged, with the box's text.
        const ::Test::LogCapture log;
        EXPECT_FALSE(figure->itemCommand(changed));
        const auto errors = log.ofType("ERROR");
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back().place, "Dialog::postError");
        EXPECT_EQ(errors.back().message, "show error dialog.\nこのファイルには対応していません");
    }
    EXPECT_EQ(figure->figure.value, 1);
    EXPECT_TRUE(figure->figure.path().empty());
    EXPECT_EQ(figure->getDisplayName(), L"円");

    // A file that became unreadable after it was chosen draws nothing.
    figure->figure.setFilePath(writeFile("gone.svg", "").c_str());
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative));
}

}  // namespace
