// Commands the user starts in the program as it is installed, in a hostile environment, through the real
// input path (the toolkit's mouse and key events, its popup menus, the menu bar, the dialogs' buttons):
// each case either succeeds as one undo step or shows its error with the file and the reason, and the
// editor goes on. Without the catch at the dispatch points, each error left the message handler and the
// program ended with a backup (processPendingMessages rethrows what the handlers let out).

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/preview/PreviewEditComponent.h"
#include "component/setting/EffectSettingHeader.h"
#include "edit/Scene.h"
#include "edit/file/IniTextWriter.h"
#include "edit/file/ObjectRemap.h"
#include "edit/file/ProjectFile.h"
#include "effect/EffectItemString.h"
#include "effect/EffectService.h"
#include "platform/audio/AudioOutput.h"
#include "platform/os/SharedLibrary.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/Menu.h"
#include "plugin/InputService.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "render/XAudio2Service.h"
#include "support/Sanitizers.h"
#include "system/ApplicationFlags.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Utf8.h"

namespace {

namespace Ui = Platform::Ui;
namespace Testing = Platform::Ui::Testing;
namespace fs = std::filesystem;

// The first command under the path's first text whose own text is the path's last, searched through the
// sub-menus between (menu definitions may group entries under labels of their own); 0 when none.
std::uint32_t findCommand(const Ui::MenuItems& items, const std::vector<std::wstring>& path, std::size_t depth = 0) {
    for (const Ui::MenuItem& item : items) {
        // The shown text may carry the shortcut after a tab.
        const std::wstring text = item.text.substr(0, item.text.find(L'\t'));
        const bool onPath = depth < path.size() && text == path[depth];
        if (item.kind == Ui::MenuItem::Kind::SubMenu) {
            if (depth + 1 < path.size() && !onPath && depth == 0) continue;
            if (const std::uint32_t id = findCommand(item.children, path, onPath ? depth + 1 : depth)) return id;
        } else if (item.kind == Ui::MenuItem::Kind::Command && depth + 1 == path.size() && onPath && item.enabled) {
            return item.id;
        }
    }
    return 0;
}

class CommandErrorsTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    void TearDown() override {
        Testing::resetMenus();
        Testing::resetDialogs();
        Testing::reset();
        libraries.clear();
        SettingWindowProgram::TearDown();
    }

    // A fixture plug-in copied into %Plugin% and trusted, before the program starts.
    void installPlugin(const std::string& file) {
        const fs::path plugins = dir.path() / "data" / "Plugin";
        fs::create_directories(plugins);
        fs::copy_file(fs::path(MOBRIX_FIXTURE_PLUGINS) / file, plugins / file);
        trust += "[" + file + "]\r\ntrust=1\r\n";
        dir.write("data/module.ini", trust);
    }
    template <typename F>
    F control(const char* name, const std::string& file) {
        auto& library = libraries.emplace_back(std::make_unique<Platform::Os::SharedLibrary>());
        EXPECT_TRUE(library->open((dir.path() / "data" / "Plugin" / file).string()));
        return library->function<F>(name);
    }

