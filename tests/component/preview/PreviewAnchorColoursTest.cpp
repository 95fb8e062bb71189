// The colours of a moving object's section points in the installed program's edit preview: the point the
// object setting window has selected is drawn in "AnchorIn" and, while the window shows sections as point
// pairs, the point after it in "AnchorOut"; the window's mode and cursor decide which points those are.

#include <cstdlib>
#include <string>
#include <vector>

#include "PreviewEditProgramFixture.h"
#include "component/setting/SettingComponent.h"
#include "platform/ui/TestHooks.h"
#include "system/Singleton.h"

namespace {

using PreviewTest::PreviewProgram;

// The installed style's colours.
constexpr std::uint32_t kAnchorIn = 0x40A0FF;
constexpr std::uint32_t kAnchorOut = 0xFFA040;

class PreviewAnchorColoursTest : public PreviewProgram {
protected:
    // The section point anchor k of the object in the shown frame, or null.
    const Anchor::AnchorItem* sectionAnchor(const std::shared_ptr<Edit::Object>& object, std::uint32_t k) const {
        for (const Anchor::AnchorItem* item : preview->preview.video.hitList)
            if (item->object == object && item->index == k && (item->flags & Anchor::AnchorFlag::kSectionPoint))
                return item;
        return nullptr;
    }
    // How many pixels of the main window around the anchor's outline show the colour's hue. The outline is
    // thin and dashed, so most of its pixels are its colour blended with the black edge or the frame; of
    // what else the preview draws there (a white figure, the red path and "Anchor"), nothing is blue or
    // orange.
    static int pixelsOfHue(const std::vector<std::uint32_t>& pixels, int width, int height, int left, int top,
                           const Anchor::AnchorItem& anchor, std::uint32_t colour) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const Anchor::Point& p : anchor.screen) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        int count = 0;
        for (int y = top + static_cast<int>(y0) - 2; y <= top + static_cast<int>(y1) + 2; ++y)
            for (int x = left + static_cast<int>(x0) - 2; x <= left + static_cast<int>(x1) + 2; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
                const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                          b = static_cast<int>(p & 0xFF);
                const bool blue = b - r > 50 && g > r;
                const bool orange = r > g && g - b > 40;
                count += colour == kAnchorIn ? blue : orange;
            }
        return count;
    }
};

TEST_F(PreviewAnchorColoursTest, TheSettingWindowsPointIsDrawnInAnchorInAndItsPairsEndInAnchorOut) {
    runWithPreview([this] {
        const auto object = movingFigure(0, -300, 300);
        ASSERT_TRUE(object);
        edit->setFocusObject(object);
        auto* window = System::Singleton<Component::SettingComponent>::instance();
        ASSERT_NE(window, nullptr);
        const struct {
            std::int32_t viewMode, frame, currentIndex;
            std::uint32_t point0, point1;  // the colour expected on each point, 0 for neither
            const char* why;
        } cases[] = {
            {2, 0, 0, kAnchorIn, kAnchorOut, "pair view: the section's start and end"},
            {0, object->end, 1, 0, kAnchorIn, "single points: the nearest one only"},
            {0, 0, 0, kAnchorIn, 0, "single points at the start"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.why);
            window->sectionViewMode = c.viewMode;
            edit->setCurrentFrame(c.frame);
            settle();
            ASSERT_EQ(window->getFocusObject(), object);
            ASSERT_EQ(window->currentIndex, c.currentIndex);
            ASSERT_FALSE(object->selected) << "an unselected object's own outline is not drawn while it moves";
            ASSERT_EQ(preview->preview.video.focus.item, nullptr) << "nothing hovered";
            int width = 0, height = 0;
            const std::vector<std::uint32_t> pixels = Platform::Ui::Testing::grabWindow(mainWindow, &width, &height);
            ASSERT_FALSE(pixels.empty());
            const Window::ControlRect& rect = preview->preview.video.controlRect;
            const std::uint32_t expected[2] = {c.point0, c.point1};
            for (std::uint32_t k = 0; k < 2; ++k) {
                const Anchor::AnchorItem* anchor = sectionAnchor(object, k);
                ASSERT_NE(anchor, nullptr) << "point " << k;
                for (const std::uint32_t colour : {kAnchorIn, kAnchorOut}) {
                    const int n = pixelsOfHue(pixels, width, height, rect.left, rect.top, *anchor, colour);
                    if (colour == expected[k])
                        EXPECT_GT(n, 5) << "point " << k << " in " << std::hex << colour;
                    else
                        EXPECT_EQ(n, 0) << "point " << k << " not in " << std::hex << colour;
                }
            }
        }
    });
}

}  // namespace
