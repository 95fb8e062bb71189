// The popup list box: its height and placement rules, and choosing, closing and scrolling through the
// list's own input.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/PopupList.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "system/Exception.h"
#include "system/File.h"
#include "window/ListBox.h"

namespace {

using Window::ListBox;

TEST(ListBoxGeometry, HeightAndPlacement) {
    struct HeightCase {
        int mainHeight, count, itemHeight, expected;
    };
    for (const HeightCase& c : std::vector<HeightCase>{
             {800, 100, 16, 260}, {800, 3, 16, 52}, {1600, 100, 16, 404}, {803, 100, 16, 260}, {800, 0, 16, 4}}) {
        EXPECT_EQ(ListBox::listHeight(c.mainHeight, c.count, c.itemHeight), c.expected)
            << c.mainHeight << " " << c.count;
    }
    struct TopCase {
        int y, height, anchor, bottom, expected;
    };
    for (const TopCase& c : std::vector<TopCase>{{100, 200, 20, 1080, 120},
                                                 {900, 200, 20, 1080, 700},
                                                 {860, 200, 20, 1080, 880},
                                                 {861, 200, 20, 1080, 661}}) {
        EXPECT_EQ(ListBox::listTop(c.y, c.height, c.anchor, c.bottom), c.expected) << c.y;
    }
}

class ListBoxInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        Platform::Ui::WindowOptions options;
        options.rect = {0, 0, 640, 800};
        window = Platform::Ui::createWindow(options, {});
        Platform::Ui::setMainWindow(window);
    }
    void TearDown() override {
        ListBox::close();
        Platform::Ui::setMainWindow(0);
        Platform::Ui::destroyWindow(window);
    }
    // Fills the list with n items that note their index when chosen, and shows it.
    void open(int n, int current, int y = 10) {
        ListBox box;
        for (int i = 0; i < n; ++i) box.addItem(L"項目" + std::to_wstring(i), [this, i] { chosen.push_back(i); });
        box.setCurrentIndex(current);
        ListBox::show(window, 20, y, 120, 18, this);
    }

    Platform::Ui::WindowHandle window = 0;
    std::vector<int> chosen;
};

TEST_F(ListBoxInput, CtrlKeepsItOpenAPlainPressClosesAndEscapeChoosesNothing) {
    open(5, 2);
    EXPECT_TRUE(ListBox::isOpen());
    EXPECT_EQ(ListBox::owner(), this);
    EXPECT_TRUE(Platform::Ui::popupListVisible());
    EXPECT_EQ(Platform::Ui::popupListSelection(), 2) << "the current entry is selected";

    Platform::Ui::Testing::popupListPress(1, true);
    EXPECT_TRUE(Platform::Ui::Testing::popupListRowHighlighted(1)) << "the line chosen with Ctrl stays selected";
    Platform::Ui::Testing::popupListPress(3, true);
    EXPECT_TRUE(ListBox::isOpen());
    EXPECT_TRUE(Platform::Ui::Testing::popupListRowHighlighted(3));
    EXPECT_FALSE(Platform::Ui::Testing::popupListRowHighlighted(1));
    EXPECT_EQ(Platform::Ui::popupListSelection(), 3);
    Platform::Ui::Testing::popupListPress(4, false);
    EXPECT_EQ(chosen, (std::vector<int>{1, 3, 4}));
    EXPECT_FALSE(ListBox::isOpen());
    EXPECT_FALSE(Platform::Ui::popupListVisible());
    EXPECT_EQ(Platform::Ui::popupListCount(), 0) << "closing empties the list";

    open(5, 0);
    Platform::Ui::Testing::popupListHover(3);
    Platform::Ui::Testing::popupListEscape();
    EXPECT_FALSE(ListBox::isOpen());
    EXPECT_EQ(chosen.size(), 3u);

    open(5, 0);
    Platform::Ui::Testing::popupListLoseFocus();
    EXPECT_FALSE(ListBox::isOpen());
    ListBox::choose();
    EXPECT_EQ(chosen.size(), 3u) << "a closed list chooses nothing";
}

