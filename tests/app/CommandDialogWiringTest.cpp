// The edit commands that ask for a length, an alias name or a new project's scene, run in the program with
// the dialogs it installs answering: each command shows its dialog and acts on what was entered.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/OutputHooks.h"
#include "app/ProgramFixture.h"
#include "component/preview/PreviewEditComponent.h"
#include "edit/EditService.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/AliasCommands.h"
#include "edit/commands/ObjectCommands.h"
#include "edit/commands/ProjectCommands.h"
#include "effect/EffectItemMaskSelect.h"
#include "plugin/OutputPlugin.h"
#include "support/LogCapture.h"
#include "system/Utf8.h"

namespace {

using namespace AppTest;
namespace Ui = Platform::Ui;

std::vector<Ui::ControlHandle> controlsOf(Ui::ControlHandle dialog, Ui::ControlKind kind) {
    std::vector<Ui::ControlHandle> found;
    for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
        if (Ui::kindOf(control) == kind) found.push_back(control);
    return found;
}

void pressOk(Ui::ControlHandle dialog) {
    for (Ui::ControlHandle control : controlsOf(dialog, Ui::ControlKind::Button))
        if (Ui::controlText(control) == L"OK") Ui::Testing::clickControl(control);
}

// Types frames into the frame field, sets the stretch box when there is one, and confirms.
std::function<void(Ui::ControlHandle)> enterFrames(const std::wstring& frames, bool stretch) {
    return [frames, stretch](Ui::ControlHandle dialog) {
        Ui::setControlText(controlsOf(dialog, Ui::ControlKind::Edit).at(1), frames);
        for (Ui::ControlHandle box : controlsOf(dialog, Ui::ControlKind::CheckBox)) Ui::setChecked(box, stretch);
        pressOk(dialog);
    };
}

TEST_F(ProgramLifecycleTest, TheCommandsAskThroughTheInstalledDialogsAndActOnTheAnswer) {
    std::vector<std::wstring> titles;
    std::vector<std::string> results;
    std::vector<std::wstring> retyped;
    bool aliasWritten = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        Edit::Scene& scene = *edit->currentScene;
        auto a = scene.createEmptyObject(0, 0, 29);
        auto b = scene.createEmptyObject(0, 40, 49);
        const auto frames = [&] {
            return std::to_string(a->start) + "-" + std::to_string(a->end) + "," + std::to_string(b->start) + "-" +
                   std::to_string(b->end);
        };
        Ui::Testing::takeDialogs();

        // Insert frames, with the box on: the object at the frame stretches; off: only the later ones move.
        Ui::Testing::scriptDialogAnswer(enterFrames(L"10", true));
        Edit::ObjectCommands::insertNullFrame(10);
        results.push_back(frames());
        Ui::Testing::scriptDialogAnswer(enterFrames(L"5", false));
        Edit::ObjectCommands::insertNullFrame(10);
        results.push_back(frames());

        // Object length of the focus object.
        edit->setFocusObject(a);
        Ui::Testing::scriptDialogAnswer(enterFrames(L"12", false));
        Edit::ObjectCommands::changeObjectLength();
        results.push_back(frames());

        // Save alias: a name that the dialog lets through but that names no file (a control character) is
        // refused by the command, and the dialog opens again with what was typed.
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) {
            Ui::setControlText(controlsOf(dialog, Ui::ControlKind::Edit).at(0), L"影\t付き");
            pressOk(dialog);
        });
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            retyped.push_back(Ui::controlText(controlsOf(dialog, Ui::ControlKind::Edit).at(0)));
            Ui::setControlText(controlsOf(dialog, Ui::ControlKind::Edit).at(0), L"影付き");
            pressOk(dialog);
        });
        Edit::AliasCommands::saveObjectAlias();
        aliasWritten = std::filesystem::exists(
            std::filesystem::path(System::wideToUtf8(System::FileName::expanded(L"%Alias%\\影付き.object"))));

        // A new project cancelled leaves the project as it is.
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle) { Ui::Testing::pressKey(Ui::VirtualKey::Escape); });
        const bool created = System::Singleton<Edit::ProjectCommands>::instance()->createProject({});
        results.push_back(created ? "created" : frames());

        titles = Ui::Testing::takeDialogs();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(results, (std::vector<std::string>{"0-39,50-59", "0-39,55-64", "0-11,55-64", "0-11,55-64"}));
    ASSERT_EQ(titles.size(), 6u);
    EXPECT_EQ(titles[0], L"空のフレームを挿入");
    EXPECT_EQ(titles[2], L"オブジェクトの長さを変更");
    EXPECT_EQ(titles[3], L"エイリアスを作成 - オブジェクト");
    EXPECT_EQ(titles[4], titles[3]);
    EXPECT_EQ(titles.back(), L"プロジェクトを新規作成");
    EXPECT_EQ(retyped, std::vector<std::wstring>{L"影\t付き"});
    EXPECT_TRUE(aliasWritten);
}

}  // namespace

