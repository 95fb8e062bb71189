// The drop-down list as the desktop shows it: a list sized for its lines shows every line whole, with a
// scroll bar only when it holds more lines than fit, and never a horizontal one (a long line is cut).

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/PopupList.h"

namespace {

namespace Ui = Platform::Ui;

QListWidget* shownList() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* list = qobject_cast<QListWidget*>(widget); list && list->isVisible()) return list;
    return nullptr;
}

TEST(PopupList, ScrollBarsAppearOnlyWhenTheLinesDoNotFit) {
    ASSERT_TRUE(Ui::ensureApplication());
    ASSERT_TRUE(Ui::createPopupList([](const Ui::PopupListInput&) { return false; }));
    struct Case {
        int lines;
        bool longLine;
        bool scrolls;
    };
    for (const Case& c : {Case{3, false, false}, Case{4, true, false}, Case{100, false, true}}) {
        SCOPED_TRACE(c.lines);
        Ui::popupListReset();
        for (int i = 0; i < c.lines; ++i)
            Ui::popupListAddString(c.longLine && i == 1 ? std::wstring(400, L'長') : L"項目" + std::to_wstring(i));
        const int height = std::min(256, c.lines * Ui::popupListItemHeight()) + 4;
        Ui::popupListShow(40, 40, 160, height);
        QApplication::processEvents();
        QListWidget* list = shownList();
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), c.scrolls);
        if (!c.scrolls) {
            const QRect last = list->visualItemRect(list->item(c.lines - 1));
            EXPECT_LE(last.bottom(), list->viewport()->rect().bottom()) << "the last line is shown whole";
            EXPECT_EQ(list->visualItemRect(list->item(0)).top(), 0);
        }
        Ui::popupListHide();
    }
    Ui::popupListReset();
}

}  // namespace