TEST_F(ListBoxInput, MoveSelectionChoosesItemByItemAndWheelScrollsTwo) {
    open(40, 1);
    ListBox::moveSelection(1);
    ListBox::moveSelection(-5);
    ListBox::moveSelection(100);
    ListBox::moveSelection(1);
    EXPECT_EQ(chosen, (std::vector<int>{2, 0, 39})) << "past the last line nothing more is chosen";
    EXPECT_TRUE(ListBox::isOpen());

    Platform::Ui::popupListSetTopIndex(10);
    const int top = Platform::Ui::popupListTopIndex();
    Platform::Ui::Testing::popupListWheel(-120);
    EXPECT_EQ(Platform::Ui::popupListTopIndex(), top + 2);
    Platform::Ui::Testing::popupListWheel(120);
    Platform::Ui::Testing::popupListWheel(120);
    EXPECT_EQ(Platform::Ui::popupListTopIndex(), top - 2);

    // Over the scroll bar the wheel steps two lines as well; a sideways turn leaves the list where it is.
    Platform::Ui::Testing::popupListWheelAt(0, -120, true);
    EXPECT_EQ(Platform::Ui::popupListTopIndex(), top);
    Platform::Ui::Testing::popupListWheelAt(0, 120, true);
    EXPECT_EQ(Platform::Ui::popupListTopIndex(), top - 2);
    Platform::Ui::Testing::popupListWheelAt(120, 0, false);
    Platform::Ui::Testing::popupListWheelAt(-120, 0, true);
    EXPECT_EQ(Platform::Ui::popupListTopIndex(), top - 2);
    EXPECT_EQ(chosen.size(), 3u) << "the wheel in the list chooses nothing";
}

// The pointer selects the line under it, and where there is no line under it, none: a click below the last
// line chooses nothing, even right after the pointer crossed that line, and closes the list.
TEST_F(ListBoxInput, OffTheLinesThePointerSelectsNothingAndAClickThereChoosesNothing) {
    open(3, 0);
    const int lines = 3 * Platform::Ui::popupListItemHeight();
    const int below = Platform::Ui::Testing::popupListViewHeight() - 1;
    ASSERT_GE(below, lines) << "the list keeps room below its lines";

    Platform::Ui::Testing::popupListHover(2);
    EXPECT_EQ(Platform::Ui::popupListSelection(), 2);
    Platform::Ui::Testing::popupListHoverAt(5, below);
    EXPECT_EQ(Platform::Ui::popupListSelection(), -1);
    EXPECT_FALSE(Platform::Ui::Testing::popupListRowHighlighted(2));
    Platform::Ui::Testing::popupListHoverAt(5, 1);
    EXPECT_EQ(Platform::Ui::popupListSelection(), 0) << "back on a line, it is selected again";

    Platform::Ui::Testing::popupListHover(2);
    Platform::Ui::Testing::popupListPressAt(5, below, true);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(ListBox::isOpen()) << "with Ctrl the list stays open";
    Platform::Ui::Testing::popupListPressAt(5, below, false);
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(ListBox::isOpen());
}

// The list takes the focus while it is open; closed by a choice or by Escape, it gives the focus back to
// the window that was active, so that the keyboard is that window's again.
TEST_F(ListBoxInput, ClosedByAChoiceOrEscapeTheListGivesTheFocusBack) {
    Platform::Ui::showWindow(window, Platform::Ui::ShowCommand::Normal);
    Platform::Ui::setForegroundWindow(window);
    Platform::Ui::processPendingMessages();
    ASSERT_EQ(Platform::Ui::focusWindow(), window);
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "choice");
        open(3, 0);
        Platform::Ui::processPendingMessages();
        ASSERT_NE(Platform::Ui::focusWindow(), window) << "the open list has the focus";
        if (escape) {
            Platform::Ui::Testing::popupListEscape();
        } else {
            Platform::Ui::Testing::popupListPress(1, false);
        }
        Platform::Ui::processPendingMessages();
        EXPECT_FALSE(ListBox::isOpen());
        EXPECT_EQ(Platform::Ui::foregroundWindow(), window);
        EXPECT_EQ(Platform::Ui::focusWindow(), window);
    }
    EXPECT_EQ(chosen, std::vector<int>{1});
}

TEST_F(ListBoxInput, WithoutACurrentEntryNothingIsSelectedEvenOnceTheListHasTheFocus) {
    open(5, -1);
    // The list takes the focus as the desktop delivers it.
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(Platform::Ui::popupListSelection(), -1);
    ListBox::moveSelection(1);
    EXPECT_TRUE(chosen.empty()) << "stepping from no selection chooses nothing";

    Platform::Ui::Testing::popupListHover(3);
    ListBox::moveSelection(1);
    EXPECT_EQ(chosen, (std::vector<int>{4}));
}