namespace {

// The scene settings item of the bar's Edit menu opens the scene dialog with its rows in order and the
// scene's values; Escape keeps the scene, a colour typed and OK stores it.

TEST_F(ProgramLifecycleTest, TheBarsSceneSettingItemOpensTheSceneDialogAndOnlyOkWritesBack) {
    std::wstring title;
    std::vector<std::wstring> labels, texts;
    std::array<float, 4> afterCancel{}, afterOk{};
    std::int32_t widthAfterCancel = 0;
    std::pair<std::int32_t, std::int32_t> rateAfterOk;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::Scene& scene = *System::Singleton<Edit::EditService>::instance()->currentScene;
        scene.background = {0, 0, 0, 0};
        // A rate the shown decimals cannot give back exactly: an untouched field keeps it.
        scene.videoRate = 15000;
        scene.videoScale = 1001;
        const std::uint32_t id = barItemId(mainWindow, L"現在のシーンを設定");
        ASSERT_NE(id, 0u);
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            title = Ui::dialogTitle(dialog);
            for (Ui::ControlHandle label : controlsOf(dialog, Ui::ControlKind::Label))
                labels.push_back(Ui::controlText(label));
            for (Ui::ControlHandle edit : controlsOf(dialog, Ui::ControlKind::Edit))
                texts.push_back(Ui::controlText(edit));
            Ui::setControlText(controlsOf(dialog, Ui::ControlKind::Edit).at(1), L"1280");
            Ui::Testing::pressKey(Ui::VirtualKey::Escape);
        });
        EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
        Ui::processPendingMessages();
        afterCancel = scene.background;
        widthAfterCancel = scene.width;
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) {
            const Ui::ControlHandle colour = controlsOf(dialog, Ui::ControlKind::Edit).at(5);
            Ui::setControlFocus(colour);
            Ui::Testing::typeText(L"ff0000");
            pressOk(dialog);
        });
        EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
        Ui::processPendingMessages();
        afterOk = System::Singleton<Edit::EditService>::instance()->currentScene->background;
        rateAfterOk = {scene.videoRate, scene.videoScale};
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(title, L"シーンの設定");
    EXPECT_EQ(labels,
              (std::vector<std::wstring>{L"名前", L"解像度", L"フレームレート", L"サンプリングレート", L"背景色",
                                         L"出力リサイズ", L"音声出力", L"出力設定はファイル出力時に適用されます"}));
    ASSERT_EQ(texts.size(), 8u);  // name, w, h, rate, audio rate, colour, out w, out h
    EXPECT_EQ(texts[5], L"");
    EXPECT_EQ(texts[6], L"");
    EXPECT_EQ(texts[7], L"");
    EXPECT_NE(widthAfterCancel, 1280);
    EXPECT_EQ(afterCancel, (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(afterOk, (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(rateAfterOk, (std::pair<std::int32_t, std::int32_t>{15000, 1001}));
}

// The scene dialog's frame rate goes through the named rates of the installed settings: 24000/1001 shows as
// 23.976, a typed 29.97 stores 30000/1001 and 119.88 stores 120000/1001, while a rate without a name stores
// the shortest exact pair (23.5 as 235/10, 30 as 30/1).
TEST_F(ProgramLifecycleTest, TheSceneDialogsFrameRateGoesThroughTheNamedRates) {
    std::vector<std::wstring> shown;
    std::vector<std::pair<std::int32_t, std::int32_t>> stored;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::Scene& scene = *System::Singleton<Edit::EditService>::instance()->currentScene;
        scene.videoRate = 24000;
        scene.videoScale = 1001;
        const std::uint32_t id = barItemId(mainWindow, L"現在のシーンを設定");
        ASSERT_NE(id, 0u);
        for (const wchar_t* typed : {L"29.97", L"23.5", L"30", L"119.88"}) {
            Ui::Testing::scriptDialogAnswer([&shown, typed](Ui::ControlHandle dialog) {
                const Ui::ControlHandle rate = controlsOf(dialog, Ui::ControlKind::Edit).at(3);
                shown.push_back(Ui::controlText(rate));
                Ui::setControlFocus(rate);
                Ui::setControlText(rate, L"");
                Ui::Testing::typeText(typed);
                pressOk(dialog);
            });
            EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
            Ui::processPendingMessages();
            stored.emplace_back(scene.videoRate, scene.videoScale);
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"23.976", L"29.97", L"23.5", L"30"}));
    EXPECT_EQ(stored,
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{30000, 1001}, {235, 10}, {30, 1}, {120000, 1001}}));
}