    // Real toolkit input at a client point of the main window.
    void mouse(Testing::MouseEventKind kind, int x, int y, int button) {
        Testing::sendMouseEvent(mainWindow, kind, x, y, button, 0);
    }
    // A right click on the block's header name, as the user gives it.
    void rightClickBlockHeader(std::size_t block) {
        ASSERT_LT(block, window->blocks.size());
        scrollIntoView(*window->blocks[block]);
        const Component::EffectSettingHeader& header = *window->blocks[block]->header;
        const int x = centreX(header.nameText), y = centreY(header.nameText);
        mouse(Testing::MouseEventKind::Move, x, y, Testing::NoButton);
        mouse(Testing::MouseEventKind::Press, x, y, Testing::RightButton);
        mouse(Testing::MouseEventKind::Release, x, y, Testing::RightButton);
    }
    // The block's header menu with the item on the path chosen.
    void chooseInBlockMenu(std::size_t block, const std::vector<std::wstring>& path, bool mustOffer = true) {
        bool offered = false;
        Testing::scriptPopupMenuChoice([path, &offered](const Ui::MenuItems& items) {
            const std::uint32_t id = findCommand(items, path);
            offered = id != 0;
            return id;
        });
        rightClickBlockHeader(block);
        if (mustOffer) {
            EXPECT_TRUE(offered) << "the menu offers " << System::wideToUtf8(path.back());
        }
    }
    // ファイル出力 > the fixture writer: the save dialog's 設定 button is pressed, then the save dialog is
    // cancelled. True when the button was there; the dialog's native id goes to dialogId when asked.
    bool pressWritersSettingButton(std::uintptr_t* dialogId = nullptr) {
        bool pressed = false;
        Testing::scriptDialogAnswer([&](Ui::ControlHandle panel) {
            if (dialogId) *dialogId = Ui::ForeignWindow::nativeIdOfControl(panel);
            for (Ui::ControlHandle c : Testing::childControls(panel))
                if (Ui::controlId(c) == Plugin::OutputPlugin::kSettingButton) {
                    Testing::clickControl(c);
                    pressed = true;
                }
        });
        Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
        chooseInBar({L"ファイル", L"ファイル出力", L"Fixture output"});
        return pressed;
    }
    // The item on the path chosen in the menu bar as a click does.
    void chooseInBar(const std::vector<std::wstring>& path) {
        for (int index = 0;; ++index) {
            const std::optional<Ui::MenuItems> items = Ui::Testing::openMenuBarMenu(mainWindow, index);
            if (!items) break;
            // The items of the menu under its title: the path below the title.
            if (const std::uint32_t id = findCommand(*items, {path.begin() + 1, path.end()})) {
                EXPECT_TRUE(Testing::chooseMenuBarItem(mainWindow, id));
                // The chosen item's command arrives as a message.
                EXPECT_NO_THROW(Ui::processPendingMessages()) << "the error left the handler: the program ends";
                return;
            }
        }
        ADD_FAILURE() << "no menu bar item " << System::wideToUtf8(path.back());
    }
    static std::size_t warningsLogged() {
        std::size_t count = 0;
        for (const std::string& line : ::Test::loggedLines())
            count += line.find("audio output failed") != std::string::npos ? 1 : 0;
        return count;
    }
    void pressSpace() {
        Testing::sendKeyEvent(mainWindow, true, 0x20, 0, L" ", false);
        Testing::sendKeyEvent(mainWindow, false, 0x20, 0, L" ", false);
        EXPECT_NO_THROW(Ui::processPendingMessages()) << "the error left the handler: the program ends";
    }
    // 設定 > 入力プラグインの設定: a right click on the reader's row chooses プラグインの設定; inside runs
    // while the dialog is still open, then OK closes it.
    void readerSettingsFromTheReaderList(const std::wstring& readerName,
                                         const std::function<void(Ui::ControlHandle dialog)>& inside) {
        const auto& readers = Plugin::InputService::instance()->readers();
        int row = -1;
        for (std::size_t i = 0; i < readers.size(); ++i)
            if (readers[i]->name == readerName) row = static_cast<int>(i);
        ASSERT_GE(row, 0);
        bool answered = false;
        Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            Ui::ControlHandle list = 0;
            for (Ui::ControlHandle c : Testing::childControls(dialog))
                if (Ui::kindOf(c) == Ui::ControlKind::ListView) list = c;
            ASSERT_NE(list, 0u);
            Testing::scriptPopupMenuChoice(
                [](const Ui::MenuItems& items) { return findCommand(items, {L"プラグインの設定"}); });
            const Ui::Rect cell = Ui::listCellRect(list, row, 0);
            Testing::clickControl(list, cell.x + cell.width / 2, cell.y + cell.height / 2, true);
            inside(dialog);
            for (Ui::ControlHandle c : Testing::childControls(dialog))
                if (Ui::kindOf(c) == Ui::ControlKind::Button && Ui::controlText(c) == L"OK") Testing::clickControl(c);
            answered = true;
        });
        chooseInBar({L"設定", L"入力プラグインの設定"});
        EXPECT_TRUE(answered);
        expectTheEditorGoesOn();
    }
    // What the handlers let out reaches the loop here: the program would end with a backup.
    void expectTheEditorGoesOn() {
        EXPECT_NO_THROW(Ui::processPendingMessages()) << "the error left the handler: the program ends";
        EXPECT_FALSE(System::ApplicationFlags::abnormalExit.load());
        EXPECT_EQ(Window::WindowService::mainWindowHandle(), mainWindow);
    }
    // The error boxes shown since the last call, as one text each.
    static std::vector<std::wstring> boxes() {
        std::vector<std::wstring> texts;
        for (const auto& record : Testing::takeMessageBoxes()) texts.push_back(record.request.text);
        return texts;
    }
    static bool contains(const std::wstring& text, const std::wstring& part) {
        return text.find(part) != std::wstring::npos;
    }
    std::size_t undoSteps() const { return edit->currentScene->undoHistory.steps.size(); }

    std::string trust;
    std::vector<std::unique_ptr<Platform::Os::SharedLibrary>> libraries;
};

// The setting window's block menu on a movie object with a video filter.
TEST_F(CommandErrorsTest, TheBlockMenusInputSwitchAndDefaultFilesSucceedInOneStepOrShowTheFileAndTheReason) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"動画ファイル", L"ぼかし").front();
        const auto names = [&object] {
            std::vector<std::wstring> list;
            for (const auto& effect : object->effects) list.push_back(effect->name);
            return list;
        };
        const std::vector<std::wstring> before = names();
        ASSERT_EQ(before.size(), 3u);
        boxes();

        // オブジェクトの入力切替 to a sound file: the switch succeeds, the video filter goes, one step.
        std::size_t steps = undoSteps();
        chooseInBlockMenu(0, {L"オブジェクトの入力切替", L"音声ファイル"});
        expectTheEditorGoesOn();
        EXPECT_TRUE(boxes().empty());
        ASSERT_FALSE(object->effects.empty());
        EXPECT_EQ(std::wstring(object->effects.front()->name), L"音声ファイル");
        for (const std::wstring& name : names()) EXPECT_NE(name, L"ぼかし");
        EXPECT_EQ(undoSteps(), steps + 1);
        undo->undo();
        EXPECT_EQ(names(), before);

        // The default file of the effect cannot be written or removed: a folder holds its name.
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        const std::wstring defaultFile = System::FileName::expanded(L"%Default%/動画ファイル.effect");
        fs::create_directories(fs::path(System::wideToUtf8(defaultFile)) / "kept");
        const struct {
            const wchar_t* item;
            const wchar_t* failure;
        } cases[] = {
            {L"現在の設定を初期値にする", L"failed to open file."},
            {L"初期値を標準に戻す", L"failed to delete file."},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.item));
            steps = undoSteps();
            chooseInBlockMenu(0, {L"設定を保存", c.item});
            expectTheEditorGoesOn();
            const std::vector<std::wstring> shown = boxes();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(contains(shown[0], c.failure)) << System::wideToUtf8(shown[0]);
            EXPECT_TRUE(contains(shown[0], L"動画ファイル.effect")) << System::wideToUtf8(shown[0]);
            EXPECT_TRUE(contains(shown[0], L"Access is denied.")) << "the reason: " << System::wideToUtf8(shown[0]);
            EXPECT_EQ(undoSteps(), steps) << "nothing changed";
            EXPECT_EQ(names(), before);
        }
    });
}

