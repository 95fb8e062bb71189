/*
 * Checks what a window footer shows and when it redraws, driving the footer of the shared fixture
 * through setStatus() and setInfoTexts(). Redraws are measured against a drawCount() read earlier
 * in the same test, so draws made before that do not matter. The status also reaches two outside
 * places, the cursor asked of the dispatcher and the taskbar value. The translation test changes
 * process-wide state, the %Language% variable and the active flag, and resets both before it
 * compares.
 */
#include <gtest/gtest.h>

#include "FooterFixture.h"
#include "platform/ui/Window.h"
#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/TranslateService.h"

namespace {

using Window::WindowFooter;

class WindowFooterTest : public WindowTest::FooterFixture {
protected:
    void afterRelease() override {
        // The quit is posted before the loop starts, so runMessageLoop() has a message that ends
        // it and control returns to the fixture.
        Platform::Ui::postQuitMessage(0);
        Platform::Ui::runMessageLoop();
    }
};

TEST_F(WindowFooterTest, StatusDrawsOnlyWhenTextOrProgressChangeAndAsksForTheWaitCursor) {
    WindowFooter& strip = footer();
    const std::uint32_t before = strip.drawCount();
    strip.setStatus(L"保存中", nullptr, 0.25f);
    strip.setStatus(L"保存中", nullptr, 0.25f);
    EXPECT_EQ(strip.drawCount(), before + 1);
    EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::wait);
    strip.setStatus(L"保存中", L"a.mbp2", 0.25f);
    EXPECT_EQ(strip.statusText(), L"保存中 a.mbp2");
    EXPECT_EQ(strip.drawCount(), before + 2);
    // An empty text ends the status: the arrow again and no taskbar progress.
    strip.setStatus(L"", nullptr, 0.0f);
    EXPECT_TRUE(strip.statusText().empty());
    EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::arrow);
    EXPECT_EQ(strip.lastTaskbarValue(), -1);
}

TEST_F(WindowFooterTest, TaskbarValueIsTheTruncatedPercentage) {
    struct Case {
        float progress;
        std::int32_t value;
    };
    // 0.999 is 99.9 percent and must show as 99, not round up to 100. A progress of 0 under a text
    // gives 0, unlike the -1 of an ended status.
    for (const Case c : {Case{0.0f, 0}, Case{0.5f, 50}, Case{0.999f, 99}, Case{1.0f, 100}}) {
        footer().setStatus(L"出力中", nullptr, c.progress);
        EXPECT_EQ(footer().lastTaskbarValue(), c.value) << c.progress;
    }
}

TEST_F(WindowFooterTest, StatusTextIsTranslatedWhileALanguageIsLoadedAndTheDetailIsNot) {
    ::Test::TempDir folder;
    folder.write("test.mbl2", "[Message]\nSaving...=Speichern...\n");
    const std::wstring previous = System::FileName::getVariable(L"%Language%");
    System::FileName::setVariable(L"%Language%", folder.path().wstring());
    document->get().findOrAddValue("Translate", "Language").text = "test";
    std::wstring translated, untranslated;
    {
        System::Singleton<Translate::TranslateService> translate;
        ASSERT_TRUE(Translate::translationActive);
        // The same words go in as text and as detail, so the result shows that just the first is
        // looked up.
        footer().setStatus(L"Saving...", L"Saving...", 0.0f);
        translated = footer().statusText();
        footer().setStatus(L"Loading...", nullptr, 0.0f);
        untranslated = footer().statusText();
    }
    System::FileName::setVariable(L"%Language%", previous);
    Translate::translationActive = false;
    EXPECT_EQ(translated, L"Speichern... Saving...");
    EXPECT_EQ(untranslated, L"Loading...");
}

TEST_F(WindowFooterTest, InfoTextsChangeOnlyWhenGivenAndDifferent) {
    WindowFooter& strip = footer();
    strip.setInfoTexts(L"左", L"右");
    const std::uint32_t drawn = strip.drawCount();
    strip.setInfoTexts(nullptr, L"右");
    EXPECT_EQ(strip.drawCount(), drawn);
    strip.setInfoTexts(L"左2", nullptr);
    EXPECT_EQ(strip.leftText(), L"左2");
    EXPECT_EQ(strip.rightText(), L"右");
    EXPECT_EQ(strip.drawCount(), drawn + 1);
}

}  // namespace