// The bar's move-to-time item at 29.97 fps: ten seconds typed show 299 frames, and OK moves the cursor there.
TEST_F(ProgramLifecycleTest, TheBarsMoveToTimeItemConvertsSecondsAtTheScenesRate) {
    std::wstring title, framesShown, secondsShown;
    std::int32_t cursor = -1;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
        edit.currentScene->videoRate = 30000;
        edit.currentScene->videoScale = 1001;
        edit.currentScene->length = 1000;  // the cursor may reach frame 299
        const std::uint32_t id = barItemId(mainWindow, L"指定時間に移動");
        ASSERT_NE(id, 0u);
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            title = Ui::dialogTitle(dialog);
            const auto edits = controlsOf(dialog, Ui::ControlKind::Edit);  // seconds, frames
            Ui::setControlFocus(edits.at(0));
            Ui::Testing::typeText(L"10");
            framesShown = Ui::controlText(edits.at(1));
            Ui::setControlText(edits.at(1), L"300");
            secondsShown = Ui::controlText(edits.at(0));
            Ui::setControlText(edits.at(0), L"10");
            pressOk(dialog);
        });
        EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
        Ui::processPendingMessages();
        cursor = edit.currentScene->getCursorFrame();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(title, L"指定時間に移動");
    EXPECT_EQ(framesShown, L"299");
    EXPECT_EQ(secondsShown, L"10.01");
    EXPECT_EQ(cursor, 299);
}

// The preview's option menu opens the XY grid dialog on the scene's grid; Escape keeps the scene, OK stores
// the axes up to the first piece that is no number.
TEST_F(ProgramLifecycleTest, ThePreviewsGridItemOpensTheGridDialogAndOkStoresTheAxes) {
    std::vector<std::wstring> titles, labels, texts;
    std::vector<std::int32_t> xAfterCancel, xAfterOk, yAfterOk;
    std::int32_t widthAfterOk = 0;
    std::wstring settingX;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::Scene& scene = *System::Singleton<Edit::EditService>::instance()->currentScene;
        scene.gridX = {16, -16};
        scene.gridY = {8};
        scene.gridWidth = 200;
        scene.gridHeight = 100;
        const Component::PreviewEditComponent& preview =
            *System::Singleton<Component::PreviewEditComponent>::instance();
        const auto rightClickGridItem = [&] {
            Ui::Testing::scriptPopupMenuChoice([](const Ui::MenuItems& items) -> std::uint32_t {
                for (const Ui::MenuItem& item : items)
                    if (item.text == L"オプション")
                        for (const Ui::MenuItem& child : item.children)
                            if (child.text == L"グリッド(XY軸)の設定") return child.id;
                return 0;
            });
            const int x = preview.preview.controlRect.left + preview.preview.controlRect.width / 2;
            const int y = preview.preview.controlRect.top + preview.preview.controlRect.height / 2;
            using Ui::Testing::MouseEventKind;
            Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x, y, 0, 0);
            Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Press, x, y, Ui::Testing::RightButton, 0);
            Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Release, x, y, Ui::Testing::RightButton, 0);
            Ui::processPendingMessages();
        };
        Ui::Testing::takeDialogs();
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle label : controlsOf(dialog, Ui::ControlKind::Label))
                labels.push_back(Ui::controlText(label));
            const auto edits = controlsOf(dialog, Ui::ControlKind::Edit);  // width, height, x, y
            for (Ui::ControlHandle edit : edits) texts.push_back(Ui::controlText(edit));
            Ui::setControlText(edits.at(2), L"1");
            Ui::Testing::pressKey(Ui::VirtualKey::Escape);
        });
        rightClickGridItem();
        xAfterCancel = scene.gridX;
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) {
            const auto edits = controlsOf(dialog, Ui::ControlKind::Edit);
            Ui::setControlText(edits.at(0), L"120");
            Ui::setControlText(edits.at(2), L"16,-16,abc,32");
            Ui::setControlText(edits.at(3), L"");
            pressOk(dialog);
        });
        rightClickGridItem();
        const Edit::Scene& after = *System::Singleton<Edit::EditService>::instance()->currentScene;
        xAfterOk = after.gridX;
        yAfterOk = after.gridY;
        widthAfterOk = after.gridWidth;
        settingX = System::Singleton<Setting::SettingService>::instance()->gridX.value();
        titles = Ui::Testing::takeDialogs();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(titles, (std::vector<std::wstring>(2, L"グリッド(XY軸)の設定")));
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"横幅", L"縦幅", L"任意X軸", L"任意Y軸"}));
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"200", L"100", L"16,-16", L"8"}));
    EXPECT_EQ(xAfterCancel, (std::vector<std::int32_t>{16, -16}));
    EXPECT_EQ(xAfterOk, (std::vector<std::int32_t>{16, -16}));
    EXPECT_EQ(yAfterOk, std::vector<std::int32_t>{});
    EXPECT_EQ(widthAfterOk, 120);
    EXPECT_EQ(settingX, L"16,-16");
}