// Playback whose sound device fails to start or to stop: a WARN, the sound goes, the pictures go on, and
// the stop that ends it (as every edit command's does) fails nothing.
TEST_F(CommandErrorsTest, ASoundDeviceThatFailsToStartAndStopLeavesPlaybackSilentAndTheEditorGoesOn) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"");
        // The playback keys play the edit preview, which must be shown.
        auto& preview = *System::Singleton<Component::PreviewEditComponent>::instance();
        if (preview.isHidden()) System::Singleton<Window::WindowService>::instance()->toggleClient(&preview);
        Render::MoviePlayer& player = System::Singleton<Render::RenderService>::instance()->player();
        Media::XAudio2Service* installed = player.audioOutput();
        const struct { bool failStart, failStop; } cases[] = {{true, true}, {false, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "start fails " << c.failStart);
            Platform::Audio::NullDeviceOptions options;
            options.failStart = c.failStart;
            options.failStop = c.failStop;
            Media::XAudio2Service failing([options] { return std::make_unique<Platform::Audio::NullDevice>(options); });
            player.setAudioOutput(&failing);
            const std::size_t warnings = warningsLogged();
            pressSpace();  // plays
            EXPECT_TRUE(player.isPlaying());
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < until && !(failing.started || !failing.hasPlayer())) {
                EXPECT_NO_THROW(Ui::processPendingMessages());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            expectTheEditorGoesOn();
            EXPECT_TRUE(player.isPlaying()) << "the pictures go on";
            pressSpace();  // stops
            expectTheEditorGoesOn();
            EXPECT_FALSE(player.isPlaying());
            EXPECT_GT(warningsLogged(), warnings) << "the failure is a WARN";
            player.setAudioOutput(installed);
        }
    });
}

// A reader's and a writer's settings that fault inside the plug-in, from each place that opens them.
TEST_F(CommandErrorsTest, FaultingPluginSettingsAreShownFromTheMenuTheReaderListAndTheSaveDialog) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    installPlugin("fixture_input.mbi2");
    installPlugin("fixture_output.mbo2");
    runWithWindow([this] {
        control<void (*)()>("fixture_input_reset", "fixture_input.mbi2")();
        control<void (*)(int)>("fixture_input_fault_config", "fixture_input.mbi2")(1);
        control<void (*)(int)>("fixture_output_fault_config", "fixture_output.mbo2")(1);
        boxes();
        const auto expectFaultShown = [this](const char* where) {
            SCOPED_TRACE(where);
            expectTheEditorGoesOn();
            const std::vector<std::wstring> shown = boxes();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(contains(shown[0], L"table.func_config")) << System::wideToUtf8(shown[0]);
            EXPECT_TRUE(contains(shown[0], L"structured exception")) << System::wideToUtf8(shown[0]);
        };

        // 設定 > プラグイン設定 > the reader.
        chooseInBar({L"設定", L"プラグイン設定", L"Fixture input"});
        expectFaultShown("the settings menu");

        // 入力プラグインの設定: the reader's row menu, then the dialog's OK.
        readerSettingsFromTheReaderList(L"Fixture input", [](Ui::ControlHandle dialog) {
            const std::vector<std::wstring> shown = boxes();
            EXPECT_EQ(shown.size(), 1u) << "shown over the dialog, which stays";
            for (const std::wstring& text : shown) EXPECT_TRUE(contains(text, L"table.func_config"));
            EXPECT_TRUE(Ui::isControlVisible(dialog));
        });

        // ファイル出力 > the writer: the save dialog's 設定 button, then the dialog is cancelled.
        EXPECT_TRUE(pressWritersSettingButton());
        expectFaultShown("the save dialog's settings button");

        // The writer's settings text faults as the save dialog sets up its panel: shown, and no export starts.
        control<void (*)(int)>("fixture_output_fault_config_text", "fixture_output.mbo2")(1);
        chooseInBar({L"ファイル", L"ファイル出力", L"Fixture output"});
        control<void (*)(int)>("fixture_output_fault_config_text", "fixture_output.mbo2")(0);
        expectTheEditorGoesOn();
        const std::vector<std::wstring> shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(contains(shown[0], L"table.func_get_config_text")) << System::wideToUtf8(shown[0]);
        EXPECT_FALSE(System::Singleton<Plugin::OutputService>::instance()->isOutputting());
    });
}

