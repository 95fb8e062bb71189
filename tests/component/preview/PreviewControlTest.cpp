// The preview pane drawn into a real window target: a 4 × 2 frame at 200 % nearest-sampled, fitted into a
// smaller pane box-averaged, the outside colour around it; the wheel's zoom steps and the middle-button
// pan through the dispatcher; the zoom menu from system.conf.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "component/preview/PreviewControl.h"
#include "media/PreviewImage.h"
#include "platform/ui/Menu.h"
#include "window/MenuDisplay.h"
#include "window/control/ControlFixture.h"
#include "window/model/PopupMenu.h"

namespace {

using namespace ControlTest;

constexpr std::uint32_t kOutside = 0x00ff80;

// Rows: red green blue white / black white black red.
void fillFrame(Media::PreviewImage& image) {
    image.write([](Media::ImageBuffer& frame) {
        frame.allocate(4, 2);
        const std::uint32_t colors[8] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff,
                                         0x000000, 0xffffff, 0x000000, 0xff0000};
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < 4; ++x) {
                std::uint8_t* p = frame.row(y) + 4 * x;
                const std::uint32_t c = colors[y * 4 + x];
                p[0] = static_cast<std::uint8_t>(c >> 16);
                p[1] = static_cast<std::uint8_t>(c >> 8);
                p[2] = static_cast<std::uint8_t>(c);
                p[3] = 0;  // ignored: the frame is shown opaque
            }
    });
}

class PreviewControlTest : public Fixture {
protected:
    void SetUp() override {
        folder.writeInstall("system.conf", "[Config]\nPreviewZoom=0,50,x,-5,1200\n");
        Fixture::SetUp();
    }
    std::string extraStyle() const override {
        return "OutsideDisplay=00ff80\nAnchor=ff00ff\nAnchorEdge=ff00ff\nAnchorSelect=ff00ff\nAnchorHover=ff00ff\n";
    }
    System::Config::Group config{"Test.preview"};
    System::Config::Int zoom{config, "DisplayZoom", 0};
    // A frame of width × height whose every byte is value.
    void writeEvenFrame(std::uint32_t width, std::uint32_t height, std::uint8_t value) {
        image.write([&](Media::ImageBuffer& frame) {
            frame.allocate(width, height);
            std::fill(frame.data(), frame.data() + frame.size, value);
        });
    }
    Media::PreviewImage image;
};

TEST_F(PreviewControlTest, TwoHundredPercentSamplesNearestAndFitAveragesBoxes) {
    fillFrame(image);
    {
        zoom = 200;
        // 12 x 8 pane: the 8 x 4 frame sits at (2, 2) inside it.
        Component::PreviewControl pane(zoom, &*container, 10, 10, 12, 8);
        pane.setPreviewImage(image);
        EXPECT_FALSE(pane.scrollBarsShown());
        EXPECT_EQ(pixel(10, 10), kOutside);
        EXPECT_EQ(pixel(21, 17), kOutside);
        const std::uint32_t expected[2][4] = {{0xff0000, 0x00ff00, 0x0000ff, 0xffffff},
                                              {0x000000, 0xffffff, 0x000000, 0xff0000}};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(12 + x, 12 + y), expected[y / 2][x / 2]) << x << "," << y;
        EXPECT_EQ(pixel(11, 12), kOutside);
        EXPECT_EQ(pixel(20, 12), kOutside);
    }
    {
        zoom = 0;
        // 4 x 1 pane: the frame fits at 2 x 1 in the middle, each pixel the mean of a 2 x 2 block.
        Component::PreviewControl pane(zoom, &*container, 40, 40, 4, 1);
        pane.setPreviewImage(image);
        EXPECT_EQ(pane.getFitZoom(), 50);
        EXPECT_EQ(pixel(40, 40), kOutside);
        EXPECT_EQ(pixel(43, 40), kOutside);
        const auto near = [](std::uint32_t got, int r, int g, int b) {
            return std::abs(int(got >> 16) - r) <= 3 && std::abs(int((got >> 8) & 0xff) - g) <= 3 &&
                   std::abs(int(got & 0xff) - b) <= 3;
        };
        EXPECT_TRUE(near(pixel(41, 40), 128, 128, 64)) << std::hex << pixel(41, 40);
        EXPECT_TRUE(near(pixel(42, 40), 128, 64, 128)) << std::hex << pixel(42, 40);
    }
}