TEST(OutputSceneButtonTest, TheInstalledSceneButtonChangesOnlyTheOutputSizeAndAudio) {
    ASSERT_TRUE(Ui::ensureApplication());
    Ui::Testing::resetDialogs();
    App::connectOutputSettingDialogs();
    ASSERT_TRUE(Plugin::OutputPlugin::settingDialogs.scene);
    Edit::SceneSettings values;
    values.width = 640;
    values.height = 480;
    values.outputAudio = 1;
    Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) {
        const auto edits = controlsOf(dialog, Ui::ControlKind::Edit);  // w, h, rate, audio, colour, out w, out h
        Ui::setControlText(edits.at(0), L"1920");
        Ui::setControlText(edits.at(5), L"320");
        Ui::setControlText(edits.at(6), L"240");
        pressOk(dialog);
    });
    ASSERT_TRUE(Plugin::OutputPlugin::settingDialogs.scene(L"シーンの設定", values, 0));
    EXPECT_EQ(values.width, 640);
    EXPECT_EQ(values.outputWidth, 320);
    EXPECT_EQ(values.outputHeight, 240);
    Ui::Testing::resetDialogs();
}

}  // namespace

namespace {

// The scene items of the bar's Edit menu in the running program: a duplicate, named in its dialog, comes
// right after its source and the scene on display stays; a rename starts from the scene's name; deleting the
// current scene that holds objects asks first (Cancel keeps it) and hands over to the next scene in the list;
// the display history walk skips the deleted scene, and a scene shown after stepping back drops the newer
// entries. Each step logs its line.
TEST_F(ProgramLifecycleTest, TheBarsSceneItemsDuplicateDeleteAndWalkTheDisplayHistory) {
    std::wstring title, startText;
    std::vector<std::wstring> labels;
    std::vector<std::uint32_t> afterDuplicate, afterCancel, afterDelete, walk, historyAfterNew;
    std::wstring copyName;
    std::uint32_t shownAfterDuplicate = 99, shownAfterDelete = 99;
    std::vector<Ui::Testing::MessageBoxRecord> asked;
    std::wstring renameTitle, renameStart, renamed;
    std::unique_ptr<::Test::LogCapture> log;
    std::vector<std::string> logged;
    Probe::begin = [&, this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
        Edit::ProjectCommands& commands = *System::Singleton<Edit::ProjectCommands>::instance();
        const auto ids = [&edit] {
            std::vector<std::uint32_t> list;
            for (const auto& scene : edit.project.getSceneList()) list.push_back(scene->id);
            return list;
        };
        const auto choose = [this](const std::wstring& label) {
            const std::uint32_t id = barItemId(mainWindow, label);
            ASSERT_NE(id, 0u) << System::wideToUtf8(label);
            EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
            Ui::processPendingMessages();
        };
        {
            Edit::UpdateSection section = edit.beginUpdateSection();
            section.notifySceneChanged = 1;
            edit.project.findOrCreateScene(1)->name = L"一";
            edit.project.findOrCreateScene(2)->name = L"二";
        }
        commands.scenes.setCurrentScene(1);
        log = std::make_unique<::Test::LogCapture>();

        Ui::Testing::takeDialogs();
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            title = Ui::dialogTitle(dialog);
            for (Ui::ControlHandle label : controlsOf(dialog, Ui::ControlKind::Label))
                labels.push_back(Ui::controlText(label));
            const Ui::ControlHandle name = controlsOf(dialog, Ui::ControlKind::Edit).at(0);
            startText = Ui::controlText(name);
            Ui::setControlFocus(name);
            Ui::Testing::typeText(L"三");
            Ui::Testing::pressKey(Ui::VirtualKey::Return);
        });
        choose(L"現在のシーンを複製");
        afterDuplicate = ids();
        shownAfterDuplicate = edit.project.displaySceneId;
        if (const auto copy = edit.project.findScene(3)) copyName = copy->name;