// A reader plug-in's own settings dialog gets the native id of the program's window it opens over, from
// the settings menu (the main window) and from the reader list (the dialog), never a handle of the
// program's own tables, which means nothing to the plug-in's window system.
// Our windows' own ids where there is no X11 (offscreen), so that a test sees which window a plug-in is
// handed rather than 0 for every one.
struct NativeIds {
    NativeIds() { Testing::nativeIdsWithoutWindowSystem(true); }
    ~NativeIds() { Testing::nativeIdsWithoutWindowSystem(false); }
    NativeIds(const NativeIds&) = delete;
    NativeIds& operator=(const NativeIds&) = delete;
};

TEST_F(CommandErrorsTest, AReaderPluginsSettingsDialogGetsTheNativeIdOfItsParent) {
    installPlugin("fixture_input.mbi2");
    runWithWindow([this] {
        const NativeIds ids;
        const auto seen = control<int (*)(WINDOW_HANDLE*)>("fixture_input_config_seen", "fixture_input.mbi2");
        WINDOW_HANDLE window = 0;
        boxes();  // the start-up notes
        chooseInBar({L"設定", L"プラグイン設定", L"Fixture input"});
        ASSERT_EQ(seen(&window), 1);
        EXPECT_NE(window, 0u);
        EXPECT_EQ(window, Ui::ForeignWindow::nativeId(mainWindow));
        std::uintptr_t dialogId = 0;
        readerSettingsFromTheReaderList(L"Fixture input", [&](Ui::ControlHandle dialog) {
            dialogId = Ui::ForeignWindow::nativeIdOfControl(dialog);
        });
        ASSERT_EQ(seen(&window), 2);
        EXPECT_NE(dialogId, 0u);
        EXPECT_EQ(window, dialogId);
        EXPECT_NE(window, Ui::ForeignWindow::nativeId(mainWindow));
        EXPECT_TRUE(boxes().empty());
    });
}

// A writer plug-in's own settings dialog, asked for from the save dialog's settings button, gets the native
// id of the save dialog it opens over, not that of whichever of the program's windows shares the number of
// the dialog's handle.
TEST_F(CommandErrorsTest, AWriterPluginsSettingsDialogGetsTheNativeIdOfTheSaveDialog) {
    installPlugin("fixture_output.mbo2");
    runWithWindow([this] {
        const NativeIds ids;
        const auto seen = control<int (*)(WINDOW_HANDLE*)>("fixture_output_config_seen", "fixture_output.mbo2");
        boxes();  // the start-up notes
        std::uintptr_t dialogId = 0;
        ASSERT_TRUE(pressWritersSettingButton(&dialogId));
        WINDOW_HANDLE window = 0;
        ASSERT_EQ(seen(&window), 1);
        EXPECT_NE(dialogId, 0u);
        EXPECT_EQ(window, dialogId);
        EXPECT_NE(window, Ui::ForeignWindow::nativeId(mainWindow));
        EXPECT_TRUE(boxes().empty());
    });
}

// A save and an export that fail name the file and a readable reason after their first line.
TEST_F(CommandErrorsTest, AFailedSaveAndAFailedExportNameTheFileAndTheReason) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"");
        edit->currentScene->length = 5;
        boxes();
        // Save as under a name longer than a file name may be.
        const std::wstring longName = System::utf8ToWide((dir.path() / (std::string(300, 'p') + ".mbp2")).string());
        Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, longName});
        chooseInBar({L"ファイル", L"プロジェクトを別名で保存"});
        expectTheEditorGoesOn();
        std::vector<std::wstring> shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind(L"プロジェクトの保存に失敗しました\n\n", 0), 0u) << System::wideToUtf8(shown[0]);
        EXPECT_TRUE(contains(shown[0], longName));
        EXPECT_TRUE(contains(shown[0], L"The filename or extension is too long.")) << System::wideToUtf8(shown[0]);

        // An export into a folder that is not there: the box comes from the export's worker.
        const std::wstring target = System::utf8ToWide((dir.path() / "missing" / "out.avi").string());
        Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, target});
        chooseInBar({L"ファイル", L"ファイル出力", L"AVIファイル出力"});
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (shown = boxes(), shown.empty() && std::chrono::steady_clock::now() < until) {
            EXPECT_NO_THROW(Ui::processPendingMessages());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        expectTheEditorGoesOn();
        ASSERT_EQ(shown.size(), 1u);
        const std::wstring text = shown[0];
        EXPECT_TRUE(contains(text, target)) << System::wideToUtf8(text);
        EXPECT_TRUE(contains(text, L"The system cannot find the path specified.")) << System::wideToUtf8(text);
        EXPECT_FALSE(contains(text, L"HRESULT")) << "the code is in the log";
    });
}

