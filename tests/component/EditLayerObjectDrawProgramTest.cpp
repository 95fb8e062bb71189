// The object lane drawn by the program as it starts: the service table's services, the shipped
// style.conf and system.conf, the built-in effects; the timeline panel in the main window.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Lifecycle.h"
#include "app/ServiceTable.h"
#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/TimelineOnly.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "media/resource/ResourceService.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
#include "support/AppFolder.h"
#include "support/TempDir.h"
#include "support/ThrowingBody.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/WindowService.h"

namespace {

namespace fs = std::filesystem;

std::uint32_t styleRgb(const char* key, std::int32_t index = 0) {
    float c[4];
    Resource::StyleColor::read(key, index, c);
    const auto channel = [](float v) { return static_cast<std::uint32_t>(std::lround(v * 255.0f)); };
    return (channel(c[0]) << 16) | (channel(c[1]) << 8) | channel(c[2]);
}

TEST(EditLayerObjectDrawProgramTest, TheInstalledProgramDrawsTheLaneWithTheShippedStyle) {
    ASSERT_TRUE(Platform::Ui::ensureApplication());
    // Reset here and again at the end, so that hook state neither leaks in from an earlier test
    // nor out to a later one.
    Platform::Ui::Testing::reset();
    ::Test::TempDir dir;
    ::Test::makeProgramFolder(dir.path());

    // Without this flag, a run that returned 0 without entering the loop would pass with no pixel
    // checked.
    bool ran = false;
    App::Lifecycle lifecycle(App::serviceTable());
    lifecycle.restartProgram = [] {};
    lifecycle.messageLoop = [&] {
        ::Test::runFailingOnThrow([&] {
            ran = true;
            // The program's own timeline, alone in the window.
            Component::EditComponent& timeline = *System::Singleton<Component::EditComponent>::instance();
            TimelineTest::showOnlyTimeline();
            Component::EditLayerObjectControl& lane = *timeline.getLane();
            Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
            std::shared_ptr<Edit::Object> picture, sound;
            {
                // The inner block ends the update section before the view is set up and painted.
                Edit::UpdateSection section = edit.beginUpdateSection();
                section.refreshLanes = 1;
                // Both objects cover frames 10 to 109 inclusive, so the scene ends there and x 130
                // lies beyond it.
                picture = section.scene->createObject(L"図形", 0, 10, 109);
                sound = section.scene->createObject(L"音声ファイル", 1, 10, 109);
            }
            Edit::Scene& scene = *edit.getCurrentScene();
            // One pixel per frame; with displayFrame 0, x in the lane equals the frame number.
            scene.frameZoom.zoom = 10000;
            scene.displayFrame = 0;
            scene.displayLayer = 0;
            scene.cursorFrame.store(60);
            timeline.displayFrameCursorWide = 0;
            edit.selectObject(picture, false);
            lane.procPaint();

            const auto& bitmap = System::Singleton<Window::WindowService>::instance()->windowTarget()->target();
            const auto pixel = [&](int x, int y) {
                // Rows are stride bytes apart and pixels four bytes wide, stored blue, green, red.
                const std::uint8_t* p = bitmap->pixels() +
                                        static_cast<std::size_t>(lane.controlRect.top + y) * bitmap->stride() +
                                        (lane.controlRect.left + x) * 4;
                return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
            };
            const int H = lane.layerHeight, S = lane.sectionStripHeight;
            EXPECT_EQ(pixel(5, 15), styleRgb("LayerSelect"));            // the current layer
            EXPECT_EQ(pixel(30, S + 1), styleRgb("ObjectVideoSelect"));  // the selected bar
            EXPECT_EQ(pixel(60, 15), styleRgb("FrameCursor"));           // the cursor over it
            // Read in the second row, since the current layer keeps its select colour even past
            // the end.
            EXPECT_EQ(pixel(130, H + 15), styleRgb("LayerDisable"));     // past the scene's end
            const std::uint32_t audioLeft = pixel(10, H + S + 1);
            // An unselected bar is a gradient, so its left end only comes close to the start
            // colour.
            EXPECT_NEAR(static_cast<int>(audioLeft >> 16), static_cast<int>(styleRgb("ObjectAudio") >> 16), 3);

            std::vector<std::uint32_t> before;
            // Column 40 crosses both bars, so the restore must bring back solid and gradient
            // pixels alike.
            for (int y = 0; y < 2 * H; ++y) before.push_back(pixel(40, y));
            scene.playPosition.store(40);
            lane.drawPlayerCursor();
            EXPECT_EQ(pixel(40, H + 15), styleRgb("PlayerCursor"));
            EXPECT_TRUE(lane.restorePlayerCursor());
            std::vector<std::uint32_t> after;
            for (int y = 0; y < 2 * H; ++y) after.push_back(pixel(40, y));
            EXPECT_EQ(after, before);
        });
    };
    EXPECT_EQ(lifecycle.run(), 0);
    EXPECT_TRUE(ran);
    System::FileName::clearVariableList();
    Platform::Ui::Testing::reset();
}

}  // namespace