        // The rename dialog starts with the scene's name.
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            renameTitle = Ui::dialogTitle(dialog);
            const Ui::ControlHandle name = controlsOf(dialog, Ui::ControlKind::Edit).at(0);
            renameStart = Ui::controlText(name);
            Ui::setControlText(name, L"壱");
            Ui::Testing::pressKey(Ui::VirtualKey::Return);
        });
        choose(L"現在のシーン名を変更");
        renamed = edit.project.findScene(1)->name;

        // The duplicate is shown and gets an object; the delete asks, Cancel keeps it, OK deletes it.
        commands.scenes.setCurrentScene(3);
        edit.currentScene->createEmptyObject(0, 0, 29);
        Ui::Testing::takeMessageBoxes();
        Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::Cancel);
        choose(L"現在のシーンを削除");
        afterCancel = ids();
        Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::Ok);
        choose(L"現在のシーンを削除");
        afterDelete = ids();
        shownAfterDelete = edit.project.displaySceneId;
        asked = Ui::Testing::takeMessageBoxes();

        // History 2 (deleted 3 handed over), 3 (gone), 1, 0: back skips the deleted scene.
        choose(L"前のシーンに戻る(表示履歴)");
        walk.push_back(edit.project.displaySceneId);
        choose(L"前のシーンに戻る(表示履歴)");
        walk.push_back(edit.project.displaySceneId);
        choose(L"次のシーンに進む(表示履歴)");
        walk.push_back(edit.project.displaySceneId);
        choose(L"前のシーンに戻る(表示履歴)");
        commands.scenes.setCurrentScene(2);
        historyAfterNew.assign(edit.project.displayHistory.begin(), edit.project.displayHistory.end());
        choose(L"次のシーンに進む(表示履歴)");
        walk.push_back(edit.project.displaySceneId);
        for (const ::Test::LogEntry& line : log->entries())
            if (line.message.find("scnene") != std::string::npos)
                logged.push_back(line.type + " " + line.place + " " + line.message);
        log.reset();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(title, L"シーンを複製");
    EXPECT_EQ(labels, std::vector<std::wstring>{L"名前"});
    EXPECT_EQ(startText, L"");
    EXPECT_EQ(afterDuplicate, (std::vector<std::uint32_t>{0, 1, 3, 2}));
    EXPECT_EQ(shownAfterDuplicate, 1u);
    EXPECT_EQ(copyName, L"三");
    EXPECT_EQ(afterCancel, (std::vector<std::uint32_t>{0, 1, 3, 2}));
    EXPECT_EQ(afterDelete, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(shownAfterDelete, 2u);
    ASSERT_EQ(asked.size(), 2u);
    for (const Ui::Testing::MessageBoxRecord& box : asked) {
        EXPECT_EQ(box.request.text, L"現在のシーンを削除しますか？");
        EXPECT_EQ(box.request.caption, L"Mobrix Tavlek2");
        EXPECT_EQ(box.request.buttons, Ui::MessageBoxButtons::OkCancel);
        EXPECT_EQ(box.request.icon, Ui::MessageBoxIcon::Warning);
        EXPECT_EQ(Ui::defaultAnswer(box.request), Ui::MessageBoxResult::Cancel);
        EXPECT_EQ(box.request.owner, mainWindow);
        EXPECT_FALSE(box.ownerEnabled);
    }
    // Back from 2: 3 is gone, 1; then 0; forward: 1; back to 0 and 2 shown: the entry of 1 is dropped.
    EXPECT_EQ(walk, (std::vector<std::uint32_t>{1, 0, 1, 2}));
    EXPECT_EQ(historyAfterNew, (std::vector<std::uint32_t>{2, 0}));
    EXPECT_EQ(renameTitle, L"シーン名を変更");
    EXPECT_EQ(renameStart, L"一");
    EXPECT_EQ(renamed, L"壱");
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "INFO Edit::EditService::duplicateScene duplicate scnene [三]",
                          "INFO Edit::EditService::renameScene update scnene name [壱](1)",
                          "INFO Edit::EditService::updateScene set current scnene [三](3)",
                          "INFO Edit::EditService::deleteScene delete scnene (3)",
                          "INFO Edit::EditService::updateScene set current scnene [二](2)",
                          "INFO Edit::EditService::selectPreviousScene move previous scnene (1)",
                          "INFO Edit::EditService::selectPreviousScene move previous scnene (0)",
                          "INFO Edit::EditService::selectNextScene move next scnene (1)",
                          "INFO Edit::EditService::selectPreviousScene move previous scnene (0)",
                          "INFO Edit::EditService::updateScene set current scnene [二](2)",
                      }));
}

}  // namespace

namespace {

// A backup opened from the bar's File menu keeps only the folder of the project it was made of: it does not
// join the recent projects, and the save item asks for a file name in that folder instead of overwriting
// the project's own file.
TEST_F(ProgramLifecycleTest, AProjectOpenedFromTheBackupMenuAsksForANameWhenSaved) {
    const std::filesystem::path work = dir.path() / "work";
    std::filesystem::create_directories(work);
    const std::wstring own = System::utf8ToWide((work / "film.mbp2").string());
    std::wstring pathAfterOpen;
    std::vector<std::wstring> recent;
    std::vector<Ui::Testing::FileDialogRecord> asked;
    bool ownWritten = true;
    Probe::begin = [&, this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::ProjectCommands& commands = *System::Singleton<Edit::ProjectCommands>::instance();
        commands.edit.project.path = own;
        commands.edit.currentScene->name = L"backed up";
        ASSERT_TRUE(commands.backupHistory.writeBackup(commands.backupHistory.newBackupPath()));
        const std::wstring backup(commands.backupHistory.getList().at(0));
        commands.newProject();

        // The list's entries are numbered: the newest backup is the first.
        ASSERT_TRUE(commands.projectHistory.getList().empty());
        const std::uint32_t open = barItemId(mainWindow, (L"&1 " + backup).substr(0, 40));
        ASSERT_NE(open, 0u);
        EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, open));
        Ui::processPendingMessages();
        pathAfterOpen = commands.edit.project.path;
        for (const std::wstring_view path : commands.projectHistory.getList()) recent.emplace_back(path);