// A plug-in's edit entry that faults, run by the key the user gave it and then from the menu bar: both show
// the same box, with the plug-in's file, and the editor goes on to take the next key.
TEST_F(CommandErrorsTest, AFaultingCommandStartedByItsKeyShowsTheBoxTheMenuShows) {
    if (::Test::kSanitized) GTEST_SKIP() << "the fixture plug-in faults on purpose";
    installPlugin("fixture_fault.mbx2");
    // Ctrl+F7 for the entry, as the shortcut dialog saves it.
    dir.write("data/keyboard.ini", "[shortcut.0]\r\nname=編集:Fixture: two changes\r\ncode=16502\r\n");
    runWithWindow([this] {
        makeSelected(1, L"図形", L"");
        // What the plug-in's faulting project handler posted at the start is shown first.
        expectTheEditorGoesOn();
        boxes();
        const auto pressCtrlF7 = [this] {
            constexpr int kQtKeyF7 = 0x01000036;
            Testing::sendKeyEvent(mainWindow, true, kQtKeyF7, Testing::ControlModifier, L"", false);
            Testing::sendKeyEvent(mainWindow, false, kQtKeyF7, Testing::ControlModifier, L"", false);
            expectTheEditorGoesOn();
        };
        pressCtrlF7();
        const std::vector<std::wstring> byKey = boxes();
        ASSERT_EQ(byKey.size(), 1u) << "the key's error is shown";
        EXPECT_TRUE(contains(byKey[0], L"fixture_fault.mbx2")) << System::wideToUtf8(byKey[0]);

        chooseInBar({L"編集", L"Fixture: two changes"});
        expectTheEditorGoesOn();
        EXPECT_EQ(boxes(), byKey);

        // The key still runs its command after the failure.
        pressCtrlF7();
        EXPECT_EQ(boxes(), byKey);
    });
}

}  // namespace

namespace {

// A command of a menu as the user reaches it: the texts from the menu's title down to the entry.
struct MenuEntry {
    std::vector<std::wstring> path;
    std::string name() const {
        std::string text;
        for (const std::wstring& part : path) text += (text.empty() ? "" : " > ") + System::wideToUtf8(part);
        return text;
    }
};

void collectEntries(const Ui::MenuItems& items, std::vector<std::wstring>& path, std::vector<MenuEntry>& out) {
    for (const Ui::MenuItem& item : items) {
        const std::wstring text = item.text.substr(0, item.text.find(L'\t'));
        path.push_back(text);
        if (item.kind == Ui::MenuItem::Kind::SubMenu)
            collectEntries(item.children, path, out);
        else if (item.kind == Ui::MenuItem::Kind::Command && item.enabled)
            out.push_back({path});
        path.pop_back();
    }
}

}  // namespace

namespace {

// The test's program folder, readable but not writable where the commands run (the main thread), for as
// long as it lives. Root may write any file, so as root the main thread takes another user's file rights
// for the while (a thread's own: the render and writer threads keep theirs); another user's run takes the
// write rights off the folders instead.
class ReadOnlyData {
public:
    explicit ReadOnlyData(const fs::path& root) : root_(root) {
        constexpr auto readable = fs::perms::group_read | fs::perms::others_read;
        constexpr auto searchable = fs::perms::group_exec | fs::perms::others_exec;
        fs::permissions(root, readable | searchable, fs::perm_options::add);
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const bool folder = entry.is_directory();
            fs::permissions(entry.path(), folder ? readable | searchable : readable, fs::perm_options::add);
            if (folder) folders_.push_back(entry.path());
        }
        folders_.push_back(root);
        if (geteuid() == 0) {
            setfsuid(65534);
            // An id that cannot be taken changes nothing and answers with the current one.
            switched_ = setfsuid(static_cast<uid_t>(-1)) == 65534;
        } else {
            for (const fs::path& folder : folders_)
                fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                                fs::perm_options::remove);
        }
        const fs::path probe = root / "data" / "write-probe";
        held_ = !std::ofstream(probe).is_open();
        if (!held_) fs::remove(probe);
    }
    ~ReadOnlyData() {
        if (geteuid() == 0) {
            setfsuid(0);
        } else {
            for (const fs::path& folder : folders_)
                fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
        }
    }
    ReadOnlyData(const ReadOnlyData&) = delete;
    ReadOnlyData& operator=(const ReadOnlyData&) = delete;
    bool held() const { return held_; }

private:
    fs::path root_;
    std::vector<fs::path> folders_;
    bool switched_ = false;
    bool held_ = false;
};

