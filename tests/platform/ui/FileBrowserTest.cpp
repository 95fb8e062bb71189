// The file browser through its own widgets: a click on a column header of the details view is the sort the
// browser reports, which its owner stores and shows again in the next folder; a folder that goes away while
// it is shown gives way to the folder above it.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QPoint>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeView>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/FileBrowser.h"
#include "platform/ui/Menu.h"
#include "platform/ui/QtSupport.h"
#include "platform/ui/Window.h"
#include "support/TempDir.h"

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

// A plain shown window for a browser to live in (0 when it cannot be made).
Ui::WindowHandle shownBrowserWindow() {
    const Ui::WindowHandle window = Ui::createWindow(
        {L"browser", {10, 20, 600, 400}}, [](Ui::WindowHandle w, Ui::Message m, std::uintptr_t wp, std::intptr_t lp) {
            return Ui::defaultWindowProc(w, m, wp, lp);
        });
    if (window) Ui::showWindow(window, Ui::ShowCommand::Normal);
    return window;
}

TEST(FileBrowserTest, AHeaderClickIsTheSortTheBrowserReports) {
    ASSERT_TRUE(Ui::ensureApplication());
    const Ui::WindowHandle window = shownBrowserWindow();
    ASSERT_NE(window, 0u);
    {
        FileBrowser browser(window);
        browser.setRect(0, 0, 600, 400);
        ASSERT_TRUE(browser.navigate(std::filesystem::temp_directory_path().wstring()));
        auto* tree = Ui::Detail::widgetOf(window)->findChild<QTreeView*>();
        ASSERT_NE(tree, nullptr);
        QHeaderView& header = *tree->header();
        ASSERT_FALSE(header.isSectionHidden(FileBrowser::kSize));
        ASSERT_EQ(browser.sortColumn(), -1);

        // The headers carry the words of the browser's sort menu.
        std::vector<std::wstring> titles;
        for (int logical = 0; logical < header.count(); ++logical)
            titles.push_back(header.model()->headerData(logical, Qt::Horizontal).toString().toStdWString());
        EXPECT_EQ(titles, (std::vector<std::wstring>{L"名前", L"サイズ", L"種類", L"更新日時"}));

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

// The headers' own menu, opened with the pointer, shows and hides columns; the name column always stays.
TEST(FileBrowserTest, TheHeadersMenuShowsAndHidesColumns) {
    ASSERT_TRUE(Ui::ensureApplication());
    const Ui::WindowHandle window = shownBrowserWindow();
    ASSERT_NE(window, 0u);
    {
        FileBrowser browser(window);
        browser.setRect(0, 0, 600, 400);
        ASSERT_TRUE(browser.navigate(std::filesystem::temp_directory_path().wstring()));
        browser.setColumns({FileBrowser::kName, FileBrowser::kSize}, {150, 90});
        auto* tree = Ui::Detail::widgetOf(window)->findChild<QTreeView*>();
        ASSERT_NE(tree, nullptr);
        QHeaderView& header = *tree->header();
        Ui::Testing::takePopupMenus();
        // A right click on a header, then the entry of that text in the menu that opens.
        const auto choose = [&](const std::wstring& text) {
            Ui::Testing::scriptPopupMenuChoice([text](const Ui::MenuItems& items) -> std::uint32_t {
                for (const Ui::MenuItem& item : items)
                    if (item.text == text && item.enabled) return item.id;
                return 0;
            });
            const QPoint at(header.sectionViewportPosition(FileBrowser::kName) + 5, header.height() / 2);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, header.viewport()->mapToGlobal(at));
            QApplication::sendEvent(header.viewport(), &event);
            QApplication::processEvents();
        };
        const auto shownSections = [&] {
            std::vector<int> shown;
            for (int visual = 0; visual < header.count(); ++visual)
                if (!header.isSectionHidden(header.logicalIndex(visual))) shown.push_back(header.logicalIndex(visual));
            return shown;
        };

        choose(L"種類");
        EXPECT_EQ(browser.visibleColumns(),
                  (std::vector<int>{FileBrowser::kName, FileBrowser::kSize, FileBrowser::kType}));
        EXPECT_EQ(shownSections(), browser.visibleColumns());
        EXPECT_EQ(browser.columnWidths()[1], 90);
        choose(L"サイズ");
        EXPECT_EQ(browser.visibleColumns(), (std::vector<int>{FileBrowser::kName, FileBrowser::kType}));
        EXPECT_EQ(shownSections(), browser.visibleColumns());
        EXPECT_EQ(browser.columnWidths()[0], 150);
        choose(L"名前");  // cannot be chosen: nothing changes
        EXPECT_EQ(browser.visibleColumns(), (std::vector<int>{FileBrowser::kName, FileBrowser::kType}));

        const std::vector<Ui::MenuItems> menus = Ui::Testing::takePopupMenus();
        ASSERT_EQ(menus.size(), 3u);
        std::vector<std::wstring> texts;
        std::vector<bool> checked, enabled;
        for (const Ui::MenuItem& item : menus[2]) {
            texts.push_back(item.text);
            checked.push_back(item.checked);
            enabled.push_back(item.enabled);
        }
        EXPECT_EQ(texts, (std::vector<std::wstring>{L"名前", L"サイズ", L"種類", L"更新日時"}));
        EXPECT_EQ(checked, (std::vector<bool>{true, false, true, false}));
        EXPECT_EQ(enabled, (std::vector<bool>{false, true, true, true}));
    }
    Ui::destroyWindow(window);
    Ui::processPendingMessages();
}

// The names the details view shows at its root, in its order.
std::vector<std::wstring> namesInView(const QTreeView& tree) {
    std::vector<std::wstring> names;
    const QAbstractItemModel& model = *tree.model();
    for (int row = 0; row < model.rowCount(tree.rootIndex()); ++row)
        names.push_back(model.index(row, 0, tree.rootIndex()).data().toString().toStdWString());
    return names;
}

// A double click on the row of that name, as the window system delivers it to the view.
bool doubleClickRow(QTreeView& tree, const std::wstring& name) {
    const QAbstractItemModel& model = *tree.model();
    for (int row = 0; row < model.rowCount(tree.rootIndex()); ++row) {
        const QModelIndex index = model.index(row, 0, tree.rootIndex());
        if (index.data().toString().toStdWString() != name) continue;
        const QPoint at = tree.visualRect(index).center();
        QWidget* viewport = tree.viewport();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
        QApplication::processEvents();
        return true;
    }
    return false;
}

// While it lives, this thread reads files as any user does: the file's permissions hold even for the
// superuser, whose capability to pass over them is set aside (and given back at the end).
class PermissionsHold {
public:
    PermissionsHold() { held_ = setPassOver(false); }
    ~PermissionsHold() {
        if (held_) setPassOver(true);
    }
    PermissionsHold(const PermissionsHold&) = delete;
    PermissionsHold& operator=(const PermissionsHold&) = delete;

private:
    static bool setPassOver(bool on) {
        __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &head, data) != 0) return false;
        const std::uint32_t bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        if ((data[0].permitted & bits) == 0) return false;  // an ordinary user: nothing to set aside
        data[0].effective = on ? data[0].effective | bits : data[0].effective & ~bits;
        return syscall(SYS_capset, &head, data) == 0;
    }
    bool held_ = false;
};