// Playback's frames of one size are converted into the pane's bitmap in place; what the pane shows is the
// new frame all the same, and a bitmap someone else still holds is never written over.
TEST_F(PreviewControlTest, PlayedFramesOfOneSizeReuseTheBitmapAndShowTheNewFrame) {
    zoom = 200;
    Component::PreviewControl pane(zoom, &*container, 10, 10, 12, 8);
    const auto playFrame = [&](std::uint32_t w, std::uint32_t h, std::uint8_t red) {
        image.write([&](Media::ImageBuffer& frame) {
            frame.allocate(w, h);
            for (std::uint32_t y = 0; y < h; ++y)
                for (std::uint32_t x = 0; x < w; ++x) {
                    std::uint8_t* p = frame.row(y) + 4 * x;
                    p[0] = red, p[1] = static_cast<std::uint8_t>(40 * x), p[2] = static_cast<std::uint8_t>(90 * y);
                    p[3] = 0;
                }
        });
        pane.setPlayerImage(image);
    };
    const auto expectShown = [&](std::uint8_t red, const char* what) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(pixel(12 + x, 12 + y), (std::uint32_t{red} << 16) | ((40u * (x / 2)) << 8) | (90u * (y / 2)))
                    << what << " at " << x << "," << y;
    };
    playFrame(4, 2, 10);
    expectShown(10, "the first frame");
    const Platform::Draw2d::Bitmap* first = pane.bitmap().get();
    playFrame(4, 2, 200);
    EXPECT_EQ(pane.bitmap().get(), first) << "the same size reuses the bitmap";
    expectShown(200, "the next frame, written in place");

    const std::shared_ptr<Platform::Draw2d::Bitmap> held = pane.bitmap();
    playFrame(4, 2, 60);
    EXPECT_NE(pane.bitmap().get(), held.get());
    expectShown(60, "a frame while the old bitmap is held elsewhere");
    EXPECT_EQ(held->pixels()[2], 200) << "the held bitmap keeps its picture";

    playFrame(3, 2, 90);
    EXPECT_EQ(pane.bitmap()->width(), 3u);
}

TEST_F(PreviewControlTest, WheelZoomPanAndTheZoomMenu) {
    // A 40 x 20 frame in a 200 x 100 pane fits at 500 %.
    writeEvenFrame(40, 20, 200);
    zoom = 0;
    Component::PreviewControl pane(zoom, &*container, 0, 0, 200, 100);
    pane.setPreviewImage(image);
    EXPECT_EQ(pane.getFitZoom(), 500);
    pane.zoomByWheel(120);
    EXPECT_EQ(zoom, 600);
    pane.setZoom(0);
    pane.zoomByWheel(-120);
    EXPECT_EQ(zoom, 400);
    EXPECT_FALSE(pane.scrollBarsShown());
    // 1200 %: 480 x 240 content, the 180 x 80 view beside the bars centred on it.
    pane.setZoom(1200);
    EXPECT_TRUE(pane.scrollBarsShown());
    EXPECT_EQ(pane.scrollX(), 150);
    EXPECT_EQ(pane.scrollY(), 80);
    EXPECT_TRUE(pane.horizontalBar.visible);
    EXPECT_EQ(pane.video.controlRect.width, 200 - 20);
    // A middle-button drag pans against the pointer.
    at(Message::MouseMove, 100, 50);
    at(Message::MButtonDown, 100, 50, Ui::MouseMiddle);
    at(Message::MouseMove, 70, 30, Ui::MouseMiddle);
    EXPECT_EQ(pane.scrollX(), 180);
    EXPECT_EQ(pane.scrollY(), 100);
    at(Message::MouseMove, 400, 300, Ui::MouseMiddle);  // held at the far ends
    EXPECT_EQ(pane.scrollX(), 0);
    EXPECT_EQ(pane.scrollY(), 0);
    at(Message::MButtonUp, 400, 300);
    // The zoom menu: system.conf's list, the current zoom checked, a choice applied.
    Ui::MenuItems shown;
    Ui::Testing::scriptPopupMenuChoice([&shown](const Ui::MenuItems& items) -> std::uint32_t {
        shown = items;
        for (const Ui::MenuItem& item : items)
            if (item.text == L"WindowSize") return item.id;
        return 0;
    });
    Window::installPopupMenuDisplay();
    {
        Window::PopupMenu menu;
        Component::showZoomMenu(pane, menu);
        menu.show();
    }
    Window::removePopupMenuDisplay();
    std::vector<std::wstring> texts;
    for (const Ui::MenuItem& item : shown) {
        texts.push_back(item.text + (item.checked ? L"*" : L""));
        EXPECT_TRUE(item.radioCheck) << "one zoom of a list: the radio look";
    }
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"WindowSize", L"50%", L"1200%*"}));
    EXPECT_EQ(zoom, 0);
    EXPECT_FALSE(pane.scrollBarsShown());
}

