#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
#include "support/TempDir.h"
#include "system/EventService.h"
#include "system/FileDialog.h"
#include "system/Singleton.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace {

using Platform::Ui::FileDialogKind;
using Platform::Ui::FileDialogStatus;
using Platform::Ui::Testing::scriptFileDialogAnswer;
using Platform::Ui::Testing::takeFileDialogs;

// A filter multi-string, with its NULs.
template <std::size_t N>
std::wstring multiString(const wchar_t (&text)[N]) {
    return std::wstring(text, N - 1);
}

const std::wstring kFilter = multiString(L"ProjectFile (*.mbp2)\0*.mbp2\0Image\0*.png;*.jpg\0AllFile (*.*)\0*.*\0");

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        Platform::Ui::Testing::reset();
        events.emplace();
        dispatcher.emplace();
        service.emplace();
        main = Window::WindowService::mainWindowHandle();
    }
    void TearDown() override {
        service.reset();
        dispatcher.reset();
        events.reset();
        Platform::Ui::processPendingMessages();
        Platform::Ui::postQuitMessage(0);
        Platform::Ui::runMessageLoop();
        Platform::Ui::Testing::reset();
    }

    std::optional<System::Singleton<Event::EventService>> events;
    std::optional<Window::WindowMouseService> dispatcher;
    std::optional<System::Singleton<Window::WindowService>> service;
    Window::WindowHandle main = 0;
};

TEST_F(FileDialogTest, InitialPathChoosesFolderNameAndFilter) {
    struct Case {
        std::wstring path;
        std::wstring folder;
        std::wstring name;
        int filterIndex;
        std::wstring suffix;
    };
    const Case cases[] = {
        {L"/data/projects/", L"/data/projects/", L"", -1, L"mbp2"},
        {L"C:\\data\\", L"C:/data/", L"", -1, L"mbp2"},
        {L"/data/shot.JPG", L"/data/", L"shot.JPG", 1, L"png"},
        {L"/data/scene.mbp2", L"/data/", L"scene.mbp2", 0, L"mbp2"},
        {L"notes.txt", L"", L"notes.txt", -1, L"mbp2"},
    };
    for (const Case& c : cases) {
        std::wstring path = c.path;
        EXPECT_FALSE(Dialog::openFileDialog(path, kFilter));
        EXPECT_EQ(path, c.path) << "a cancelled dialog leaves the path";
        const auto dialogs = takeFileDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        const auto& request = dialogs[0].request;
        EXPECT_EQ(request.kind, FileDialogKind::Open);
        EXPECT_EQ(request.folder, c.folder);
        EXPECT_EQ(request.fileName, c.name);
        EXPECT_EQ(request.filterIndex, c.filterIndex) << c.path;
        EXPECT_EQ(request.defaultSuffix, c.suffix) << c.path;
        EXPECT_EQ(request.owner, main);
        EXPECT_FALSE(dialogs[0].ownerEnabled);
        ASSERT_EQ(request.filters.size(), 3u);
        EXPECT_EQ(request.filters[1].description, L"Image");
        EXPECT_EQ(request.filters[1].patterns, (std::vector<std::wstring>{L"*.png", L"*.jpg"}));
    }
    EXPECT_TRUE(Platform::Ui::isWindowEnabled(main));
}

TEST_F(FileDialogTest, ChosenPathIsReturned) {
    scriptFileDialogAnswer({FileDialogStatus::Chosen, L"/home/user/new.mbp2"});
    std::wstring path = L"/home/user/";
    EXPECT_TRUE(Dialog::saveFileDialog(path, kFilter, L"名前を付けて保存", true, Dialog::kOverwritePrompt));
    EXPECT_EQ(path, L"/home/user/new.mbp2");
    const auto dialogs = takeFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].request.kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs[0].request.title, L"名前を付けて保存");
    EXPECT_TRUE(dialogs[0].request.confirmOverwrite);
    EXPECT_EQ(dialogs[0].request.defaultSuffix, L"mbp2");

    // Without the default extension the save dialog adds none.
    std::wstring other = L"/home/user/a.png";
    Dialog::saveFileDialog(other, kFilter, L"", false, 0);
    EXPECT_EQ(takeFileDialogs().at(0).request.defaultSuffix, L"");
}

TEST_F(FileDialogTest, InvalidInitialNameReopensOnceWithAnEmptyName) {
    scriptFileDialogAnswer({FileDialogStatus::Chosen, L"/tmp/out.png"});
    std::wstring path = L"/tmp/bad\tname.png";
    EXPECT_TRUE(Dialog::saveFileDialog(path, kFilter, L"t", true, 0));
    EXPECT_EQ(path, L"/tmp/out.png");
    const auto dialogs = takeFileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].answer.status, FileDialogStatus::InvalidFileName);
    EXPECT_EQ(dialogs[1].request.fileName, L"");
    EXPECT_EQ(dialogs[1].request.folder, L"/tmp/");
}

TEST_F(FileDialogTest, LongPathIsCutTo259Characters) {
    std::wstring path = L"/" + std::wstring(299, L'a');
    EXPECT_FALSE(Dialog::openFileDialog(path, kFilter));
    const auto dialogs = takeFileDialogs();
    ASSERT_FALSE(dialogs.empty());
    // The name is too long for a file name here, so the dialog opened again with an empty name.
    EXPECT_EQ(dialogs.front().request.fileName.size(), 258u);
    EXPECT_EQ(path.size(), 300u);
}

TEST_F(FileDialogTest, FolderPickerStartsOnlyInAnExistingFolder) {
    ::Test::TempDir temp;
    std::wstring path = temp.path().wstring();
    EXPECT_FALSE(Dialog::selectFolder(path));
    EXPECT_EQ(path, temp.path().wstring());
    std::wstring missing = temp.path().wstring() + L"/missing";
    scriptFileDialogAnswer({FileDialogStatus::Chosen, L"/chosen"});
    EXPECT_TRUE(Dialog::selectFolder(missing));
    EXPECT_EQ(missing, L"/chosen");
    const auto dialogs = takeFileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].request.kind, FileDialogKind::Folder);
    EXPECT_EQ(dialogs[0].request.folder, temp.path().wstring());
    EXPECT_EQ(dialogs[1].request.folder, L"");
    EXPECT_TRUE(dialogs[1].ownerEnabled) << "the folder picker holds no disabler";
}

}  // namespace
