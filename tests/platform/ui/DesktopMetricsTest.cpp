#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/DesktopMetrics.h"
#include "platform/ui/Window.h"

namespace {

TEST(DesktopMetrics, ComeFromTheWindowSystem) {
    ASSERT_TRUE(Platform::Ui::ensureApplication());
    const Platform::Ui::DesktopMetrics metrics = Platform::Ui::desktopMetrics();
    // The offscreen platform has one screen, so the virtual screen is the primary one.
    const Platform::Ui::Rect screen = Platform::Ui::virtualScreenRect();
    ASSERT_TRUE(metrics.screenWidth && metrics.screenHeight);
    EXPECT_EQ(*metrics.screenWidth, screen.width);
    EXPECT_EQ(*metrics.screenHeight, screen.height);
    ASSERT_TRUE(metrics.doubleClickTime);
    EXPECT_GT(*metrics.doubleClickTime, 0);
    ASSERT_TRUE(metrics.dpi);
    EXPECT_GT(*metrics.dpi, 0.0);
}

}  // namespace