// A folder that cannot be read is never shown as an empty one: asked for by path it is a folder that
// cannot be browsed (the desktop opens), a double click on it leaves the browser where it is, and a shown
// folder closed to reading gives way to the folder above it.
TEST(FileBrowserTest, AFolderThatCannotBeReadIsNotShownAsAnEmptyOne) {
    ASSERT_TRUE(Ui::ensureApplication());
    const Ui::WindowHandle window = shownBrowserWindow();
    ASSERT_NE(window, 0u);
    ::Test::TempDir dir;
    const std::filesystem::path media = dir.path() / "media";
    const std::filesystem::path locked = media / "locked", open = media / "open";
    std::filesystem::create_directories(locked);
    std::filesystem::create_directories(open);
    std::ofstream(locked / "secret.txt") << "x";
    std::ofstream(open / "clip.txt") << "x";
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // The folders open again at the end, whatever happens, so that the temporary folder can go.
    const std::unique_ptr<void, std::function<void(void*)>> reopen(&dir, [&](void*) {
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
        std::filesystem::permissions(open, std::filesystem::perms::owner_all);
    });
    std::wstring byPath, afterDoubleClick, afterClosing;
    std::vector<std::wstring> shownAfterClosing;
    {
        const PermissionsHold hold;
        FileBrowser browser(window);
        browser.setRect(0, 0, 600, 400);
        browser.setSort(FileBrowser::kName, 1);
        ASSERT_TRUE(browser.navigate(locked.wstring()));
        byPath = browser.currentFolder();

        ASSERT_TRUE(browser.navigate(media.wstring()));
        browser.shownNames();
        auto* tree = Ui::Detail::widgetOf(window)->findChild<QTreeView*>();
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(doubleClickRow(*tree, L"locked"));
        afterDoubleClick = browser.currentFolder();

        ASSERT_TRUE(doubleClickRow(*tree, L"open"));
        ASSERT_EQ(browser.currentFolder(), open.wstring());
        std::filesystem::permissions(open, std::filesystem::perms::none);
        QElapsedTimer waited;
        waited.start();
        while (browser.currentFolder() == open.wstring() && waited.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        afterClosing = browser.currentFolder();
        shownAfterClosing = namesInView(*tree);
    }
    EXPECT_EQ(byPath, FileBrowser::desktopFolder());
    EXPECT_EQ(afterDoubleClick, media.wstring());
    EXPECT_EQ(afterClosing, media.wstring());
    EXPECT_EQ(shownAfterClosing, (std::vector<std::wstring>{L"locked", L"open"}));
    Ui::destroyWindow(window);
    Ui::processPendingMessages();
}

// Entries equal in the sorted column come in the natural order of their names (reversed with the order),
// whatever the sort before and whatever order the file system lists them in.
TEST(FileBrowserTest, EntriesEqualInTheSortedColumnAreOrderedByName) {
    ASSERT_TRUE(Ui::ensureApplication());
    const Ui::WindowHandle window = shownBrowserWindow();
    ASSERT_NE(window, 0u);
    ::Test::TempDir dir;
    const std::filesystem::path media = dir.path() / "media";
    std::filesystem::create_directories(media / "sub");
    const auto when = std::filesystem::file_time_type::clock::now();
    for (const char* name : {"clip10.txt", "Clip2.txt", "clip1.txt", "big.txt"}) {
        std::ofstream(media / name) << std::string(name == std::string("big.txt") ? 5000 : 1, 'x');
        std::filesystem::last_write_time(media / name, when);
    }
    struct Case {
        int column, direction;
        std::vector<std::wstring> names;
    };
    const Case cases[] = {
        {FileBrowser::kSize, 1, {L"sub", L"clip1.txt", L"Clip2.txt", L"clip10.txt", L"big.txt"}},
        {FileBrowser::kSize, -1, {L"sub", L"big.txt", L"clip10.txt", L"Clip2.txt", L"clip1.txt"}},
        {FileBrowser::kType, 1, {L"sub", L"big.txt", L"clip1.txt", L"Clip2.txt", L"clip10.txt"}},
        {FileBrowser::kDateModified, -1, {L"sub", L"clip10.txt", L"Clip2.txt", L"clip1.txt", L"big.txt"}},
        {FileBrowser::kDateModified, 1, {L"sub", L"big.txt", L"clip1.txt", L"Clip2.txt", L"clip10.txt"}},
        {FileBrowser::kType, -1, {L"sub", L"clip10.txt", L"Clip2.txt", L"clip1.txt", L"big.txt"}},
    };
    {
        FileBrowser browser(window);
        browser.setRect(0, 0, 600, 400);
        ASSERT_TRUE(browser.navigate(media.wstring()));
        browser.shownNames();
        auto* tree = Ui::Detail::widgetOf(window)->findChild<QTreeView*>();
        ASSERT_NE(tree, nullptr);
        for (const Case& c : cases) {
            browser.setSort(c.column, c.direction);
            EXPECT_EQ(namesInView(*tree), c.names) << c.column << " " << c.direction;
        }
    }
    Ui::destroyWindow(window);
    Ui::processPendingMessages();
}

TEST(FileBrowserTest, AFolderThatGoesAwayWhileShownGivesWayToTheNearestFolderAboveIt) {
    ASSERT_TRUE(Ui::ensureApplication());
    const Ui::WindowHandle window = shownBrowserWindow();
    ASSERT_NE(window, 0u);
    ::Test::TempDir dir;
    const std::filesystem::path media = dir.path() / "media";
    struct Case {
        const char* what;
        std::filesystem::path shown;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"deleted", media / "a", [&] { std::filesystem::remove(media / "a"); }},
        {"renamed", media / "b", [&] { std::filesystem::rename(media / "b", media / "renamed"); }},
        {"deleted with the folder holding it", media / "c" / "inner",
         [&] { std::filesystem::remove_all(media / "c"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(c.shown);
        std::ofstream(media / "clip.txt") << "x";
        FileBrowser browser(window);
        browser.setRect(0, 0, 600, 400);
        std::vector<std::wstring> completed;
        browser.onNavigationComplete = [&](const std::wstring& folder) { completed.push_back(folder); };
        ASSERT_TRUE(browser.navigate(c.shown.wstring()));
        browser.shownNames();
        completed.clear();
        c.change();
        QElapsedTimer waited;
        waited.start();
        while (browser.currentFolder() == c.shown.wstring() && waited.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(browser.currentFolder(), media.wstring());
        // Reported as a navigation, so the owner's path box and stored folder follow.
        EXPECT_EQ(completed, std::vector<std::wstring>{media.wstring()});
        const std::vector<std::wstring> names = browser.shownNames();
        auto* tree = Ui::Detail::widgetOf(window)->findChild<QTreeView*>();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(namesInView(*tree), names);
        EXPECT_NE(std::find(names.begin(), names.end(), L"clip.txt"), names.end());
        // The way back still leads to the folders as they were visited.
        EXPECT_FALSE(browser.goBack());
    }
    Ui::destroyWindow(window);
    Ui::processPendingMessages();
}

// Opening a folder from the view runs in Qt's own signal: a failure of the owner's handling is kept for
// the message loop to show, as opening a file is, and never thrown through Qt.
TEST(FileBrowserTest, AFailureWhileOpeningAFolderFromTheViewIsKeptForTheLoop) {
    ASSERT_TRUE(Ui::ensureApplication());
    const Ui::WindowHandle window = shownBrowserWindow();
    ASSERT_NE(window, 0u);
    ::Test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "inner");
    {
        FileBrowser browser(window);
        browser.setRect(0, 0, 600, 400);
        ASSERT_TRUE(browser.navigate(dir.path().wstring()));
        QElapsedTimer waited;
        waited.start();
        while (browser.shownNames().empty() && waited.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        browser.onNavigationComplete = [](const std::wstring&) { throw std::runtime_error("cannot repaint"); };
        browser.activate(L"inner");
        EXPECT_EQ(browser.currentFolder(), (dir.path() / "inner").wstring());
        EXPECT_THROW(
            {
                try {
                    Ui::Detail::rethrowPending();
                } catch (const std::runtime_error& error) {
                    EXPECT_STREQ(error.what(), "cannot repaint");
                    throw;
                }
            },
            std::runtime_error);
    }
    Ui::destroyWindow(window);
    Ui::processPendingMessages();
}

}  // namespace
