// 図形 through the render service: every built-in figure at its size, aspect and colour, the outline width,
// nothing for a size below a pixel, an SVG file by drop and the fallback for a file that does not load.

#include <cmath>

#include "FixedMovement.h"
#include "InputDrawing.h"
#include "effects/FigureLoad.h"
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
        EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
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

// A track-bar script may give any line width: one that is no number draws as the widest line does, with
// round corners too (the shape with rounded corners), and one below zero, however far, draws nothing.
TEST_F(FigureLoadTest, ScriptLineWidthsBeyondTheRangeDrawAsTheNearestEnd) {
    std::vector<Image> widest;
    for (const bool round : {false, true}) {
        auto figure = addFigure(3, 16);  // 三角形
        figure->roundCorners.value = round;
        widest.push_back(renderFrame());
        scene().detachObject(*object);
        refreshLanes();
    }
    ASSERT_FALSE(imagesMatch(widest[0], widest[1], kHalfRelative)) << "round corners change the shape";
    struct Case {
        const char* name;
        double lineWidth;
        bool nothing;
    };
    const Case cases[] = {
        {"no number", std::nan(""), false}, {"far below zero", -HUGE_VAL, true}, {"below zero", -5, true}};
    std::vector<std::unique_ptr<FilterTest::FixedMovement>> movements;
    for (const Case& c : cases) {
        for (const bool round : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (round ? ", round corners" : ""));
            movements.push_back(std::make_unique<FilterTest::FixedMovement>(c.lineWidth));
            auto figure = addFigure(3, 16);
            figure->roundCorners.value = round;
            figure->lineWidth.assignMovement(*movements.back());
            const ::Test::LogCapture log;
            const Image frame = renderFrame();
            ASSERT_EQ(frame.width, kWidth);
            EXPECT_EQ(log.count("ERROR"), 0u) << "the frame is drawn without a failure";
            EXPECT_TRUE(imagesMatch(frame, c.nothing ? backgroundImage() : widest[round ? 1 : 0], kHalfRelative));
            scene().detachObject(*object);
            refreshLanes();
        }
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

    // Chosen in the setting window, a file that does not load is not kept.
    figure->figure.setFilePath(writeFile("broken.svg", "not a drawing").c_str());
    Effect::ItemCommandRequest changed;
    changed.kind = Effect::ItemCommandRequest::ItemChanged;
    changed.item = &figure->figure;
    EXPECT_FALSE(figure->itemCommand(changed));
    EXPECT_EQ(figure->figure.value, 1);
    EXPECT_TRUE(figure->figure.path().empty());
    EXPECT_EQ(figure->getDisplayName(), L"円");

    // A file that became unreadable after it was chosen draws nothing.
    figure->figure.setFilePath(writeFile("gone.svg", "").c_str());
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative));
}

}  // namespace