// The bars take strips of the pane: a zoomed frame is centred in the view beside them and scrolls until
// its right and bottom edges are in view, also on an axis that would fit the pane without the bars.
TEST_F(PreviewControlTest, AZoomedFrameScrollsToEveryEdgeBesideTheBars) {
    struct Case {
        std::uint32_t w, h;
        std::int32_t zoom;
        const char* why;
    };
    const Case cases[] = {
        {40, 20, 1200, "480 x 240 in a 200 x 100 pane"},
        {38, 40, 500, "190 wide: fits the pane's 200, not the 180 beside the vertical bar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        image.write([&c](Media::ImageBuffer& frame) {
            frame.allocate(c.w, c.h);
            std::fill(frame.data(), frame.data() + frame.size, std::uint8_t{200});
        });
        zoom = 0;
        Component::PreviewControl pane(zoom, &*container, 0, 0, 200, 100);
        pane.setPreviewImage(image);
        pane.setZoom(c.zoom);
        ASSERT_TRUE(pane.scrollBarsShown());
        const float viewW = static_cast<float>(pane.video.controlRect.width);
        const float viewH = static_cast<float>(pane.video.controlRect.height);
        ASSERT_EQ(viewW, 180);
        ASSERT_EQ(viewH, 80);
        Component::PreviewImageLayout rect = pane.getImageRect();
        EXPECT_NEAR((rect.left + rect.right) / 2, viewW / 2, 1) << "starts centred in the view";
        EXPECT_NEAR((rect.top + rect.bottom) / 2, viewH / 2, 1);
        // A middle-button pan to the far bottom right, then back to the top left.
        at(Message::MouseMove, 100, 50);
        at(Message::MButtonDown, 100, 50, Ui::MouseMiddle);
        at(Message::MouseMove, -400, -300, Ui::MouseMiddle);
        rect = pane.getImageRect();
        EXPECT_FLOAT_EQ(rect.right, viewW);
        EXPECT_FLOAT_EQ(rect.bottom, viewH);
        at(Message::MouseMove, 600, 400, Ui::MouseMiddle);
        rect = pane.getImageRect();
        EXPECT_FLOAT_EQ(rect.left, 0);
        EXPECT_FLOAT_EQ(rect.top, 0);
        at(Message::MButtonUp, 600, 400);
        // The bar's thumb spans the view's share of the content.
        EXPECT_EQ(pane.horizontalBar.last - pane.horizontalBar.first + 1, 180);
    }
}

// The bars' own gestures move the frame, and a resized pane keeps the frame's point at the view's centre.
TEST_F(PreviewControlTest, TheBarsScrollTheFrameAndAResizeKeepsTheViewCentre) {
    writeEvenFrame(40, 20, 200);
    zoom = 0;
    Component::PreviewControl pane(zoom, &*container, 0, 0, 200, 100);
    pane.setPreviewImage(image);
    pane.setZoom(1200);  // 480 x 240 content, a 180 x 80 view
    ASSERT_TRUE(pane.scrollBarsShown());
    ASSERT_EQ(pane.scrollX(), 150);
    ASSERT_EQ(pane.scrollY(), 80);
    // The bars' far arrows, clicked.
    const Window::ControlRect& across = pane.horizontalBar.controlRect;
    click(across.left + across.width - 3, across.top + across.height / 2);
    EXPECT_GT(pane.scrollX(), 150);
    const Window::ControlRect& down = pane.verticalBar.controlRect;
    click(down.left + down.width / 2, down.top + down.height - 3);
    EXPECT_GT(pane.scrollY(), 80);
    Component::PreviewImageLayout rect = pane.getImageRect();
    EXPECT_FLOAT_EQ(rect.left, static_cast<float>(-pane.scrollX())) << "the frame follows the bar";
    EXPECT_FLOAT_EQ(rect.top, static_cast<float>(-pane.scrollY()));
    EXPECT_EQ(pane.horizontalBar.first, pane.scrollX());
    EXPECT_EQ(pane.verticalBar.first, pane.scrollY());

    // 300 x 150: a 280 x 130 view on the same content, centred on the same content point.
    const double centreX = (pane.scrollX() + 90) / 480.0, centreY = (pane.scrollY() + 40) / 240.0;
    pane.w = 300;
    pane.h = 150;
    container->procMove();
    ASSERT_EQ(pane.video.controlRect.width, 280);
    ASSERT_EQ(pane.video.controlRect.height, 130);
    EXPECT_NEAR((pane.scrollX() + 140) / 480.0, centreX, 1.0 / 480);
    EXPECT_NEAR((pane.scrollY() + 65) / 240.0, centreY, 1.0 / 240);
    EXPECT_EQ(pane.horizontalBar.last - pane.horizontalBar.first + 1, 280) << "the page is the new view";
    rect = pane.getImageRect();
    EXPECT_FLOAT_EQ(rect.left, static_cast<float>(-pane.scrollX()));
}