        Ui::Testing::takeFileDialogs();
        Ui::Testing::scriptFileDialogAnswer({});
        const std::uint32_t save = barItemId(mainWindow, L"プロジェクトを保存");
        ASSERT_NE(save, 0u);
        EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, save));
        Ui::processPendingMessages();
        asked = Ui::Testing::takeFileDialogs();
        ownWritten = std::filesystem::exists(work / "film.mbp2");
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(pathAfterOpen, System::utf8ToWide(work.string()) + L"/");
    EXPECT_TRUE(std::find(recent.begin(), recent.end(), own) == recent.end());
    for (const std::wstring& path : recent) EXPECT_EQ(path.find(L"AutoBackup"), std::wstring::npos);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].request.kind, Ui::FileDialogKind::Save);
    EXPECT_EQ(asked[0].request.folder, System::utf8ToWide(work.string()) + L"/");
    EXPECT_EQ(asked[0].request.fileName, L"");
    EXPECT_FALSE(ownWritten);
}

}  // namespace

namespace {

// A recent project whose file is gone: the bar's File menu shows the missing-file box before any save
// prompt, and the modified project stays as it was.
TEST_F(ProgramLifecycleTest, AMissingRecentProjectSaysSoBeforeAskingToSaveAndKeepsTheProject) {
    const std::wstring missing = System::utf8ToWide((dir.path() / "gone.mbp2").string());
    std::vector<Ui::Testing::MessageBoxRecord> shown;
    std::wstring nameAfter;
    bool modifiedAfter = false;
    Probe::begin = [&, this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::ProjectCommands& commands = *System::Singleton<Edit::ProjectCommands>::instance();
        commands.projectHistory.add(missing);
        commands.edit.currentScene->name = L"work";
        markModified();
        Ui::Testing::takeMessageBoxes();
        const std::uint32_t open = barItemId(mainWindow, L"&1 " + missing);
        ASSERT_NE(open, 0u);
        EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, open));
        Ui::processPendingMessages();
        shown = Ui::Testing::takeMessageBoxes();
        nameAfter = commands.edit.currentScene->name;
        modifiedAfter = commands.edit.undoService && commands.edit.undoService->modified;
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_FALSE(shown.empty());
    const std::wstring first = L"指定のファイルが存在しません";
    EXPECT_EQ(shown[0].request.text.substr(0, first.size()), first);
    EXPECT_EQ(shown[0].request.caption, L"Mobrix Tavlek2");
    EXPECT_EQ(shown[0].request.owner, mainWindow);
    for (const Ui::Testing::MessageBoxRecord& box : shown)
        EXPECT_EQ(box.request.text.find(L"プロジェクトを保存しますか"), std::wstring::npos);
    EXPECT_EQ(nameAfter, L"work");
    EXPECT_TRUE(modifiedAfter);
}

}  // namespace

namespace {

// The bar's new-project item on a modified project with two scenes: the save prompt comes first ("No"), the
// dialog has no name row and starts with no export size, and OK leaves one root scene with the values typed.
TEST_F(ProgramLifecycleTest, TheBarsNewProjectItemAsksToSaveThenSetsUpTheRootScene) {
    std::size_t prompts = 0;
    std::wstring title;
    std::vector<std::wstring> labels, startTexts;
    std::vector<std::uint32_t> scenesAfter;
    std::array<std::int32_t, 5> sizes{};
    std::int32_t audio = -1;
    bool modifiedAfter = true;
    Probe::begin = [&, this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
        {
            Edit::UpdateSection section = edit.beginUpdateSection();
            section.notifySceneChanged = 1;
            edit.project.findOrCreateScene(1)->name = L"一";
        }
        markModified();
        Ui::Testing::takeMessageBoxes();
        Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::No);
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            title = Ui::dialogTitle(dialog);
            for (Ui::ControlHandle label : controlsOf(dialog, Ui::ControlKind::Label))
                labels.push_back(Ui::controlText(label));
            const auto edits = controlsOf(dialog, Ui::ControlKind::Edit);  // w, h, rate, audio, colour, out w, h
            for (Ui::ControlHandle field : edits) startTexts.push_back(Ui::controlText(field));
            Ui::setControlText(edits.at(0), L"1280");
            Ui::setControlText(edits.at(1), L"720");
            Ui::setControlText(edits.at(5), L"640");
            Ui::setControlText(edits.at(6), L"360");
            pressOk(dialog);
        });
        const std::uint32_t id = barItemId(mainWindow, L"プロジェクトを新規作成");
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
        Ui::processPendingMessages();
        prompts = savePrompts();
        for (const auto& scene : edit.project.getSceneList()) scenesAfter.push_back(scene->id);
        const Edit::Scene& root = *edit.currentScene;
        sizes = {static_cast<std::int32_t>(root.id), root.width, root.height, root.outputWidth, root.outputHeight};
        audio = root.outputAudio;
        modifiedAfter = edit.undoService && edit.undoService->modified;
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(prompts, 1u);
    EXPECT_EQ(title, L"プロジェクトを新規作成");
    EXPECT_TRUE(std::find(labels.begin(), labels.end(), L"名前") == labels.end());
    ASSERT_EQ(startTexts.size(), 7u);
    EXPECT_EQ(startTexts[5], L"");
    EXPECT_EQ(startTexts[6], L"");
    EXPECT_EQ(scenesAfter, std::vector<std::uint32_t>{0});
    EXPECT_EQ(sizes, (std::array<std::int32_t, 5>{0, 1280, 720, 640, 360}));
    EXPECT_EQ(audio, 1);
    EXPECT_FALSE(modifiedAfter);
}

}  // namespace