class HostileProjectTest : public CommandErrorsTest {
protected:
    // The objects and layers of every scene as the project file writes them (the view of a scene, its
    // cursor and zoom, is not part of what an edit may change).
    std::string projectText() const {
        Edit::IniTextWriter out(nullptr);
        Edit::ObjectRemap groups;
        std::int32_t layerNumber = 0, objectNumber = 0;
        for (const auto& scene : edit->project.getSceneList())
            Edit::ProjectFile::writeSceneBody(*scene, out, scene->id, groups, layerNumber, objectNumber);
        // Which object has the focus, and which blocks the setting window shows folded, are the view's,
        // kept in the file but not edits: selection and folding commands change them.
        std::string text;
        std::size_t at = 0;
        const std::string& all = out.text();
        while (at < all.size()) {
            const std::size_t end = std::min(all.find('\n', at), all.size() - 1) + 1;
            if (all.compare(at, 6, "focus=") != 0 && all.compare(at, 13, "display.hide=") != 0)
                text.append(all, at, end - at);
            at = end;
        }
        return text;
    }
    // The figure of the first layer selected and focused, as the entries expect to find it.
    void selectFigure() {
        edit->clearSelection(true);
        Edit::Scene& scene = *edit->currentScene;
        if (scene.lanes.empty() || scene.getLayerLane(0).objects.empty()) return;
        const std::shared_ptr<Edit::Object> figure = scene.getLayerLane(0).objects.front();
        edit->selectObject(figure, true);
        edit->setFocusObject(figure);
        // The view at its start, so that a lane point means the same frame and layer for every entry.
        scene.frameZoom.zoom = 10000;
        scene.displayFrame = 0;
        scene.displayLayer = 0;
        EXPECT_NO_THROW(Ui::processPendingMessages());
    }
    // The timeline and the setting window docked and shown: the display menu's entries toggle them, the
    // panel frames' entries float and move them, and floating or docking makes a panel anew.
    void showPanels() {
        auto* windows = System::Singleton<Window::WindowService>::instance();
        for (int pass = 0; pass < 2; ++pass) {
            Window::WindowClient* clients[] = {System::Singleton<Component::EditComponent>::instance(),
                                               System::Singleton<Component::SettingComponent>::instance()};
            for (Window::WindowClient* client : clients) {
                if (pass == 0 && client->isFloating()) client->setFloating(false);
                if (pass == 1 && client->isHidden()) windows->toggleClient(client);
            }
        }
        // The docked panels where they were at the start: the display menu's entries show more panels, each
        // squeezing the others, until the setting window may have no width left to click in.
        for (int pass = 0; pass < 2; ++pass) {
            for (Window::WindowClient* client : windows->dockedClients) {
                const auto found = startLayout_.find(client->title());
                if (found == startLayout_.end()) continue;
                if (pass == 0 && client->isHidden() != found->second.hidden) windows->toggleClient(client);
                if (pass == 1 && !client->isHidden()) {
                    client->layout.area = found->second.area;
                    client->layout.setFractions(found->second.fractions);
                }
            }
        }
        windows->updateLayout();
        window = System::Singleton<Component::SettingComponent>::instance();
        EXPECT_NO_THROW(Ui::processPendingMessages());
    }
    // The docked panels' places that showPanels returns to.
    void rememberLayout() {
        for (const Window::WindowClient* client : System::Singleton<Window::WindowService>::instance()->dockedClients)
            startLayout_[client->title()] = {client->layout.fractions(), client->layout.area, client->isHidden()};
    }
    struct Place {
        Window::DockLayout::Fractions fractions;
        std::int32_t area = 0;
        bool hidden = false;
    };
    std::map<std::wstring, Place> startLayout_;
    // A right click on the lane at the frame and the middle of the layer's row, as the user gives it; the
    // item at the path chosen from the menu shown (none: the menu is dismissed), which *seen receives.
    void laneMenu(int frame, std::int32_t layer, const std::vector<std::wstring>& path, Ui::MenuItems* seen,
                  bool mustOffer = true) {
        auto* timeline = System::Singleton<Component::EditComponent>::instance();
        const auto* lane = timeline->getLane();
        const int x = lane->controlRect.left + frame;
        const int y = lane->controlRect.top + layer * timeline->getLayerHeight() + timeline->getLayerHeight() / 2;
        bool offered = path.empty();
        Testing::scriptPopupMenuChoice([&offered, seen, path](const Ui::MenuItems& items) -> std::uint32_t {
            if (seen) *seen = items;
            if (path.empty()) return 0;
            const std::uint32_t id = findCommand(items, path);
            offered = id != 0;
            return id;
        });
        mouse(Testing::MouseEventKind::Move, x, y, Testing::NoButton);
        mouse(Testing::MouseEventKind::Press, x, y, Testing::RightButton);
        mouse(Testing::MouseEventKind::Release, x, y, Testing::RightButton);
        EXPECT_NO_THROW(Ui::processPendingMessages()) << "the error left the handler: the program ends";
        if (mustOffer) {
            EXPECT_TRUE(offered) << "the menu offers " << System::wideToUtf8(path.back());
        }
    }
    // After an entry: the editor goes on and the project is as it was, or one undo takes it back.
    void expectWholeOrOneUndoBack(const std::string& before, const std::string& entry) {
        SCOPED_TRACE(entry);
        expectTheEditorGoesOn();
        if (projectText() == before) return;
        undo->undo();
        EXPECT_NO_THROW(Ui::processPendingMessages());
        EXPECT_EQ(projectText(), before) << "one undo takes the project back";
    }
};

}  // namespace