TEST_F(ListBoxInput, NearTheBottomItOpensAboveItsAnchor) {
    const Platform::Ui::Rect screen = Platform::Ui::virtualScreenRect();
    const Platform::Ui::Rect client = Platform::Ui::windowRect(window);
    const int y = screen.y + screen.height - client.y - 30;
    open(3, 0, y);
    const Platform::Ui::Rect list = Platform::Ui::popupListRect();
    EXPECT_EQ(list.y + list.height, client.y + y);
    ListBox::close();
    open(3, 0, 10);
    EXPECT_EQ(Platform::Ui::popupListRect().y, client.y + 10 + 18);
}

TEST_F(ListBoxInput, ItemsAreShownInTheDialogControlsFont) {
    // The style's control font, as the program sets it for its dialogs at start-up.
    Platform::Ui::setDialogFont(L"", 40, false);
    open(3, 0);
    const int itemHeight = Platform::Ui::popupListItemHeight();
    const Platform::Ui::Rect rect = Platform::Ui::popupListRect();
    Platform::Ui::setDialogFont(L"", 0, false);
    EXPECT_GE(itemHeight, 40);
    EXPECT_EQ(rect.height, 3 * itemHeight + 4);
}

TEST_F(ListBoxInput, TheHeightFollowsTheMainWindowAsItIsNow) {
    // A main window whose normal height is 1600 but that is maximised on a smaller screen: its quarter is
    // taken from the height it has now.
    Platform::Ui::resizeWindow(window, 640, 1600);
    Platform::Ui::showWindow(window, Platform::Ui::ShowCommand::Maximized);
    Platform::Ui::processPendingMessages();
    const int now = Platform::Ui::windowScreenRect(window).height;
    ASSERT_TRUE(Platform::Ui::isMaximized(window));
    ASSERT_LT(now, 1600);
    open(100, 0);
    const int itemHeight = Platform::Ui::popupListItemHeight();
    EXPECT_EQ(Platform::Ui::popupListRect().height, ListBox::listHeight(now, 100, itemHeight));
    EXPECT_NE(Platform::Ui::popupListRect().height, ListBox::listHeight(1600, 100, itemHeight));
}

// A choice whose edit fails (here it reads a file that is not there) shows the error with the file and the
// reason; the list closes as after any choice and the editor goes on to the next one.
TEST_F(ListBoxInput, AChoiceThatFailsShowsItsErrorOnceAndTheListClosesAndGoesOn) {
    const std::wstring missing =
        (std::filesystem::temp_directory_path() / "mobrix-listbox-missing" / "choice.exo").wstring();
    {
        ListBox box;
        box.addItem(L"読む", [&missing] { System::File file(missing, System::File::kRead); });
        box.addItem(L"次", [this] { chosen.push_back(1); });
        box.setCurrentIndex(0);
        ListBox::show(window, 20, 10, 120, 18, this);
    }
    Platform::Ui::Testing::takeMessageBoxes();
    Platform::Ui::Testing::popupListPress(0, false);
    EXPECT_NO_THROW(Platform::Ui::processPendingMessages()) << "the error left the list: the program ends";
    EXPECT_FALSE(ListBox::isOpen());
    const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].request.text.find(L"failed to open file."), std::wstring::npos);
    EXPECT_NE(boxes[0].request.text.find(missing), std::wstring::npos);

    open(2, 0);
    Platform::Ui::Testing::popupListPress(1, false);
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_TRUE(Platform::Ui::Testing::takeMessageBoxes().empty());
}

// The list belongs to the main thread: made elsewhere, the failure gives that reason.
TEST(ListBoxFailure, MadeOffTheMainThreadItIsReportedAsAccessDenied) {
    ASSERT_TRUE(Platform::Ui::ensureApplication());
    std::string text = "no exception";
    std::thread worker([&text] {
        errno = 0;
        try {
            ListBox list;
        } catch (const System::Exception::Error& error) {
            text = error.what();
        }
    });
    worker.join();
    EXPECT_NE(text.find("CreateWindowExW() failed."), std::string::npos) << text;
    EXPECT_NE(text.find("HRESULT: 0x80070005\nAccess is denied."), std::string::npos) << text;
    EXPECT_NE(text.find("[Place]\nWindow::ListBox::initialize()"), std::string::npos) << text;
}

}  // namespace