namespace {

// The project file dialogs of a project that was never saved ("save as" and "open"): they open in the folder
// of the newest recent project while that folder is there, else in the user's home folder; never wherever
// the process happens to run.
TEST_F(ProgramLifecycleTest, TheProjectDialogsOfANeverSavedProjectOpenInTheLastProjectFolderElseAtHome) {
    const std::filesystem::path home = dir.path() / "home";
    const std::filesystem::path work = dir.path() / "work";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(work);
    const char* oldHome = std::getenv("HOME");
    const std::string keptHome = oldHome ? oldHome : "";
    ::setenv("HOME", home.string().c_str(), 1);
    std::vector<std::pair<Ui::FileDialogKind, std::wstring>> opened;
    std::vector<std::wstring> names;
    Probe::begin = [&, this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::ProjectCommands& commands = *System::Singleton<Edit::ProjectCommands>::instance();
        const auto both = [&] {
            for (const wchar_t* label : {L"プロジェクトを別名で保存", L"プロジェクトを開く"}) {
                Ui::Testing::takeFileDialogs();
                const std::uint32_t item = barItemId(mainWindow, label);
                ASSERT_NE(item, 0u);
                EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, item));
                Ui::processPendingMessages();
                const std::vector<Ui::Testing::FileDialogRecord> asked = Ui::Testing::takeFileDialogs();
                ASSERT_EQ(asked.size(), 1u);
                opened.emplace_back(asked[0].request.kind, asked[0].request.folder);
                names.push_back(asked[0].request.fileName);
            }
        };
        ASSERT_TRUE(commands.edit.project.path.empty());
        both();  // nothing remembered
        commands.projectHistory.add(System::utf8ToWide((dir.path() / "gone" / "old.mbp2").string()));
        both();  // the newest project's folder is gone
        commands.projectHistory.add(System::utf8ToWide((work / "film.mbp2").string()));
        both();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    if (oldHome)
        ::setenv("HOME", keptHome.c_str(), 1);
    else
        ::unsetenv("HOME");
    const std::wstring atHome = System::utf8ToWide(home.string()) + L"/";
    const std::wstring atWork = System::utf8ToWide(work.string()) + L"/";
    using Kind = Ui::FileDialogKind;
    EXPECT_EQ(opened, (std::vector<std::pair<Kind, std::wstring>>{{Kind::Save, atHome},
                                                                  {Kind::Open, atHome},
                                                                  {Kind::Save, atHome},
                                                                  {Kind::Open, atHome},
                                                                  {Kind::Save, atWork},
                                                                  {Kind::Open, atWork}}));
    EXPECT_EQ(names, std::vector<std::wstring>(6));
}

}  // namespace