namespace {

// The main menu, the timeline's lane menus (on free space and on an object) and the setting window's block
// menu, every entry chosen as the user does, on a small project with a movie whose file is gone, a data
// folder the program may read but not write, and (outside the sanitizers) plug-ins that fault in their
// entries and settings. Each entry either leaves the project as it was or changes it by one undo step,
// and the editor goes on. The entries that end the program by their nature, and those that replace the
// project, run apart: after the latter only the editor's going on is checked.
TEST_F(HostileProjectTest, EveryMenuEntryLeavesTheEditorRunningAndTheProjectWholeOrOneUndoBack) {
    if (!::Test::kSanitized) {
        installPlugin("fixture_fault.mbx2");
        installPlugin("fixture_input.mbi2");
        installPlugin("fixture_output.mbo2");
    }
    runWithWindow([this] {
        if (!::Test::kSanitized) {
            control<void (*)(int)>("fixture_input_fault_config", "fixture_input.mbi2")(1);
            control<void (*)(int)>("fixture_output_fault_config", "fixture_output.mbo2")(1);
        }
        showPanels();
        rememberLayout();
        makeSelected(1, L"図形", L"反転");
        std::shared_ptr<Edit::Object> movie = Edit::EditCommand::createObject(L"動画ファイル", 1, 0);
        ASSERT_TRUE(movie);
        itemOf<Effect::EffectItemFile>(*movie, L"ファイル")
            .setPath(System::utf8ToWide((dir.path() / "gone" / "clip.avi").string()));
        ASSERT_TRUE(Edit::EditCommand::createObject(L"テキスト", 2, 50));
        edit->currentScene->length = 120;
        edit->currentScene->undoHistory.steps.clear();
        edit->currentScene->undoHistory.undone = 0;
        ReadOnlyData readOnly(dir.path());
        ASSERT_TRUE(readOnly.held()) << "the data folder could not be made read-only";
        boxes();

        const std::string whole = projectText();
        std::size_t shown = 0, ran = 0;
        const auto runEntry = [&](const std::string& name, const std::function<void()>& choose) {
            // A scripted choice that no menu took (an entry the menu did not offer) is dropped.
            Testing::resetMenus();
            selectFigure();
            const std::string before = projectText();
            choose();
            expectWholeOrOneUndoBack(before, name);
            // The hostile folder and plug-ins may make an entry fail with its box; the program's own
            // sections may not (an edit inside an edit is a fault of the command, not of the environment).
            for (const std::wstring& text : boxes()) {
                EXPECT_FALSE(contains(text, L"edit section already held")) << name << ": " << System::wideToUtf8(text);
                ++shown;
            }
            ++ran;
        };

        // The main menu: each menu of the bar opened again for each entry, as the user does.
        std::vector<std::pair<int, MenuEntry>> barEntries;
        for (int index = 0;; ++index) {
            const std::optional<Ui::MenuItems> items = Ui::Testing::openMenuBarMenu(mainWindow, index);
            if (!items) break;
            std::vector<MenuEntry> entries;
            std::vector<std::wstring> path;
            collectEntries(*items, path, entries);
            for (MenuEntry& entry : entries) barEntries.emplace_back(index, std::move(entry));
        }
        ASSERT_GT(barEntries.size(), 100u);
        const std::vector<std::wstring> ending = {L"プロジェクトを保存して終了", L"終了", L"アプリケーションを再起動"};
        const std::vector<std::wstring> replacing = {L"プロジェクトを新規作成", L"プロジェクトを開く",
                                                     L"プロジェクトを閉じる"};
        const auto isIn = [](const std::vector<std::wstring>& list, const MenuEntry& entry) {
            return std::find(list.begin(), list.end(), entry.path.back()) != list.end();
        };
        const auto chooseBarEntry = [this](int index, const MenuEntry& entry) {
            const std::optional<Ui::MenuItems> items = Ui::Testing::openMenuBarMenu(mainWindow, index);
            ASSERT_TRUE(items);
            const std::uint32_t id = findCommand(*items, entry.path);
            ASSERT_NE(id, 0u) << "the menu offers " << entry.name();
            EXPECT_TRUE(Testing::chooseMenuBarItem(mainWindow, id));
            EXPECT_NO_THROW(Ui::processPendingMessages()) << "the error left the handler: the program ends";
        };
        for (const auto& barEntry : barEntries) {
            const MenuEntry& entry = barEntry.second;
            if (isIn(ending, entry) || isIn(replacing, entry)) continue;
            runEntry(entry.name(), [&] { chooseBarEntry(barEntry.first, entry); });
        }
        System::Singleton<Render::RenderService>::instance()->player().stop(true);

        // The lane's menus: on free space of a layer, and on the figure. The panel frame's own entries
        // ("ウィンドウ配置") move or float the panel: they run last, each on the panel docked again.
        const std::wstring kPlacement = L"ウィンドウ配置";
        std::vector<std::function<void()>> placement;
        const struct {
            const char* where;
            int frame;
            std::int32_t layer;
        } places[] = {{"free space", 300, 3}, {"the figure", 10, 0}};
        for (const auto& place : places) {
            showPanels();
            selectFigure();
            Ui::MenuItems items;
            laneMenu(place.frame, place.layer, {}, &items);
            std::vector<MenuEntry> entries;
            std::vector<std::wstring> path;
            collectEntries(items, path, entries);
            EXPECT_GT(entries.size(), 5u) << place.where;
            for (const MenuEntry& entry : entries) {
                if (entry.path.front() == kPlacement) {
                    // Which of them the menu offers depends on where the earlier ones put the panel.
                    placement.push_back(
                        [this, place, entry] { laneMenu(place.frame, place.layer, entry.path, nullptr, false); });
                    continue;
                }
                const auto choose = [this, place, entry] { laneMenu(place.frame, place.layer, entry.path, nullptr); };
                runEntry(std::string(place.where) + ": " + entry.name(), [&] {
                    showPanels();
                    choose();
                });
            }
        }
        System::Singleton<Render::RenderService>::instance()->player().stop(true);

        // The setting window's block menu of the figure's first block.
        showPanels();
        selectFigure();
        ASSERT_FALSE(window->blocks.empty()) << "the setting window shows the figure";
        Ui::MenuItems items;
        Testing::scriptPopupMenuChoice([&items](const Ui::MenuItems& shownItems) -> std::uint32_t {
            items = shownItems;
            return 0;
        });
        rightClickBlockHeader(0);
        std::vector<MenuEntry> entries;
        std::vector<std::wstring> path;
        collectEntries(items, path, entries);
        EXPECT_GT(entries.size(), 5u) << "the block menu";
        for (const MenuEntry& entry : entries) {
            if (entry.path.front() == kPlacement) {
                placement.push_back([this, entry] {
                    if (!window->blocks.empty()) chooseInBlockMenu(0, entry.path, false);
                });
                continue;
            }
            const auto choose = [this, entry] {
                if (!window->blocks.empty()) chooseInBlockMenu(0, entry.path);
            };
            runEntry("block menu: " + entry.name(), [&] {
                showPanels();
                selectFigure();
                choose();
            });
        }
        EXPECT_EQ(projectText(), whole) << "every change was taken back";

        // The panel frames' entries, each on the panels docked and shown again: the editor goes on.
        EXPECT_GE(placement.size(), 10u);
        for (const auto& choose : placement) {
            Testing::resetMenus();
            showPanels();
            selectFigure();
            choose();
            expectTheEditorGoesOn();
            shown += boxes().size();
            ++ran;
        }
        showPanels();
        EXPECT_EQ(projectText(), whole);

        // The entries that replace the project: the editor goes on.
        for (const auto& [index, entry] : barEntries) {
            if (!isIn(replacing, entry)) continue;
            SCOPED_TRACE(entry.name());
            chooseBarEntry(index, entry);
            expectTheEditorGoesOn();
        }
        std::printf("[ menu entries run: %zu, boxes shown: %zu ]\n", ran, shown);
    });
}
}  // namespace