// An anchor at the frame's centre is drawn there, in the pane's own place in the window.
TEST_F(PreviewControlTest, AnchorsAreDrawnAtTheirPlaceOverTheFrame) {
    writeEvenFrame(40, 20, 0);
    zoom = 0;
    Component::PreviewControl pane(zoom, &*container, 60, 40, 100, 50);
    Anchor::AnchorList list;
    Anchor::AnchorItem cross(Anchor::AnchorKind::kCrossMarker, 0, nullptr, nullptr, 0);
    cross.points = {{0.0f, 0.0f}};
    list.items.push_back(cross);
    std::mutex mutex;
    bool fresh = true;
    pane.setPreviewImage(image, {&list, &mutex, &fresh});
    EXPECT_FALSE(fresh);
    ASSERT_EQ(pane.video.anchors.items.size(), 1u);
    constexpr std::uint32_t kAnchor = 0xff00ff;
    // The frame fills the pane: its centre is at (110, 65) of the window.
    EXPECT_TRUE(anyPixel(100, 55, 121, 76, kAnchor));
    EXPECT_FALSE(anyPixel(125, 0, 320, 200, kAnchor));
    EXPECT_FALSE(anyPixel(0, 80, 320, 200, kAnchor));
}

// While the frame fits, the bars are hidden and their strips belong to the frame: the pointer over the
// squares where their arrows were is over the frame, not over an arrow nobody can see; shown again, the
// arrows take their places back.
TEST_F(PreviewControlTest, HiddenBarsLeaveTheirArrowsPlacesToTheFrame) {
    writeEvenFrame(40, 20, 200);
    zoom = 0;
    Component::PreviewControl pane(zoom, &*container, 0, 0, 200, 100);
    pane.setPreviewImage(image);
    struct Spot {
        int x, y;
        const Control::RepeatClickButtonControl& arrow;
    };
    const Spot spots[] = {
        {5, 95, pane.horizontalBar.decrementArrow},
        {170, 95, pane.horizontalBar.incrementArrow},
        {195, 5, pane.verticalBar.decrementArrow},
        {195, 75, pane.verticalBar.incrementArrow},
    };
    const auto expectOverFrame = [&](const char* what) {
        for (const Spot& spot : spots) {
            at(Message::MouseMove, spot.x, spot.y);
            EXPECT_TRUE(pane.video.hovered) << what << " at " << spot.x << "," << spot.y;
            EXPECT_FALSE(spot.arrow.hovered) << what << " at " << spot.x << "," << spot.y;
        }
    };
    ASSERT_FALSE(pane.scrollBarsShown());
    expectOverFrame("before the bars were ever shown");
    pane.setZoom(1200);
    ASSERT_TRUE(pane.scrollBarsShown());
    for (const Spot& spot : spots) {
        at(Message::MouseMove, spot.x, spot.y);
        EXPECT_TRUE(spot.arrow.hovered) << spot.x << "," << spot.y;
    }
    pane.setZoom(0);
    ASSERT_FALSE(pane.scrollBarsShown());
    expectOverFrame("after the bars were hidden again");
}

}  // namespace
