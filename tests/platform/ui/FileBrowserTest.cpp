// The file browser's sort as the user picks it with the pointer: a click on a column header of the details
// view is the sort the browser reports, which its owner stores and shows again in the next folder.

#include <gtest/gtest.h>

#include <QtCore/QPoint>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeView>
#include <filesystem>

#include "platform/ui/Application.h"
#include "platform/ui/FileBrowser.h"
#include "platform/ui/QtSupport.h"
#include "platform/ui/Window.h"

namespace {

namespace Ui = Platform::Ui;
using Ui::FileBrowser;

// A left click at the middle of a header section, as the window system delivers it to the header.
void clickSection(QHeaderView& header, int logical) {
    const QPoint at(header.sectionViewportPosition(logical) + header.sectionSize(logical) / 2, header.height() / 2);
    QWidget* viewport = header.viewport();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    QApplication::processEvents();
}

TEST(FileBrowserTest, AHeaderClickIsTheSortTheBrowserReports) {
    ASSERT_TRUE(Ui::ensureApplication());
    const Ui::WindowHandle window = Ui::createWindow(
        {L"browser", {10, 20, 600, 400}}, [](Ui::WindowHandle w, Ui::Message m, std::uintptr_t wp, std::intptr_t lp) {
            return Ui::defaultWindowProc(w, m, wp, lp);
        });
    ASSERT_NE(window, 0u);
    Ui::showWindow(window, Ui::ShowCommand::Normal);
    {
        FileBrowser browser(window);
        browser.setRect(0, 0, 600, 400);
        ASSERT_TRUE(browser.navigate(std::filesystem::temp_directory_path().wstring()));
        auto* tree = Ui::Detail::widgetOf(window)->findChild<QTreeView*>();
        ASSERT_NE(tree, nullptr);
        QHeaderView& header = *tree->header();
        ASSERT_FALSE(header.isSectionHidden(FileBrowser::kSize));
        ASSERT_EQ(browser.sortColumn(), -1);

        clickSection(header, FileBrowser::kSize);
        EXPECT_EQ(header.sortIndicatorSection(), FileBrowser::kSize);
        EXPECT_EQ(browser.sortColumn(), FileBrowser::kSize);
        const int firstDirection = browser.sortDirection();
        clickSection(header, FileBrowser::kSize);  // the same header again turns the order round
        EXPECT_EQ(browser.sortColumn(), FileBrowser::kSize);
        EXPECT_EQ(browser.sortDirection(), -firstDirection);
        clickSection(header, FileBrowser::kDateModified);
        EXPECT_EQ(browser.sortColumn(), FileBrowser::kDateModified);

        // A sort set by the owner is still its own: "no sort column" stays none, though the view shows names.
        browser.setSort(-1, -1);
        EXPECT_EQ(browser.sortColumn(), -1);
        EXPECT_EQ(browser.sortDirection(), -1);
        browser.setSort(FileBrowser::kType, 1);
        EXPECT_EQ(browser.sortColumn(), FileBrowser::kType);
        EXPECT_EQ(browser.sortDirection(), 1);
    }
    Ui::destroyWindow(window);
    Ui::processPendingMessages();
}

}  // namespace