namespace {

// The texts of a menu level, a sub-menu as its text and "/".
std::vector<std::string> levelTexts(const Ui::MenuItems& items) {
    std::vector<std::string> texts;
    for (const Ui::MenuItem& item : items)
        texts.push_back(System::wideToUtf8(item.text) + (item.kind == Ui::MenuItem::Kind::SubMenu ? "/" : ""));
    return texts;
}

const Ui::MenuItem* subMenu(const Ui::MenuItems& items, const wchar_t* text) {
    for (const Ui::MenuItem& item : items)
        if (item.kind == Ui::MenuItem::Kind::SubMenu && item.text == text) return &item;
    return nullptr;
}

bool offers(const Ui::MenuItems& items, const std::wstring& text) {
    for (const Ui::MenuItem& item : items)
        if (item.text == text || offers(item.children, text)) return true;
    return false;
}

// A hand-edited mobrix2.ini shapes the timeline's menu of new objects as the user right-clicks free lane
// space: entries by order, under their label paths (a label's sub-menus made where their first entry goes
// and shared with later ones), any non-zero hide left out, an order that is no number at its default. The
// entry chosen from a nested sub-menu creates its object at the clicked place.
TEST_F(HostileProjectTest, TheLaneMenuFollowsTheMenuDefinitionsOfTheSettingsFile) {
    dir.write("data/mobrix2.ini",
              "[Effect.図形]\nlabel=A\\B\norder=-10\nhide=0\n"
              "[Effect.テキスト]\nlabel=A\norder=-9\n"
              "[Effect.動画ファイル]\nlabel=A\norder=abc\n"
              "[Effect.画像ファイル]\nlabel=A\\B\norder=-20\nhide=-1\n"
              "[Effect.音声ファイル]\nhide=2\n");
    std::int32_t movieOrder = 0;
    runWithWindow([&, this] {
        showPanels();
        movieOrder = Effect::EffectService::instance()->findEffect(L"動画ファイル").order.defaultValue;
        edit->currentScene->frameZoom.zoom = 10000;
        edit->currentScene->displayFrame = 0;
        edit->currentScene->displayLayer = 0;
        EXPECT_NO_THROW(Ui::processPendingMessages());
        Ui::MenuItems seen;
        laneMenu(20, 2, {L"メディアオブジェクトを追加", L"A", L"B", L"図形"}, &seen);
        const Ui::MenuItem* media = subMenu(seen, L"メディアオブジェクトを追加");
        ASSERT_NE(media, nullptr);
        ASSERT_FALSE(media->children.empty());
        EXPECT_EQ(media->children.front().text, L"A");
        const Ui::MenuItem* a = subMenu(media->children, L"A");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(levelTexts(a->children), (std::vector<std::string>{"B/", "テキスト", "動画ファイル"}));
        const Ui::MenuItem* b = subMenu(a->children, L"B");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(levelTexts(b->children), std::vector<std::string>{"図形"});
        EXPECT_FALSE(offers(media->children, L"画像ファイル"));
        EXPECT_FALSE(offers(media->children, L"音声ファイル"));

        const Edit::LayerLane* lane = edit->currentScene->findLayerLane(2);
        ASSERT_NE(lane, nullptr);
        ASSERT_EQ(lane->objects.size(), 1u);
        EXPECT_EQ(std::wstring(lane->objects.front()->effects.front()->name), L"図形");
    });
    System::IniFile saved;
    saved.loadMemory(::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini"));
    const auto value = [&](const char* section, const char* key) {
        if (!saved.hasSection(section)) return std::string("<no section>");
        const System::IniFile::VALUE* found = saved.getSection(section).section->find(key);
        return found ? found->text.str() : std::string("<missing>");
    };
    EXPECT_EQ(value("Effect.動画ファイル", "order"), std::to_string(movieOrder));
    EXPECT_EQ(value("Effect.動画ファイル", "hide"), "0");
    EXPECT_EQ(value("Effect.画像ファイル", "hide"), "-1");
    EXPECT_EQ(value("Effect.図形", "label"), "A\\B");
}

}  // namespace