namespace {

// A mask reads a saved name as a figure before it looks for a scene, and the scene dialogs refuse an empty
// name: a scene can be given neither kind of name, so that the mask that shows it still shows it after the
// project was saved and opened again.
TEST_F(ProgramLifecycleTest, AScenesNewNameThatAMaskCouldNotReadBackIsRefusedAndTheOldNameKept) {
    struct Case {
        const char* what;
        const wchar_t* item;  // the bar's item that asks for the name
        std::wstring typed;
        bool refusedWithBox;  // the dialog closed and a box said why (else the dialog itself refused)
    };
    const std::vector<Case> cases = {
        {"rename to a figure's name", L"現在のシーン名を変更", L"円", true},
        {"rename to nothing", L"現在のシーン名を変更", L"", false},
        {"settings with a figure's name", L"現在のシーンを設定", L"四角形", true},
        {"settings with no name", L"現在のシーンを設定", L"", false},
        {"new scene with a figure's name", L"シーンを新規作成", L"星型", true},
        {"duplicate with a figure's name", L"現在のシーンを複製", L"ハート", true},
    };
    const std::wstring file = System::utf8ToWide((dir.path() / "masked.mbp2").string());
    std::vector<std::wstring> names;
    std::vector<std::size_t> sceneCounts;
    std::vector<std::vector<std::wstring>> boxes, keptNameBoxes;
    std::vector<std::pair<std::int32_t, std::int32_t>> reread;  // the mask's scene and figure once opened again
    std::wstring acceptedName;
    Probe::begin = [&, this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::ProjectCommands& commands = *System::Singleton<Edit::ProjectCommands>::instance();
        Edit::EditService& edit = commands.edit;
        const auto mask = [&edit]() -> Effect::EffectItem* {
            const auto& objects = edit.project.findOrCreateScene(0)->getLayerLane(0).objects;
            return objects.empty() ? nullptr : objects.front()->findEffectItem(L"マスクの種類", L"マスク", 0);
        };
        {
            Edit::UpdateSection section = edit.beginUpdateSection();
            section.notifySceneChanged = 1;
            edit.project.findOrCreateScene(1)->name = L"クリップ";
            Edit::Scene& root = *edit.project.findOrCreateScene(0);
            root.createObject(L"図形", 0, 0, 9)->setEffectByName(L"マスク");
            root.updateLayerLanes();
        }
        ASSERT_NE(mask(), nullptr);
        mask()->fromString("クリップ");
        ASSERT_EQ(dynamic_cast<Effect::EffectItemMaskSelect&>(*mask()).scene, 1);
        commands.scenes.setCurrentScene(1);
        for (const Case& c : cases) {
            Ui::Testing::takeMessageBoxes();
            Ui::Testing::scriptDialogAnswer([&c](Ui::ControlHandle dialog) {
                const Ui::ControlHandle name = controlsOf(dialog, Ui::ControlKind::Edit).at(0);
                Ui::setControlFocus(name);
                Ui::setControlText(name, c.typed);
                // A name the dialog itself refuses leaves it open; it is cancelled once the answer ends.
                if (controlsOf(dialog, Ui::ControlKind::Edit).size() > 1)
                    pressOk(dialog);  // the scene dialog
                else
                    Ui::Testing::pressKey(Ui::VirtualKey::Return);
            });
            const std::uint32_t id = barItemId(mainWindow, c.item);
            ASSERT_NE(id, 0u) << c.what;
            EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
            Ui::processPendingMessages();
            names.push_back(edit.project.findOrCreateScene(1)->name);
            sceneCounts.push_back(edit.project.getSceneList().size());
            std::vector<std::wstring> texts;
            for (const Ui::Testing::MessageBoxRecord& box : Ui::Testing::takeMessageBoxes())
                texts.push_back(box.request.text);
            boxes.push_back(texts);
        }
        // A scene that already has a figure's name (from an older project) keeps its settings editable.
        edit.project.findOrCreateScene(1)->name = L"ハート";
        Ui::Testing::takeMessageBoxes();
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) { pressOk(dialog); });
        EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, barItemId(mainWindow, L"現在のシーンを設定")));
        Ui::processPendingMessages();
        std::vector<std::wstring> kept;
        for (const Ui::Testing::MessageBoxRecord& box : Ui::Testing::takeMessageBoxes())
            kept.push_back(box.request.text);
        keptNameBoxes.push_back(kept);
        // A name that is no figure's is taken.
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) {
            Ui::setControlText(controlsOf(dialog, Ui::ControlKind::Edit).at(0), L"円形クリップ");
            Ui::Testing::pressKey(Ui::VirtualKey::Return);
        });
        EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, barItemId(mainWindow, L"現在のシーン名を変更")));
        Ui::processPendingMessages();
        acceptedName = edit.project.findOrCreateScene(1)->name;

        ASSERT_TRUE(commands.saveProject(file, false));
        ASSERT_TRUE(commands.loadProject(file, false, false, false));
        if (const auto* read = dynamic_cast<Effect::EffectItemMaskSelect*>(mask()))
            reread.emplace_back(read->scene, read->figure);
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_EQ(names.size(), cases.size());
    const std::wstring refusal = L"図形と同じ名前はシーン名に使えません";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(names[i], L"クリップ");
        EXPECT_EQ(sceneCounts[i], 2u);
        if (cases[i].refusedWithBox) {
            EXPECT_EQ(boxes[i].size(), 1u);
            for (const std::wstring& text : boxes[i]) {
                EXPECT_EQ(text.substr(0, refusal.size()), refusal);
                EXPECT_NE(text.find(cases[i].typed), std::wstring::npos) << "the box names the refused name";
            }
        } else {
            EXPECT_TRUE(boxes[i].empty());
        }
    }
    EXPECT_EQ(keptNameBoxes, (std::vector<std::vector<std::wstring>>{{}}));
    EXPECT_EQ(acceptedName, L"円形クリップ");
    EXPECT_EQ(reread, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, -1}}));
}

}  // namespace
