// Commands the user starts in the program as it is installed, in a hostile environment, through the real
// input path (the toolkit's mouse and key events, its popup menus, the menu bar, the dialogs' buttons):
// each case either succeeds as one undo step or shows its error with the file and the reason, and the
// editor goes on. Without the catch at the dispatch points, each error left the message handler and the
// program ended with a backup (processPendingMessages rethrows what the handlers let out).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/preview/PreviewEditComponent.h"
#include "component/setting/EffectSettingHeader.h"
#include "edit/Scene.h"
#include "platform/audio/AudioOutput.h"
#include "platform/os/SharedLibrary.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Menu.h"
#include "plugin/InputService.h"
#include "plugin/OutputPlugin.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "render/XAudio2Service.h"
#include "support/Sanitizers.h"
#include "system/ApplicationFlags.h"
#include "system/FileName.h"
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
    // A right click on the block's header name with the popup's item on the path chosen.
    void chooseInBlockMenu(std::size_t block, const std::vector<std::wstring>& path) {
        ASSERT_LT(block, window->blocks.size());
        scrollIntoView(*window->blocks[block]);
        const Component::EffectSettingHeader& header = *window->blocks[block]->header;
        const int x = centreX(header.nameText), y = centreY(header.nameText);
        bool offered = false;
        Testing::scriptPopupMenuChoice([path, &offered](const Ui::MenuItems& items) {
            const std::uint32_t id = findCommand(items, path);
            offered = id != 0;
            return id;
        });
        mouse(Testing::MouseEventKind::Move, x, y, Testing::NoButton);
        mouse(Testing::MouseEventKind::Press, x, y, Testing::RightButton);
        mouse(Testing::MouseEventKind::Release, x, y, Testing::RightButton);
        EXPECT_TRUE(offered) << "the menu offers " << System::wideToUtf8(path.back());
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
        const auto& readers = Plugin::InputService::instance()->readers();
        int row = -1;
        for (std::size_t i = 0; i < readers.size(); ++i)
            if (readers[i]->name == L"Fixture input") row = static_cast<int>(i);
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
            const std::vector<std::wstring> shown = boxes();
            EXPECT_EQ(shown.size(), 1u) << "shown over the dialog, which stays";
            for (const std::wstring& text : shown) EXPECT_TRUE(contains(text, L"table.func_config"));
            EXPECT_TRUE(Ui::isControlVisible(dialog));
            for (Ui::ControlHandle c : Testing::childControls(dialog))
                if (Ui::kindOf(c) == Ui::ControlKind::Button && Ui::controlText(c) == L"OK") Testing::clickControl(c);
            answered = true;
        });
        chooseInBar({L"設定", L"入力プラグインの設定"});
        EXPECT_TRUE(answered);
        expectTheEditorGoesOn();

        // ファイル出力 > the writer: the save dialog's 設定 button, then the dialog is cancelled.
        bool pressed = false;
        Testing::scriptDialogAnswer([&](Ui::ControlHandle panel) {
            for (Ui::ControlHandle c : Testing::childControls(panel))
                if (Ui::controlId(c) == Plugin::OutputPlugin::kSettingButton) {
                    Testing::clickControl(c);
                    pressed = true;
                }
        });
        Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
        chooseInBar({L"ファイル", L"ファイル出力", L"Fixture output"});
        EXPECT_TRUE(pressed);
        expectFaultShown("the save dialog's settings button");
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

}  // namespace
