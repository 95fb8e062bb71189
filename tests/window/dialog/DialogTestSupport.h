#pragma once
// Shared by the dialog tests: a fixed control font, the scripted answer that drives a dialog and lookups of
// the controls a layout made.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Input.h"
#include "window/ToolTips.h"
#include "window/dialog/DialogTemplate.h"

namespace DialogTest {

namespace Ui = Platform::Ui;

class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        Ui::setDialogFont(L"DejaVu Sans", 13, false);
        Ui::Testing::resetDialogs();
        Window::ToolTips::hide();
    }
    void TearDown() override {
        Ui::Testing::resetDialogs();
        Window::ToolTips::hide();
    }

    // Shows the dialog with the script as the user's answer; the dialog's result.
    static bool run(Dialog::DialogTemplate& dialog, std::function<void(Ui::ControlHandle)> script,
                    int minimumWidth = 0) {
        Ui::Testing::scriptDialogAnswer(std::move(script));
        return dialog.create(minimumWidth);
    }

    static int rowHeight() {
        int w = 0;
        int h = 0;
        Ui::measureText(L"!#@/", false, w, h);
        return h + 4;
    }
    static int textWidth(const std::wstring& text) {
        int w = 0;
        int h = 0;
        Ui::measureText(text, false, w, h);
        return w;
    }
    static std::vector<Ui::ControlHandle> controlsOf(Ui::ControlHandle parent, Ui::ControlKind kind) {
        std::vector<Ui::ControlHandle> found;
        for (Ui::ControlHandle control : Ui::Testing::childControls(parent))
            if (Ui::kindOf(control) == kind) found.push_back(control);
        return found;
    }
    static void expectRect(const Ui::Rect& actual, int x, int y, int width, int height) {
        EXPECT_EQ(actual.x, x);
        EXPECT_EQ(actual.y, y);
        EXPECT_EQ(actual.width, width);
        EXPECT_EQ(actual.height, height);
    }
};

}  // namespace DialogTest
