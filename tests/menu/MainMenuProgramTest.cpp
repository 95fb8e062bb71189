// The main menus in the program's own service table: the bar's items and shortcut commands before and
// after a rebuild, keys reaching their items through the shortcut table, the Edit menu's rules and focus
// moves, the media items on a real movie, undo and redo (replay order, per-scene history, a throwing
// record), and the settings and data-folder items.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "component/EditLayerObjectControl.h"
#include "component/MenuDefineMenu.h"
#include "component/TimelineFixture.h"
#include "component/info/ExplorerComponent.h"
#include "component/preview/PreviewEditComponent.h"
#include "component/preview/ScenePreviewComponent.h"
#include "component/setting/SettingComponent.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/commands/EditCommand.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "media/Direct3DService.h"
#include "media/YUVformat.h"
#include "menu/DialogHelpers.h"
#include "menu/DisplayMenuRules.h"
#include "menu/EditMenuRules.h"
#include "menu/PluginMenus.h"
#include "menu/SettingDialogs.h"
#include "menu/dialog/ShortcutKeyDialog.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/Menu.h"
#include "plugin/AviFixture.h"
#include "plugin/InputPlugin.h"
#include "plugin/InputService.h"
#include "render/RenderService.h"
#include "support/AppFolder.h"
#include "support/LogCapture.h"
#include "system/Clipboard.h"
#include "system/EventService.h"
#include "system/IniFile.h"
#include "system/Logger.h"
#include "system/SettingService.h"
#include "system/TranslateService.h"
#include "window/Shortcut.h"
#include "window/WindowFooter.h"
#include "window/model/PopupMenu.h"

namespace {

using TimelineTest::Fixture;
namespace Ui = Platform::Ui;

// Every entry of the bar as "top/sub/item", with its enabled state and id.
struct BarLine {
    std::wstring path;
    bool enabled = true;
    std::uint32_t id = 0;
    std::wstring key;  // the shortcut text shown beside the label
};

void collect(const Window::MenuModel& model, const std::wstring& prefix, std::vector<BarLine>& out) {
    for (const Window::MenuEntry& entry : model.entries) {
        if (entry.type == Window::MenuEntry::Type::kSeparator) continue;
        const std::size_t tab = entry.text.find(L'\t');
        const std::wstring text = entry.text.substr(0, tab);
        out.push_back({prefix + text, entry.enabled, entry.id,
                       tab == std::wstring::npos ? std::wstring() : entry.text.substr(tab + 1)});
        if (entry.subMenu) collect(*entry.subMenu, prefix + text + L"/", out);
    }
}

class MainMenuTest : public Fixture {
protected:
    // A language file that names two File menu items in English, loaded.
    Translate::TranslateService& loadEnglishMenu() {
        dir.write("data/Language/en.mbl2", "[Menu]\nファイル=File\nプロジェクトを保存=Save project\n");
        Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
        translate.language = L"en";
        translate.applyLanguage();
        return translate;
    }
    static Window::WindowService& windows() { return *System::Singleton<Window::WindowService>::instance(); }
    static std::vector<BarLine> bar() {
        windows().refresh();
        std::vector<BarLine> lines;
        collect(windows().model(), L"", lines);
        return lines;
    }
    static const BarLine* find(const std::vector<BarLine>& lines, const std::wstring& path) {
        for (const BarLine& line : lines)
            if (line.path == path) return &line;
        return nullptr;
    }
    static bool choose(const std::wstring& path) {
        const auto lines = bar();
        const BarLine* line = find(lines, path);
        EXPECT_NE(line, nullptr) << System::wideToUtf8(path);
        return line && windows().runCommand(line->id);
    }
    static std::map<std::wstring, int> shortcutNames() {
        std::map<std::wstring, int> names;
        for (const Window::Shortcut& shortcut : Window::ShortcutTable::instance()->shortcuts) ++names[shortcut.name];
        return names;
    }
    static std::uint32_t codeOf(const std::wstring& name) {
        for (const Window::Shortcut& shortcut : Window::ShortcutTable::instance()->shortcuts)
            if (shortcut.name == name) return shortcut.code;
        return 0;
    }
    void keyDown(std::uint32_t virtualKey, bool ctrl = false, bool shift = false) {
        Ui::Testing::setKeyDown(0x11, ctrl);
        Ui::Testing::setKeyDown(0x10, shift);
        key(virtualKey);
        Ui::Testing::clearKeyState();
    }
};

TEST_F(MainMenuTest, TheBarHoldsEachItemOnceWithItsShortcutAndARebuildKeepsItSo) {
    run([](Component::EditComponent&) {
        for (int pass = 0; pass < 2; ++pass) {
            const auto lines = bar();
            for (const wchar_t* path :
                 {L"ファイル/プロジェクトを保存", L"編集/元に戻す", L"編集/移動/次のフレームに移動",
                  L"表示/レイヤー編集の拡大表示/ズームイン(レイヤー)", L"設定/画面の設定",
                  L"その他/アプリケーションデータ/ログファイルフォルダ"})
                EXPECT_NE(find(lines, path), nullptr) << System::wideToUtf8(path) << " pass " << pass;
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const BarLine& l) { return l.path == L"ファイル/プロジェクトを保存"; }),
                      1);
            // No plug-in registered import or export menus.
            EXPECT_EQ(find(lines, L"ファイル/インポート"), nullptr);
            EXPECT_EQ(find(lines, L"ファイル/エクスポート"), nullptr);
            // Each shortcut command once, named by the bar label and the item; the Etc menu has none.
            for (const auto& [name, count] : shortcutNames()) {
                EXPECT_EQ(count, 1) << System::wideToUtf8(name);
                EXPECT_FALSE(name.starts_with(L"その他:")) << System::wideToUtf8(name);
            }
            EXPECT_EQ(codeOf(L"ファイル:プロジェクトを保存"), 0x4053u);
            EXPECT_EQ(codeOf(L"編集:オブジェクトを分割"), 0x53u);
            // The first of two defaults keeps the key: the media zoom, not the preview zoom.
            EXPECT_EQ(codeOf(L"編集:メディアを拡大"), 0x6Bu);
            // The items show their keys, the punctuation keys too.
            const struct {
                const wchar_t* item;
                const wchar_t* key;
            } keys[] = {
                {L"プロジェクトを保存", L"Ctrl+S"},
                {L"ズームイン(レイヤー)", L"'"},
                {L"ズームアウト(レイヤー)", L"\\"},
                {L"レイヤーの縦幅を小さく", L"Ctrl+\\"},
                {L"現在のフレームを選択開始フレームにする", L"["},
                {L"現在のフレームを選択終了フレームにする", L"]"},
                {L"次のオブジェクトを選択", L"."},
                {L"前のオブジェクトを選択", L","},
                {L"次のシーンに進む(表示履歴)", L"Alt+."},
            };
            for (const auto& k : keys) {
                const auto line = std::find_if(lines.begin(), lines.end(), [&](const BarLine& l) {
                    return l.path.ends_with(std::wstring(L"/") + k.item);
                });
                ASSERT_NE(line, lines.end()) << System::wideToUtf8(k.item);
                EXPECT_EQ(line->key, k.key) << System::wideToUtf8(k.item) << " pass " << pass;
            }
            windows().rebuild();
        }
    });
}

TEST_F(MainMenuTest, TheRecentProjectListShowsNumberedPaths) {
    run([](Component::EditComponent&) {
        Edit::ProjectCommands& projects = *System::Singleton<Edit::ProjectCommands>::instance();
        EXPECT_EQ(find(bar(), L"ファイル/最近使ったプロジェクト/&1 /x/a.mbp2"), nullptr);
        projects.projectHistory.add(L"/x/a.mbp2");
        EXPECT_NE(find(bar(), L"ファイル/最近使ったプロジェクト/&1 /x/a.mbp2"), nullptr);
    });
}

TEST_F(MainMenuTest, KeysUndoAndRedoThroughTheShortcutTable) {
    run([this](Component::EditComponent&) {
        Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        for (int i = 0; i < 3; ++i) Edit::EditCommand::createObject(L"図形", i, 0);
        ASSERT_EQ(undo.history->steps.size(), 3u);
        EXPECT_FALSE(find(bar(), L"編集/やり直し")->enabled);
        for (int i = 0; i < 3; ++i) keyDown(0x5A, true);
        keyDown(0x5A, true, true);
        EXPECT_EQ(undo.history->undone, 2u);
        auto lines = bar();
        EXPECT_TRUE(find(lines, L"編集/元に戻す")->enabled);
        EXPECT_TRUE(find(lines, L"編集/やり直し")->enabled);
        Edit::EditCommand::createObject(L"図形", 7, 0);
        EXPECT_EQ(undo.history->undone, 0u);
        EXPECT_FALSE(find(bar(), L"編集/やり直し")->enabled);
    });
}

// A shortcut pressed in the middle of a drag on the timeline runs nothing: the drag's capture is cancelled
// (later moves no longer drag), the drag stays one undo step, and the same key undoes it afterwards.
TEST_F(MainMenuTest, AShortcutDuringATimelineDragOnlyCancelsTheDrag) {
    run([this](Component::EditComponent& panel) {
        using Ui::Testing::MouseEventKind;
        Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        const std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"図形", 0, 0);
        ASSERT_EQ(undo.history->steps.size(), 1u);
        const Window::ControlRect& lane = panel.getLane()->controlRect;
        const int x = lane.left + 30, y = lane.top + 12;  // inside the object's bar on layer 0
        const auto ctrlZ = [this](bool press) {
            Ui::Testing::sendKeyEvent(mainWindow, press, 'Z', Ui::Testing::ControlModifier, L"", false);
            Ui::processPendingMessages();
        };
        now += 1000;
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x, y, 0, 0);
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Press, x, y, Ui::Testing::LeftButton, 0);
        for (int d = 4; d <= 60; d += 4)
            Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x + d, y, Ui::Testing::LeftButton, 0);
        const std::int32_t dragged = object->start;
        ASSERT_GT(dragged, 0) << "the press did not drag the object";
        ctrlZ(true);
        ctrlZ(false);
        Ui::Testing::clearKeyState();
        EXPECT_EQ(undo.history->undone, 0u) << "the key ran its command during the drag";
        EXPECT_FALSE(Window::WindowMouseService::instance()->isCaptured());
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x + 80, y, Ui::Testing::LeftButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Release, x + 80, y, Ui::Testing::LeftButton, 0);
        EXPECT_EQ(object->start, dragged) << "a move after the cancel still dragged";
        EXPECT_EQ(undo.history->steps.size(), 2u);
        ctrlZ(true);
        ctrlZ(false);
        Ui::Testing::clearKeyState();
        EXPECT_EQ(undo.history->undone, 1u);
        EXPECT_EQ(object->start, 0);
    });
}

// A record that fails its first replay.
struct ThrowOnce : Undo::UndoItem {
    bool commit() override { return true; }
    void captureBefore() override {}
    void captureAfter() override {}
    void undo(Edit::UpdateSection&) override {
        ++runs;
        if (runs == 1) throw std::runtime_error("failed");
    }
    void redo(Edit::UpdateSection&) override {}
    int runs = 0;
};

TEST_F(MainMenuTest, AStepWhoseRecordThrowsStaysOnItsSide) {
    run([](Component::EditComponent&) {
        Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        Undo::UndoStep step;
        auto record = std::make_unique<ThrowOnce>();
        ThrowOnce* item = record.get();
        step.push_back(std::move(record));
        undo.history->steps.push_front(std::move(step));
        EXPECT_THROW(undo.undo(), std::runtime_error);
        EXPECT_EQ(undo.history->undone, 0u);
        EXPECT_TRUE(find(bar(), L"編集/元に戻す")->enabled);
        undo.undo();
        EXPECT_EQ(item->runs, 2);
        EXPECT_EQ(undo.history->undone, 1u);
    });
}

// A record that notes each replay in a shared log.
struct Noting : Undo::UndoItem {
    Noting(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    bool commit() override { return true; }
    void captureBefore() override {}
    void captureAfter() override {}
    void undo(Edit::UpdateSection&) override { log.push_back("undo " + name); }
    void redo(Edit::UpdateSection&) override { log.push_back("redo " + name); }
    std::vector<std::string>& log;
    std::string name;
};

// The tail of the Edit menu keeps its order (no plug-in registered an edit menu), undo and redo replay a
// step backwards and forwards, and their rules read the history of the scene that is current.
TEST_F(MainMenuTest, TheHistoryItemsReplayTheCurrentScenesStepsAndTheMenuTailKeepsItsOrder) {
    run([](Component::EditComponent&) {
        windows().refresh();
        std::vector<std::wstring> tail;
        bool after = false;
        for (const Window::MenuEntry& top : windows().model().entries) {
            if (top.text != L"編集" || !top.subMenu) continue;
            for (const Window::MenuEntry& entry : top.subMenu->entries) {
                const std::wstring text = entry.type == Window::MenuEntry::Type::kSeparator
                                              ? L"-"
                                              : entry.text.substr(0, entry.text.find(L'\t'));
                if (after) tail.push_back(text);
                if (text == L"前のオブジェクトを選択") after = true;
            }
        }
        EXPECT_EQ(tail,
                  (std::vector<std::wstring>{L"-", L"メディア操作", L"レイヤー操作", L"シーン操作", L"-", L"元に戻す",
                                             L"やり直し", L"-", L"キャッシュを破棄", L"アプリケーションを再起動"}));

        Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        EXPECT_FALSE(find(bar(), L"編集/元に戻す")->enabled) << "a fresh scene has nothing to undo";
        std::vector<std::string> log;
        Undo::UndoStep step;
        for (const char* name : {"a", "b", "c"}) step.push_back(std::make_unique<Noting>(log, name));
        undo.history->steps.push_front(std::move(step));
        ASSERT_TRUE(choose(L"編集/元に戻す"));
        EXPECT_EQ(log, (std::vector<std::string>{"undo c", "undo b", "undo a"}));
        log.clear();
        ASSERT_TRUE(choose(L"編集/やり直し"));
        EXPECT_EQ(log, (std::vector<std::string>{"redo a", "redo b", "redo c"}));
        ASSERT_TRUE(choose(L"編集/元に戻す"));

        // Another scene has its own, empty history; coming back finds the undone step again.
        edit().project.findOrCreateScene(1);
        edit().switchScene(1, true);
        auto lines = bar();
        EXPECT_FALSE(find(lines, L"編集/元に戻す")->enabled);
        EXPECT_FALSE(find(lines, L"編集/やり直し")->enabled);
        edit().switchScene(0, true);
        lines = bar();
        EXPECT_FALSE(find(lines, L"編集/元に戻す")->enabled);
        EXPECT_TRUE(find(lines, L"編集/やり直し")->enabled);
    });
}

// The layer items act on the cursor layer of the current scene and the scene items on the current scene,
// each chosen from the bar; the layer changes are undo steps and every change marks the project modified.
TEST_F(MainMenuTest, TheLayerAndSceneItemsActOnTheCursorLayerAndTheCurrentScene) {
    run([](Component::EditComponent&) {
        Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        const auto top = addObject(0, 0, 40);
        const auto below = addObject(2, 0, 40);
        scene().cursorLayer = 2;
        const auto layer = [](std::int32_t index) { return scene().getLayerLane(index).layer; };
        const std::wstring layers = L"編集/レイヤー操作/";
        undo.setModified(false);
        const std::size_t steps = undo.history->steps.size();
        ASSERT_TRUE(choose(layers + L"現在のレイヤーをロック"));
        ASSERT_TRUE(choose(layers + L"現在のレイヤーを表示/非表示"));
        EXPECT_EQ(std::make_pair(layer(2)->lock, layer(2)->hide), std::make_pair(std::uint8_t{1}, std::uint8_t{1}));
        EXPECT_EQ(std::make_pair(layer(0)->lock, layer(0)->hide), std::make_pair(std::uint8_t{0}, std::uint8_t{0}));
        EXPECT_TRUE(undo.modified);
        ASSERT_TRUE(choose(layers + L"現在のレイヤーの上に挿入"));
        EXPECT_EQ(std::make_pair(top->layer, below->layer), std::make_pair(0, 3))
            << "the insertion went elsewhere than above the cursor layer";
        EXPECT_EQ(layer(3)->lock, 1) << "the locked layer moved down with its object";
        ASSERT_TRUE(choose(layers + L"現在のレイヤーを削除"));
        EXPECT_EQ(std::make_pair(top->layer, below->layer), std::make_pair(0, 2)) << "another layer went";
        EXPECT_EQ(undo.history->steps.size(), steps + 4);
        ASSERT_TRUE(choose(L"編集/元に戻す"));
        EXPECT_EQ(below->layer, 3);
        ASSERT_TRUE(choose(L"編集/元に戻す"));
        ASSERT_TRUE(choose(L"編集/元に戻す"));
        EXPECT_EQ(below->layer, 2);
        EXPECT_EQ(layer(2)->hide, 0);
        EXPECT_EQ(layer(2)->lock, 1);
        // Renaming asks for the cursor layer's stored name and replaces it.
        std::wstring offered = L"?";
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Edit) {
                    offered = Ui::controlText(control);
                    Ui::setControlText(control, L"背景");
                }
            Ui::Testing::pressKey(Ui::VirtualKey::Return);
        });
        ASSERT_TRUE(choose(layers + L"現在のレイヤー名を変更"));
        EXPECT_EQ(Ui::Testing::takeDialogs(), (std::vector<std::wstring>{L"レイヤー名を変更"}));
        EXPECT_EQ(offered, L"");
        EXPECT_EQ(layer(2)->name, L"背景");
        EXPECT_EQ(layer(0)->name, L"");

        // A scene object on scene 0 names scene 2; the display history runs 0, 1, 2, 0.
        const std::wstring scenes = L"編集/シーン操作/";
        for (std::uint32_t id : {1u, 2u}) edit().project.findOrCreateScene(id);
        const auto reference = Edit::EditCommand::createObject(L"シーン", 5, 0);
        ASSERT_TRUE(reference);
        auto* named = dynamic_cast<Effect::EffectItemInteger*>(reference->effects.front()->findItem(L"シーン"));
        ASSERT_NE(named, nullptr);
        named->value = 2;
        edit().switchScene(1, true);
        const auto current = [] { return edit().project.displaySceneId; };
        ASSERT_TRUE(choose(scenes + L"オブジェクトが参照しているシーンに移動"));
        EXPECT_EQ(current(), 1u) << "scene 1 has no object to follow";
        edit().switchScene(0, true);
        edit().selectObject(reference, true);
        ASSERT_TRUE(choose(scenes + L"オブジェクトが参照しているシーンに移動"));
        EXPECT_EQ(current(), 2u);
        ASSERT_TRUE(choose(scenes + L"前のシーンに戻る(表示履歴)"));
        EXPECT_EQ(current(), 0u);
        ASSERT_TRUE(choose(scenes + L"前のシーンに戻る(表示履歴)"));
        EXPECT_EQ(current(), 1u);
        ASSERT_TRUE(choose(scenes + L"次のシーンに進む(表示履歴)"));
        EXPECT_EQ(current(), 0u);

        // Deleting takes the current scene, not the scene 0 the menu was built on.
        edit().switchScene(1, true);
        undo.setModified(false);
        ASSERT_TRUE(choose(scenes + L"現在のシーンを削除"));
        EXPECT_EQ(edit().project.findScene(1), nullptr);
        EXPECT_NE(edit().project.findScene(0), nullptr);
        EXPECT_NE(edit().project.findScene(2), nullptr);
        EXPECT_NE(current(), 1u);
        EXPECT_TRUE(undo.modified);
    });
}

TEST_F(MainMenuTest, EnableRulesFollowTheTargetsAndTheCursor) {
    run([](Component::EditComponent&) {
        auto object = addObject(1, 10, 40);
        addObject(3, 0, 100);  // the scene reaches beyond the object, so the cursor can leave it
        edit().setFocusObject(object);
        // The last frame splits off a one-frame piece, but lies on the end point, where no point is added.
        const struct {
            std::int32_t frame;
            bool split, addPoint;
        } cases[] = {{10, false, false}, {11, true, true}, {40, true, false}, {41, false, false}};
        for (const auto& c : cases) {
            edit().setCurrentFrame(c.frame);
            const auto lines = bar();
            EXPECT_EQ(find(lines, L"編集/オブジェクトを分割")->enabled, c.split) << c.frame;
            EXPECT_EQ(find(lines, L"編集/オブジェクトの中間点を追加")->enabled, c.addPoint) << c.frame;
            EXPECT_TRUE(find(lines, L"編集/オブジェクトをコピー")->enabled);
            EXPECT_FALSE(find(lines, L"編集/オブジェクト整列/オブジェクトを均等配置")->enabled);
        }
        // Only a midpoint standing at the cursor can be deleted: the object's start is no such point.
        edit().setCurrentFrame(25);
        Edit::EditCommand::createSection(25);
        ASSERT_EQ(object->sections.size(), 1u);
        for (const auto& [frame, removable] :
             std::vector<std::pair<std::int32_t, bool>>{{25, true}, {10, false}, {26, false}}) {
            edit().setCurrentFrame(frame);
            EXPECT_EQ(find(bar(), L"編集/オブジェクトの中間点を削除")->enabled, removable) << frame;
        }
        // A midpoint one frame before the end: from its section on no section is two frames long, so the
        // bar offers no removal there, while the midpoint before it keeps a long section behind it.
        edit().setCurrentFrame(39);
        Edit::EditCommand::createSection(39);
        ASSERT_EQ(object->sections.size(), 2u);
        for (const auto& [frame, removable] : std::vector<std::pair<std::int32_t, bool>>{{39, false}, {25, true}}) {
            edit().setCurrentFrame(frame);
            EXPECT_EQ(find(bar(), L"編集/オブジェクトの中間点を削除")->enabled, removable) << frame;
        }
        // A focus object that lies on no layer is no target.
        edit().setFocusObject(nullptr);
        EXPECT_FALSE(find(bar(), L"編集/オブジェクトをコピー")->enabled);
        // Nor is a focus object taken off the timeline: every item that needs a target greys, also those
        // whose cursor test it would pass.
        const wchar_t* const targetItems[] = {
            L"オブジェクトを切り取り",
            L"オブジェクトをコピー",
            L"オブジェクトを削除",
            L"オブジェクトを複製",
            L"オブジェクトを分割",
            L"オブジェクトを左側に詰める",
            L"オブジェクトを切り取りして詰める",
            L"オブジェクトの長さを変更",
            L"オブジェクト名を変更",
            L"オブジェクトの表示・非表示",
            L"オブジェクトのアンカー操作をロック",
            L"オブジェクトの中間点を追加",
        };
        edit().setCurrentFrame(20);
        for (const std::int32_t layer : {1, -1}) {
            object->layer = layer;
            edit().setFocusObject(object);
            ASSERT_EQ(scene().getFocusObject(), object);
            const auto lines = bar();
            for (const wchar_t* item : targetItems)
                EXPECT_EQ(find(lines, std::wstring(L"編集/") + item)->enabled, layer >= 0)
                    << System::wideToUtf8(item) << " layer " << layer;
        }
        object->layer = 1;
    });
}

// A key runs its item without the enable rule: where the rule fails the command changes nothing.
TEST_F(MainMenuTest, KeysWhoseRulesFailLeaveTheSceneAlone) {
    run([this](Component::EditComponent&) {
        auto object = addObject(0, 10, 99);
        addObject(1, 0, 99);
        edit().selectObject(object, true);
        edit().setCurrentFrame(10);  // the object's start: no split, no point to delete
        ASSERT_EQ(scene().selectFrameStart, -1);
        const Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        const bool couldUndo = undo.canUndo();
        const struct {
            std::uint32_t key;
            bool ctrl, shift;
            const char* what;
        } cases[] = {
            {0x54, true, false, "trim without a frame range"},
            {0x2E, false, true, "range cut without a frame range"},
            {0x47, true, false, "group with one selected object"},
            {0x47, true, true, "ungroup outside a group"},
            {0x56, true, false, "paste with an empty clipboard"},
            {0x53, false, false, "split at the start"},
            {0x50, false, true, "delete a point at the start"},
        };
        for (const auto& c : cases) {
            keyDown(c.key, c.ctrl, c.shift);
            EXPECT_EQ(undo.canUndo(), couldUndo) << c.what;
            EXPECT_EQ(std::make_pair(object->start, object->end), std::make_pair(10, 99)) << c.what;
            EXPECT_TRUE(object->sections.empty()) << c.what;
            EXPECT_FALSE(object->group) << c.what;
            EXPECT_EQ(scene().getLayerLane(0).objects.size(), 1u) << c.what;
        }
    });
}

// The undo key on a scene with no steps and the media keys without a focus object change nothing: no step,
// no edit counted for the undo key, the figure's position, zoom and rotation as they were.
TEST_F(MainMenuTest, UndoAndMediaKeysWithoutTheirTargetsDoNothing) {
    run([this](Component::EditComponent&) {
        const Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        ASSERT_TRUE(undo.history && undo.history->steps.empty());
        const std::uint64_t counted = Edit::EditService::editCounter;
        keyDown(0x5A, true);
        EXPECT_EQ(Edit::EditService::editCounter, counted) << "Ctrl+Z on a fresh scene";
        EXPECT_EQ(undo.history->undone, 0u);

        const auto figure = Edit::EditCommand::createObject(L"図形", 1, 0);
        ASSERT_TRUE(figure && figure->effects.size() >= 2);
        edit().setFocusObject(nullptr);
        ASSERT_EQ(scene().getFocusObject(), nullptr);
        Effect::EffectBase& output = *figure->effects[1];
        const auto values = [&output] {
            std::vector<double> list;
            for (const wchar_t* name : {L"X", L"Y", L"拡大率", L"Z軸回転"})
                list.push_back(output.findItem(name)->to<Effect::EffectItemNumber>().pointValue(0));
            return list;
        };
        const std::vector<double> before = values();
        const std::size_t steps = undo.history->steps.size();
        // The zoom keys are shared with the preview zoom, which may act; the figure stays as it is.
        for (const std::uint32_t key : {0x68u, 0x62u, 0x64u, 0x66u, 0x6Bu, 0x6Du, 0x6Fu, 0x6Au}) {
            keyDown(key);
            EXPECT_EQ(undo.history->steps.size(), steps) << key;
            EXPECT_EQ(values(), before) << key;
        }
    });
}

// The split key cuts the focus object at the cursor and hands the focus to the right piece; the range keys
// and the trim key then keep of that piece what the range holds, from its start; each is one undo step.
TEST_F(MainMenuTest, TheSplitKeyCutsAtTheCursorAndTheTrimKeyKeepsTheKeyedRange) {
    run([this](Component::EditComponent&) {
        const auto object = addObject(0, 10, 99);
        addObject(1, 0, 120);
        using Frames = std::vector<std::pair<std::int32_t, std::int32_t>>;
        const auto framesOn = [](std::int32_t layer) {
            Frames frames;
            for (const auto& o : scene().getLayerLane(layer).objects) frames.emplace_back(o->start, o->end);
            return frames;
        };
        edit().setFocusObject(object);
        edit().setCurrentFrame(40);
        keyDown(0x53);
        ASSERT_EQ(framesOn(0), (Frames{{10, 39}, {40, 99}}));
        EXPECT_EQ(scene().getFocusObject(), scene().getLayerLane(0).objects[1]);

        edit().setCurrentFrame(50);
        keyDown(0xDB);
        edit().setCurrentFrame(59);
        keyDown(0xDD);
        ASSERT_EQ(std::make_pair(scene().selectFrameStart, scene().selectFrameEnd), std::make_pair(50, 59));
        keyDown(0x54, true);
        EXPECT_EQ(framesOn(0), (Frames{{10, 39}, {40, 49}}));
        Frames clipped;
        for (const auto& o : edit().objectClipboard.objects) clipped.emplace_back(o->start, o->end);
        EXPECT_EQ(clipped, (Frames{{40, 49}, {60, 99}}));
        EXPECT_EQ(std::make_pair(scene().selectFrameStart, scene().selectFrameEnd), std::make_pair(-1, -1));
        EXPECT_EQ(framesOn(1), (Frames{{0, 120}}));

        keyDown(0x5A, true);
        EXPECT_EQ(framesOn(0), (Frames{{10, 39}, {40, 99}}));
        keyDown(0x5A, true);
        ASSERT_EQ(framesOn(0), (Frames{{10, 99}}));
        EXPECT_EQ(scene().getLayerLane(0).objects[0], object);
    });
}

// With a range already selected, a range key keeps the other end only where it stays on its side of the
// cursor; a pair that does not change tells no listener.
TEST_F(MainMenuTest, TheRangeKeysKeepTheOtherEndOnlyOnItsSide) {
    run([this](Component::EditComponent&) {
        addObject(0, 0, 299);
        std::vector<std::pair<int, int>> told;
        Event::EventInstance owner;
        events().addListener(events().changeSelectFrameHandlers, &owner,
                             [&told](int start, int end) { told.emplace_back(start, end); });
        const struct {
            std::int32_t start, end, cursor;
            std::uint32_t key;
            std::int32_t newStart, newEnd;
        } cases[] = {
            {10, 50, 30, 0xDB, 30, 50}, {10, 50, 80, 0xDB, 80, 299},  // the end before the cursor: scene end
            {60, 90, 70, 0xDD, 60, 70}, {60, 90, 30, 0xDD, 0, 30},    // the start after the cursor: frame 0
            {-1, 40, 20, 0xDB, 20, 40}, {40, -1, 50, 0xDD, 40, 50},   // only the other end is read
        };
        ASSERT_EQ(scene().length, 299);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.start * 1000 + c.cursor);
            scene().selectFrameStart = c.start;
            scene().selectFrameEnd = c.end;
            edit().setCurrentFrame(c.cursor);
            told.clear();
            keyDown(c.key);
            EXPECT_EQ(std::make_pair(scene().selectFrameStart, scene().selectFrameEnd),
                      std::make_pair(c.newStart, c.newEnd));
            EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{c.newStart, c.newEnd}}));
            keyDown(c.key);  // the same pair again
            EXPECT_EQ(told.size(), 1u);
        }
    });
}

// The media items on a movie read by the program's own input: the nudges step the focus object's
// placement, and fitting scales its 64 × 48 picture to the scene's height (1080 / 48 = 22.5).
TEST_F(MainMenuTest, TheMediaItemsNudgeAndFitTheFocusMovie) {
    ::Fixture::AviStreams streams;
    streams.videoFormat = ::Fixture::bitmapHeader(64, 48, 32, 0);
    streams.rate = 30;
    for (int i = 0; i < 3; ++i) streams.frames.push_back(std::string(64 * 48 * 4, char(0x40)));
    dir.write("clip.avi", ::Fixture::avi(streams, ::Fixture::AviIndex::RelativeIdx1));
    const std::wstring path = (dir.path() / "clip.avi").wstring();
    run([&path](Component::EditComponent&) {
        const std::wstring menu = L"編集/メディア操作/";
        const struct {
            const wchar_t* item;
            const wchar_t* changed;
            double step;
        } cases[] = {
            {L"メディアを上に移動", L"Y", -1},     {L"メディアを下に移動", L"Y", 1},
            {L"メディアを左に移動", L"X", -1},     {L"メディアを右に移動", L"X", 1},
            {L"メディアを拡大", L"拡大率", 1},     {L"メディアを縮小", L"拡大率", -1},
            {L"メディアを左回転", L"Z軸回転", -1}, {L"メディアを右回転", L"Z軸回転", 1},
        };
        auto lines = bar();
        for (const auto& c : cases) EXPECT_FALSE(find(lines, menu + c.item)->enabled) << "no focus object";
        EXPECT_FALSE(find(lines, menu + L"メディアを画面にフィット")->enabled);
        // A figure can be nudged but has no picture size to fit.
        ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", 1, 0));
        lines = bar();
        EXPECT_TRUE(find(lines, menu + L"メディアを上に移動")->enabled);
        EXPECT_FALSE(find(lines, menu + L"メディアを画面にフィット")->enabled);

        const auto movie =
            Edit::EditCommand::createObject(L"動画ファイル", 0, 0, Edit::EditCommand::dropRequest(&path));
        ASSERT_TRUE(movie && movie->effects.size() >= 2);
        ASSERT_EQ(scene().getFocusObject(), movie);
        Effect::EffectBase& output = *movie->effects[1];
        auto value = [&output](const wchar_t* name) {
            return output.findItem(name)->to<Effect::EffectItemNumber>().pointValue(0);
        };
        Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        lines = bar();
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.item));
            EXPECT_TRUE(find(lines, menu + c.item)->enabled);
            std::map<std::wstring, double> before;
            for (const wchar_t* name : {L"X", L"Y", L"拡大率", L"Z軸回転"}) before[name] = value(name);
            ASSERT_TRUE(choose(menu + c.item));
            for (const auto& [name, was] : before)
                EXPECT_EQ(value(name.c_str()), name == c.changed ? was + c.step : was) << System::wideToUtf8(name);
            undo.undo();
        }

        ASSERT_TRUE(find(bar(), menu + L"メディアを画面にフィット")->enabled);
        scene().width = 1920;
        scene().height = 1080;
        ASSERT_TRUE(choose(L"編集/メディア操作/メディアを画面にフィット"));
        EXPECT_EQ(value(L"拡大率"), 2250.0);
    });
}

// From the bar no object was clicked: the object selected last gives the reference layer.
TEST_F(MainMenuTest, AlignFromTheEditMenuTakesTheLastSelectedObjectsLayer) {
    run([](Component::EditComponent&) {
        auto a = addObject(0, 0, 40);
        auto b = addObject(1, 20, 60);
        edit().selectObject(a, true);
        edit().selectObject(b, true);
        EXPECT_TRUE(find(bar(), L"編集/オブジェクト整列/オブジェクトを均等配置")->enabled);
        ASSERT_TRUE(choose(L"編集/オブジェクト整列/オブジェクトの開始点を揃える"));
        EXPECT_EQ(a->start, 20);
        EXPECT_EQ(a->end, 40);
        EXPECT_EQ(b->start, 20);
        EXPECT_EQ(b->end, 60);
    });
}

// Each item of "オブジェクト整列" runs its own command with the layer of the object selected last as the
// reference (span 10..39 on the second layer of each case).
TEST_F(MainMenuTest, EachAlignItemOfTheEditMenuRunsItsCommand) {
    using Frames = std::vector<std::pair<std::int32_t, std::int32_t>>;
    const struct {
        const wchar_t* item;
        Frames first;
        Frames second;
    } cases[] = {
        {L"オブジェクトの開始点を揃える", {{10, 69}}, {{10, 19}, {30, 39}}},
        {L"オブジェクトの終了点を揃える", {{40, 40}}, {{10, 19}, {30, 39}}},
        {L"オブジェクトの開始終了点を揃える", {{10, 39}}, {{10, 19}, {30, 39}}},
        {L"オブジェクトを詰めて開始位置を揃える", {{10, 39}}, {{10, 19}, {20, 29}}},
        {L"オブジェクトを詰めて終了位置を揃える", {{10, 39}}, {{20, 29}, {30, 39}}},
        {L"オブジェクトを均等配置", {{40, 69}}, {{10, 24}, {25, 39}}},
    };
    run([&](Component::EditComponent&) {
        const auto framesOn = [](std::int32_t layer) {
            Frames frames;
            for (const auto& object : edit().currentScene->getLayerLane(layer).objects)
                frames.emplace_back(object->start, object->end);
            return frames;
        };
        std::int32_t layer = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.item));
            edit().clearSelection(false);
            const auto a = addObject(layer, 40, 69), b = addObject(layer + 1, 10, 19), d = addObject(layer + 1, 30, 39);
            for (const auto& object : {a, b, d}) edit().selectObject(object, true);
            const std::size_t steps = edit().currentScene->undoHistory.steps.size();
            ASSERT_TRUE(find(bar(), std::wstring(L"編集/オブジェクト整列/") + c.item)->enabled);
            ASSERT_TRUE(choose(std::wstring(L"編集/オブジェクト整列/") + c.item));
            EXPECT_EQ(framesOn(layer), c.first);
            EXPECT_EQ(framesOn(layer + 1), c.second);
            EXPECT_EQ(edit().currentScene->undoHistory.steps.size(), steps + 1);
            layer += 2;
        }
    });
}

// The two image items render the cursor frame and put it on the system clipboard: the scene's transparent
// background keeps its alpha in the transparent copy only; the plain copy is opaque throughout.
TEST_F(MainMenuTest, TheImageItemsCopyTheFrameOpaqueOrWithItsTransparency) {
    run([this](Component::EditComponent&) {
        scene().width = 8;
        scene().height = 6;
        const struct {
            const wchar_t* item;
            std::uint8_t alpha;
        } cases[] = {{L"編集/クリップボードにイメージをコピー(背景透過)", 0x00},
                     {L"編集/クリップボードにイメージをコピー", 0xFF}};
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.item));
            ASSERT_TRUE(Ui::Clipboard::open(mainWindow));
            Ui::Clipboard::setText(L"not an image");
            Ui::Clipboard::close();
            ASSERT_TRUE(choose(c.item));
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!Ui::Clipboard::hasImage() && std::chrono::steady_clock::now() < until) {
                Ui::processPendingMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_TRUE(Ui::Clipboard::open(mainWindow));
            const std::vector<std::uint8_t> bitmap = Ui::Clipboard::bitmap();
            Ui::Clipboard::close();
            ASSERT_EQ(bitmap.size(), 40u + 8 * 6 * 4) << "no frame image on the clipboard";
            for (std::size_t pixel = 40; pixel < bitmap.size(); pixel += 4) ASSERT_EQ(bitmap[pixel + 3], c.alpha);
        }
    });
}

// While another program holds the clipboard, an image copy shows the exception dialog of the failed open
// and leaves the clipboard's text as it was.
TEST_F(MainMenuTest, AnImageCopyWhileTheClipboardIsHeldShowsTheExceptionDialog) {
    run([this](Component::EditComponent&) {
        scene().width = 8;
        scene().height = 6;
        ASSERT_TRUE(Ui::Clipboard::open(mainWindow));
        Ui::Clipboard::setText(L"kept");
        Ui::Clipboard::close();
        Ui::Testing::takeMessageBoxes();
        Ui::Testing::holdClipboard(true);
        ::Test::LogCapture log;
        ASSERT_TRUE(choose(L"編集/クリップボードにイメージをコピー"));
        std::vector<Ui::Testing::MessageBoxRecord> boxes;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (boxes.empty() && std::chrono::steady_clock::now() < until) {
            Ui::processPendingMessages();
            boxes = Ui::Testing::takeMessageBoxes();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Ui::Testing::holdClipboard(false);
        ASSERT_EQ(boxes.size(), 1u) << "no exception dialog for the failed copy";
        EXPECT_EQ(boxes[0].request.caption, L"Mobrix Tavlek2 [2.0beta38] : Application Exception");
        EXPECT_NE(boxes[0].request.text.find(L"OpenClipboard"), std::wstring::npos);
        EXPECT_NE(boxes[0].request.text.find(L"System::Clipboard::Clipboard"), std::wstring::npos);
        bool logged = false;
        for (const auto& line : log.ofType("ERROR"))
            logged = logged || line.message.rfind("show exception dialog.\n", 0) == 0;
        EXPECT_TRUE(logged);
        EXPECT_FALSE(Ui::Clipboard::hasImage());
        std::wstring text;
        ASSERT_TRUE(System::Clipboard::getText(text));
        EXPECT_EQ(text, L"kept");
    });
}

// A key the user gave to an item of the align sub-menu runs it only while the bar would: with one object
// selected every item is greyed, and its key neither logs, counts an edit nor stops the player.
TEST_F(MainMenuTest, KeysOfTheAlignItemsActOnlyWhenTheItemsAreEnabled) {
    dir.write("data/keyboard.ini",
              "[shortcut.0]\nname=編集:オブジェクトを均等配置\ncode=118\n"
              "[shortcut.1]\nname=編集:オブジェクトの開始点を揃える\ncode=119\n");
    run([this](Component::EditComponent&) {
        auto a = addObject(0, 0, 0);
        auto b = addObject(0, 9, 9);
        auto c = addObject(1, 5, 9);
        edit().selectObject(a, true);
        ASSERT_FALSE(find(bar(), L"編集/オブジェクト整列/オブジェクトを均等配置")->enabled);
        const std::uint64_t counter = Edit::EditService::editCounter;
        for (std::uint32_t code : {0x76u, 0x77u}) {
            ::Test::LogCapture log;
            keyDown(code);
            EXPECT_TRUE(log.ofType("INFO").empty()) << code;
        }
        EXPECT_EQ(Edit::EditService::editCounter, counter);
        // Two selected: the keys run their commands.
        edit().selectObject(b, true);
        keyDown(0x76);
        EXPECT_EQ(a->end, 4);
        EXPECT_EQ(b->start, 5);
        edit().selectObject(c, true);
        ::Test::LogCapture log;
        keyDown(0x77);
        const auto lines = log.ofType("INFO");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].message, "align object start layer=1 start=5 end=9");
        EXPECT_EQ(a->start, 4) << "shrunk from the left to its last frame";
    });
}

TEST_F(MainMenuTest, TogglesFollowTheFirstTargetAndRenameNeedsOneTarget) {
    run([](Component::EditComponent&) {
        auto a = Edit::EditCommand::createObject(L"図形", 0, 0);
        auto b = Edit::EditCommand::createObject(L"図形", 1, 0);
        ASSERT_TRUE(a && b);
        b->effects.front()->disable = 1;
        edit().selectObject(b, true);
        edit().selectObject(a, true);
        // The first selected object is disabled: all become enabled.
        choose(L"編集/オブジェクトの表示・非表示");
        EXPECT_EQ(a->effects.front()->disable, 0);
        EXPECT_EQ(b->effects.front()->disable, 0);
        choose(L"編集/オブジェクトの表示・非表示");
        EXPECT_EQ(a->effects.front()->disable, 1);
        EXPECT_EQ(b->effects.front()->disable, 1);
        // The lock follows the first selected object's too: it is locked, so all become unlocked.
        b->effects.front()->displayLock = 1;
        choose(L"編集/オブジェクトのアンカー操作をロック");
        EXPECT_EQ(a->effects.front()->displayLock, 0);
        EXPECT_EQ(b->effects.front()->displayLock, 0);
        choose(L"編集/オブジェクトのアンカー操作をロック");
        EXPECT_EQ(a->effects.front()->displayLock, 1);
        EXPECT_EQ(b->effects.front()->displayLock, 1);
        // Two targets: the item is enabled, and does nothing (no dialog asks for a name).
        EXPECT_TRUE(find(bar(), L"編集/オブジェクト名を変更")->enabled);
        Ui::Testing::takeDialogs();
        choose(L"編集/オブジェクト名を変更");
        EXPECT_TRUE(Ui::Testing::takeDialogs().empty());
    });
}

TEST_F(MainMenuTest, TabCyclesTheFocusAndTheDotKeysStepAlongTheLayer) {
    run([this](Component::EditComponent&) {
        auto onTwo = addObject(2, 0, 50);
        auto onFive = addObject(5, 20, 30);
        auto later = addObject(2, 60, 80);
        edit().setCurrentFrame(25);
        std::vector<std::shared_ptr<Edit::Object>> seen;
        for (int i = 0; i < 3; ++i) {
            keyDown(0x09);
            seen.push_back(scene().getFocusObject());
        }
        EXPECT_EQ(seen, (std::vector<std::shared_ptr<Edit::Object>>{onTwo, onFive, onTwo}));
        keyDown(0xBE);
        EXPECT_EQ(scene().getFocusObject(), later);
        EXPECT_EQ(scene().getCursorFrame(), 60);
        keyDown(0xBE);  // nothing after it
        EXPECT_EQ(scene().getFocusObject(), later);
        keyDown(0xBC);
        EXPECT_EQ(scene().getFocusObject(), onTwo);
        EXPECT_EQ(scene().getCursorFrame(), 0);
        // A frame without objects leaves the focus.
        edit().setCurrentFrame(55);
        keyDown(0x09);
        EXPECT_EQ(scene().getFocusObject(), onTwo);
    });
}

TEST_F(MainMenuTest, TheNextObjectAfterOneReachingTheLastFrameIsNone) {
    run([](Component::EditComponent&) {
        // end + 1 of an object that ends on the largest frame must not wrap round to the first object.
        auto first = addObject(0, 0, 10);
        auto last = addObject(0, 20, INT32_MAX);
        edit().setFocusObject(last);
        Menu::EditRules::focusNextObject();
        EXPECT_EQ(scene().getFocusObject(), last);
        Menu::EditRules::focusPreviousObject();
        EXPECT_EQ(scene().getFocusObject(), first);
    });
}

// While it lives (or until restore), the text effect is out of the registry, as after the reload that took
// its script away, and the boxes the edit commands show are kept in told.
class TextEffectLeftTheRegistry {
public:
    TextEffectLeftTheRegistry()
        : dialogs_(Edit::CommandDialogs::instance()),
          posted_(dialogs_.postedError),
          shown_(dialogs_.errorDialog),
          entry_(Effect::EffectService::instance()->effects.extract(L"テキスト")) {
        dialogs_.postedError = [this](const std::wstring& text) { told.push_back(text); };
        dialogs_.errorDialog = [this](const std::wstring& text) { told.push_back(text); };
    }
    ~TextEffectLeftTheRegistry() { restore(); }
    TextEffectLeftTheRegistry(const TextEffectLeftTheRegistry&) = delete;
    TextEffectLeftTheRegistry& operator=(const TextEffectLeftTheRegistry&) = delete;

    bool left() const { return !entry_.empty(); }
    void restore() {
        if (restored_) return;
        restored_ = true;
        if (!entry_.empty()) Effect::EffectService::instance()->effects.insert(std::move(entry_));
        dialogs_.postedError = posted_;
        dialogs_.errorDialog = shown_;
    }

    std::vector<std::wstring> told;

private:
    Edit::CommandDialogs& dialogs_;
    std::function<void(const std::wstring&)> posted_;
    std::function<void(const std::wstring&)> shown_;
    decltype(Effect::EffectService::effects)::node_type entry_;
    bool restored_ = false;
};

// A copied object whose effect has left the registry since the copy (its script went with a reload) is
// left out of the paste, as a project file's object with an unknown effect is left out of the load: the
// others are pasted in one undo step, the loss is told, and one undo takes the whole paste back.
TEST_F(MainMenuTest, APasteLeavesOutAnObjectWhoseEffectLeftTheRegistryAndStaysOneStep) {
    run([this](Component::EditComponent&) {
        const auto first = Edit::EditCommand::createObject(L"図形", 0, 0);
        const auto text = Edit::EditCommand::createObject(L"テキスト", 1, 0);
        const auto last = Edit::EditCommand::createObject(L"図形", 2, 0);
        ASSERT_TRUE(first && text && last);
        for (const auto& object : {first, text, last}) edit().selectObject(object, true);
        keyDown(0x43, true);  // copy
        edit().clearSelection(true);
        TextEffectLeftTheRegistry gone;
        ASSERT_TRUE(gone.left());
        const Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        const std::size_t steps = undo.history->steps.size();
        edit().setCurrentLayer(5);
        edit().setCurrentFrame(0);
        ::Test::LogCapture log;

        keyDown(0x56, true);  // paste
        Ui::processPendingMessages();

        gone.restore();
        EXPECT_EQ(scene().getLayerLane(5).objects.size(), 1u);
        EXPECT_EQ(scene().getLayerLane(6).objects.size(), 0u);
        EXPECT_EQ(scene().getLayerLane(7).objects.size(), 1u);
        EXPECT_EQ(undo.history->steps.size(), steps + 1);
        EXPECT_EQ(gone.told, (std::vector<std::wstring>{L"一部のオブジェクトの読み込みに失敗しました"}));
        EXPECT_FALSE(log.ofType("WARN").empty());

        keyDown(0x5A, true);  // undo
        for (const std::int32_t layer : {5, 6, 7}) EXPECT_TRUE(scene().getLayerLane(layer).objects.empty()) << layer;
        EXPECT_EQ(scene().getLayerLane(1).objects.size(), 1u);
    });
}

// A paste whose every object's effect has left the registry pastes nothing: the loss is told as for a
// partial paste, and the project is neither changed nor marked modified, with no undo step.
TEST_F(MainMenuTest, APasteOfOnlyObjectsWhoseEffectLeftTheRegistryChangesNothing) {
    run([this](Component::EditComponent&) {
        const auto first = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        const auto second = Edit::EditCommand::createObject(L"テキスト", 1, 0);
        ASSERT_TRUE(first && second);
        for (const auto& object : {first, second}) edit().selectObject(object, true);
        keyDown(0x43, true);  // copy
        edit().clearSelection(true);
        TextEffectLeftTheRegistry gone;
        ASSERT_TRUE(gone.left());
        Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        edit().setCurrentLayer(5);
        edit().setCurrentFrame(0);
        undo.setModified(false);
        const std::size_t steps = undo.history->steps.size();
        const std::uint64_t edits = Edit::EditService::editCounter;

        keyDown(0x56, true);  // paste
        Ui::processPendingMessages();

        gone.restore();
        for (const std::int32_t layer : {5, 6}) EXPECT_TRUE(scene().getLayerLane(layer).objects.empty()) << layer;
        EXPECT_EQ(gone.told, (std::vector<std::wstring>{L"一部のオブジェクトの読み込みに失敗しました"}));
        EXPECT_EQ(undo.history->steps.size(), steps);
        EXPECT_FALSE(undo.modified);
        // The change count the automatic backup goes by: an unchanged project writes no new backup.
        EXPECT_EQ(Edit::EditService::editCounter, edits);
    });
}

TEST_F(MainMenuTest, RangeKeysAndCustomMoves) {
    run([this](Component::EditComponent&) {
        addObject(0, 0, 299);
        edit().setCurrentFrame(100);
        keyDown(0xDB);
        EXPECT_EQ(scene().selectFrameStart, 100);
        EXPECT_EQ(scene().selectFrameEnd, scene().length);
        choose(L"編集/フレーム範囲選択/フレーム範囲選択を解除");
        keyDown(0xDD);
        EXPECT_EQ(scene().selectFrameStart, 0);
        EXPECT_EQ(scene().selectFrameEnd, 100);
        keyDown(0x22);  // "5f"
        EXPECT_EQ(scene().getCursorFrame(), 105);
        choose(L"編集/移動/カスタムフレーム次移動B");  // "1": one second at 30 fps
        EXPECT_EQ(scene().getCursorFrame(), 135);
        keyDown(0x21);  // "5f" backwards
        EXPECT_EQ(scene().getCursorFrame(), 130);
    });
}

// Moving the cursor by the keys out of the focus object onto the next object of its layer hands that object
// the focus, and the setting window follows; an empty frame of the layer, or another layer's object, keeps
// it. With the option off the focus stays where it was.
TEST_F(MainMenuTest, TheFocusFollowsTheCursorAlongItsLayerWhenTheKeysMoveIt) {
    run([this](Component::EditComponent&) {
        const auto first = addObject(0, 0, 99);
        const auto next = addObject(0, 100, 199);
        addObject(1, 200, 299);
        ASSERT_EQ(scene().length, 299);
        auto* setting = System::Singleton<Component::SettingComponent>::instance();
        ASSERT_NE(setting, nullptr);
        std::vector<std::shared_ptr<Edit::Object>> told;
        Event::EventInstance listener;
        events().addListener(events().changeFocusObjectHandlers, &listener,
                             [&](std::shared_ptr<Edit::Object>& o) { told.push_back(o); });
        edit().setFocusObject(first);
        edit().setCurrentFrame(97);
        keyDown(0x22);  // "5f": into the next object
        EXPECT_EQ(scene().getCursorFrame(), 102);
        EXPECT_EQ(scene().getFocusObject(), next);
        EXPECT_EQ(setting->getFocusObject(), next);
        keyDown(0x22);
        EXPECT_EQ(scene().getFocusObject(), next) << "inside the focus object nothing changes";
        choose(L"編集/移動/カスタムフレーム次移動B");  // "1": a second on, past the layer's last object
        EXPECT_EQ(scene().getCursorFrame(), 137);
        choose(L"編集/移動/カスタムフレーム次移動C");  // "30" seconds: held at the scene's end
        EXPECT_EQ(scene().getCursorFrame(), 299);
        EXPECT_EQ(scene().getFocusObject(), next) << "another layer's object does not take the focus";
        EXPECT_EQ(told, (std::vector<std::shared_ptr<Edit::Object>>{first, next}));

        edit().options().moveFrameFollowFocusObject = 0;
        edit().setFocusObject(first);
        edit().setCurrentFrame(97);
        keyDown(0x22);
        EXPECT_EQ(scene().getCursorFrame(), 102);
        EXPECT_EQ(scene().getFocusObject(), first);
        EXPECT_EQ(setting->getFocusObject(), first);
    });
}

// The frame moves hold at frame 0 and at the scene's last frame, and the moves to the range's ends take an
// end only while both ends are set (else frame 0 and the last frame).
TEST_F(MainMenuTest, TheFrameMovesHoldAtTheScenesEndsAndNeedBothRangeEnds) {
    run([](Component::EditComponent&) {
        addObject(0, 0, 299);
        ASSERT_EQ(scene().length, 299);
        const struct {
            std::int32_t from, rangeStart, rangeEnd;
            const wchar_t* item;
            std::int32_t to;
        } cases[] = {
            {0, -1, -1, L"前のフレームに移動", 0},        {299, -1, -1, L"次のフレームに移動", 299},
            {50, -1, -1, L"先頭のフレームに移動", 0},     {50, -1, -1, L"最後のフレームに移動", 299},
            {100, 20, 40, L"選択開始フレームに移動", 20}, {10, 20, 40, L"選択終了フレームに移動", 40},
            {100, -1, -1, L"選択開始フレームに移動", 0},  {100, -1, -1, L"選択終了フレームに移動", 299},
            {100, 20, -1, L"選択開始フレームに移動", 0},  {100, -1, 40, L"選択終了フレームに移動", 299},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.item) + " from " + std::to_string(c.from));
            scene().selectFrameStart = c.rangeStart;
            scene().selectFrameEnd = c.rangeEnd;
            edit().setCurrentFrame(c.from);
            ASSERT_TRUE(choose(std::wstring(L"編集/移動/") + c.item));
            EXPECT_EQ(scene().getCursorFrame(), c.to);
        }
    });
}

// The package list tells where the uninstall is; the uninstall confirmation a row's menu opens stays over
// the list (centred on it), not over the main window behind it.
TEST_F(MainMenuTest, ThePackageListShowsItsNoteAndItsUninstallQuestionStaysOverTheList) {
    dir.write("data/Plugin/a.mbx2", "a");
    dir.write("data/Package/my_tools.ini",
              "[package]\r\nname=Tools\r\ninformation=Handy\r\nfile=tools.mb2pkg.zip\r\n[files]\r\n"
              "0=Plugin\\a.mbx2\r\n");
    run([](Component::EditComponent&) {
        Ui::ControlHandle question = 0;
        Ui::Rect listRect, questionRect;
        std::vector<std::wstring> labels;
        int rows = 0;
        Window::PopupMenu::setTracker([](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries)
                if (entry.text == L"アンインストール") return entry.id;
            return 0;
        });
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            // The list away from the middle of the main window, so that the two centres differ.
            const Ui::Rect main = Ui::windowRect(Window::WindowService::mainWindowHandle());
            Ui::setDialogGeometry(dialog, main.x + main.width / 2 + 150, main.y + 40, 1100, 820);
            listRect = Ui::dialogGeometry(dialog);
            Ui::ControlHandle view = 0;
            for (Ui::ControlHandle c : Ui::Testing::childControls(dialog)) {
                if (Ui::kindOf(c) == Ui::ControlKind::Label) labels.push_back(Ui::controlText(c));
                if (Ui::kindOf(c) == Ui::ControlKind::ListView) view = c;
            }
            ASSERT_NE(view, 0u);
            rows = Ui::listRowCount(view);
            // The uninstall question is declined: nothing is queued.
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle asked) {
                question = asked;
                questionRect = Ui::dialogGeometry(asked);
                Ui::Testing::closeDialog(asked);
            });
            const Ui::Rect row = Ui::listRowRect(view, 0);
            Ui::Testing::clickControl(view, row.x + 10, row.y + row.height / 2, true);
            Ui::Testing::closeDialog(dialog);
        });
        choose(L"その他/パッケージ情報");
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(rows, 1);
        EXPECT_NE(std::find(labels.begin(), labels.end(),
                            L"パッケージ項目の右クリックメニューからアンインストールが出来ます"),
                  labels.end());
        ASSERT_NE(question, 0u) << "the row's menu asked";
        const auto centre = [](const Ui::Rect& r) { return std::pair{r.x + r.width / 2, r.y + r.height / 2}; };
        const auto [qx, qy] = centre(questionRect);
        const auto [lx, ly] = centre(listRect);
        EXPECT_LE(std::abs(qx - lx), 2) << qx << "," << qy << " list " << lx << "," << ly;
        EXPECT_LE(std::abs(qy - ly), 2) << qx << "," << qy << " list " << lx << "," << ly;
    });
}

// The file list of the uninstall question has one column as wide as the list's view: the paths are read
// without a sideways scroll, with a few files and with more than the list shows at once.
TEST_F(MainMenuTest, TheUninstallQuestionsFileColumnFillsItsList) {
    std::string files;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "Plugin\\many" + std::to_string(i) + ".mbx2";
        dir.write("data/Plugin/many" + std::to_string(i) + ".mbx2", "m");
        files += std::to_string(i) + "=" + name + "\r\n";
    }
    dir.write("data/Plugin/a.mbx2", "a");
    dir.write("data/Package/few.ini",
              "[package]\r\nname=Few\r\nfile=few.mb2pkg.zip\r\n[files]\r\n0=Plugin\\a.mbx2\r\n");
    dir.write("data/Package/many.ini", "[package]\r\nname=Many\r\nfile=many.mb2pkg.zip\r\n[files]\r\n" + files);
    run([](Component::EditComponent&) {
        Window::PopupMenu::setTracker([](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries)
                if (entry.text == L"アンインストール") return entry.id;
            return 0;
        });
        struct Seen {
            int rows = 0, columnWidth = 0, viewWidth = 0, viewHeight = 0, rowsHeight = 0;
        };
        std::vector<Seen> seen;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const Ui::ControlHandle packages = DialogTest::childrenOf(dialog, Ui::ControlKind::ListView).at(0);
            for (int package = 0; package < Ui::listRowCount(packages); ++package) {
                Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle asked) {
                    const Ui::ControlHandle list = DialogTest::childrenOf(asked, Ui::ControlKind::ListView).at(0);
                    Seen one;
                    one.rows = Ui::listRowCount(list);
                    one.columnWidth = Ui::listCellRect(list, 0, 0).width;
                    one.viewWidth = Ui::listClientRect(list).width;
                    one.viewHeight = Ui::listClientRect(list).height;
                    const Ui::Rect last = Ui::listRowRect(list, one.rows - 1);
                    one.rowsHeight = last.y + last.height - Ui::listRowRect(list, 0).y;
                    seen.push_back(one);
                    Ui::Testing::closeDialog(asked);
                });
                const Ui::Rect row = Ui::listRowRect(packages, package);
                Ui::Testing::clickControl(packages, row.x + 10, row.y + row.height / 2, true);
            }
            Ui::Testing::closeDialog(dialog);
        });
        choose(L"その他/パッケージ情報");
        Window::PopupMenu::setTracker({});
        ASSERT_EQ(seen.size(), 2u);
        std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.rows < b.rows; });
        EXPECT_EQ(seen[0].rows, 1);
        EXPECT_EQ(seen[1].rows, 12);
        EXPECT_GT(seen[1].rowsHeight, seen[1].viewHeight) << "more files than the list shows at once";
        for (const Seen& one : seen) {
            SCOPED_TRACE(one.rows);
            EXPECT_GT(one.viewWidth, 0);
            EXPECT_EQ(one.columnWidth, one.viewWidth);
        }
    });
}

TEST_F(MainMenuTest, SettingsAndFolderItems) {
    run([](Component::EditComponent&) {
        auto lines = bar();
        // The program installs the settings dialogs behind their items; the plug-in settings are empty.
        EXPECT_TRUE(find(lines, L"設定/言語の設定")->enabled);
        EXPECT_TRUE(find(lines, L"設定/ショートカットキーの設定")->enabled);
        EXPECT_TRUE(find(lines, L"設定/ログの設定")->enabled);
        EXPECT_FALSE(find(lines, L"設定/プラグイン設定")->enabled);
        std::wstring shownTitle;
        Ui::Testing::scriptDialogAnswer([&shownTitle](Ui::ControlHandle dialog) {
            shownTitle = Ui::dialogTitle(dialog);
            Ui::Testing::closeDialog(dialog);
        });
        choose(L"設定/言語の設定");
        EXPECT_EQ(shownTitle, L"言語の設定");
        // The information lists are the program's too.
        std::vector<std::wstring> listTitles;
        for (const wchar_t* label : {L"その他/プラグイン情報", L"その他/パッケージ情報"}) {
            Ui::Testing::scriptDialogAnswer([&listTitles](Ui::ControlHandle dialog) {
                listTitles.push_back(Ui::dialogTitle(dialog));
                Ui::Testing::closeDialog(dialog);
            });
            choose(label);
        }
        EXPECT_EQ(listTitles, (std::vector<std::wstring>{L"プラグイン情報", L"パッケージ情報"}));
        // An item without an opener is greyed.
        Menu::setSettingDialogOpener(L"言語の設定", {});
        EXPECT_FALSE(find(bar(), L"設定/言語の設定")->enabled);
        std::wstring opened;
        Menu::setSettingDialogOpener(L"言語の設定", [&opened](const wchar_t* title) { opened = title; });
        choose(L"設定/言語の設定");
        EXPECT_EQ(opened, L"言語の設定");
        // Folders go to the desktop as file URLs; no program is started.
        Ui::Testing::takeOpenedUrls();
        choose(L"その他/アプリケーションデータ/ログファイルフォルダ");
        const auto urls = Ui::Testing::takeOpenedUrls();
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_TRUE(urls[0].starts_with(L"file:///")) << System::wideToUtf8(urls[0]);
    });
}

TEST_F(MainMenuTest, BackupSettingsTrimTheHistoriesAndSwitchTheTimer) {
    run([](Component::EditComponent&) {
        Edit::ProjectCommands& projects = *System::Singleton<Edit::ProjectCommands>::instance();
        for (int i = 0; i < 10; ++i) projects.projectHistory.add(L"/p/" + std::to_wstring(i) + L".mbp2");
        Dialog::BackupDialog::apply(projects, 0, 0, 5, 20, 3);
        EXPECT_EQ(projects.projectHistory.getList().size(), 3u);
        EXPECT_EQ(projects.projectHistory.getPath(0), L"/p/9.mbp2");
        EXPECT_EQ(edit().options().historyFileMax.value(), 3);
        EXPECT_EQ(projects.backupHistory.timer.id(), 0u);
        Dialog::BackupDialog::apply(projects, 0, 1, 5, 20, 3);
        EXPECT_NE(projects.backupHistory.timer.id(), 0u);
    });
}

TEST_F(MainMenuTest, ALanguageSwitchRenamesTheItemsAndTheirShortcutsAndSwitchingBackRestoresThem) {
    run([this](Component::EditComponent&) {
        Translate::TranslateService& translate = loadEnglishMenu();
        ASSERT_TRUE(Translate::translationActive);
        EXPECT_NE(find(bar(), L"File/Save project"), nullptr);
        auto names = shortcutNames();
        EXPECT_EQ(names[L"File:Save project"], 1);
        EXPECT_EQ(names.count(L"ファイル:プロジェクトを保存"), 0u);
        EXPECT_EQ(codeOf(L"File:Save project"), 0x4053u);
        for (const auto& [name, count] : names) EXPECT_EQ(count, 1) << System::wideToUtf8(name);
        // Untranslated labels keep their text under the translated bar label.
        EXPECT_EQ(names[L"File:プロジェクトを開く"], 1);
        translate.language = L"";
        translate.applyLanguage();
        names = shortcutNames();
        EXPECT_EQ(names[L"ファイル:プロジェクトを保存"], 1);
        for (const auto& [name, count] : names) EXPECT_FALSE(name.starts_with(L"File:")) << System::wideToUtf8(name);
        EXPECT_NE(find(bar(), L"ファイル/プロジェクトを保存"), nullptr);
    });
}

// The language dialog opens on the loaded language; choosing "Default" stores an empty language and the
// built-in texts are back at once.
TEST_F(MainMenuTest, TheLanguageDialogOpensOnTheLoadedLanguageAndDefaultRestoresTheBuiltInTexts) {
    run([this](Component::EditComponent&) {
        Translate::TranslateService& translate = loadEnglishMenu();
        ASSERT_TRUE(Translate::translationActive);
        std::vector<std::wstring> entries;
        int shown = -1;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const Ui::ControlHandle list = DialogTest::childrenOf(dialog, Ui::ControlKind::ComboBox).at(0);
            entries = Ui::comboItems(list);
            shown = Ui::comboSelection(list);
            Ui::comboSetSelection(list, 0);
            DialogTest::pressOk(dialog);
        });
        ASSERT_TRUE(choose(L"設定/言語の設定"));
        EXPECT_EQ(entries, (std::vector<std::wstring>{L"Default", L"en"}));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(translate.language.value(), L"");
        EXPECT_FALSE(Translate::translationActive);
        EXPECT_NE(find(bar(), L"ファイル/プロジェクトを保存"), nullptr);
        EXPECT_EQ(find(bar(), L"File/Save project"), nullptr);
    });
}

// The sample language file that ships beside the program, chosen in the language dialog: the menu items
// it names read in English at once, under their English command names, and "Default" brings the built-in
// labels back.
TEST_F(MainMenuTest, TheShippedLanguageFileChosenInTheLanguageDialogRenamesTheMenuItems) {
    run([this](Component::EditComponent&) {
        dir.write("data/Language/English.mbl2", ::Test::TempDir::read(::Test::appFolder() / "English.mbl2"));
        const auto chooseEntry = [](int index) {
            Ui::Testing::scriptDialogAnswer([index](Ui::ControlHandle dialog) {
                const Ui::ControlHandle list = DialogTest::childrenOf(dialog, Ui::ControlKind::ComboBox).at(0);
                ASSERT_EQ(Ui::comboItems(list), (std::vector<std::wstring>{L"Default", L"English"}));
                Ui::comboSetSelection(list, index);
                DialogTest::pressOk(dialog);
            });
            return choose(L"設定/言語の設定");
        };
        const auto endingIn = [](const std::wstring& label) {
            for (const BarLine& line : bar())
                if (line.path.ends_with(L"/" + label)) return line.path;
            return std::wstring();
        };
        const std::wstring japanese = endingIn(L"キャッシュを破棄");
        ASSERT_FALSE(japanese.empty());

        ASSERT_TRUE(chooseEntry(1));
        const Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
        EXPECT_EQ(translate.language.value(), L"English");
        EXPECT_TRUE(Translate::translationActive);
        EXPECT_TRUE(endingIn(L"キャッシュを破棄").empty());
        const std::wstring english = endingIn(L"Discard cache");
        EXPECT_EQ(english.substr(0, english.rfind(L'/')), japanese.substr(0, japanese.rfind(L'/')));
        EXPECT_FALSE(endingIn(L"Copy image to clipboard (transparent background)").empty());
        const auto names = shortcutNames();
        EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                [](const auto& entry) { return entry.first.ends_with(L":Discard cache"); }));
        EXPECT_STREQ(translate.translateMessage(L"言語ファイルを設定しました"), L"The language file has been set.");
        // An empty value keeps the text.
        EXPECT_STREQ(translate.translateName(L"Layer"), L"Layer");

        ASSERT_TRUE(chooseEntry(0));
        EXPECT_EQ(translate.language.value(), L"");
        EXPECT_FALSE(Translate::translationActive);
        EXPECT_EQ(endingIn(L"キャッシュを破棄"), japanese);
        EXPECT_TRUE(endingIn(L"Discard cache").empty());
    });
}

TEST_F(MainMenuTest, AKeySetInTheKeyDialogSurvivesTheLanguageDialogsRebuildAndTheDialogsNextOk) {
    run([this](Component::EditComponent&) {
        const std::wstring name = Window::ShortcutTable::instance()->shortcuts.front().name;
        constexpr std::uint32_t f9 = Ui::VirtualKey::F1 + 8;
        // The key dialog: F9 typed into the first command's key cell, then OK.
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) {
            const Ui::ControlHandle list = DialogTest::childrenOf(dialog, Ui::ControlKind::ListView).at(0);
            const Ui::Rect cell = Ui::listCellRect(list, 0, 1);
            Ui::Testing::clickControl(list, cell.x + cell.width / 2, cell.y + cell.height / 2);
            Ui::Testing::pressKey(f9);
            const Ui::Rect other = Ui::listCellRect(list, 1, 0);
            Ui::Testing::clickControl(list, other.x + 4, other.y + other.height / 2);  // the editor loses the focus
            DialogTest::pressOk(dialog);
        });
        ASSERT_TRUE(choose(L"設定/ショートカットキーの設定"));
        ASSERT_EQ(codeOf(name), f9);
        const auto keyOfFirst = [&] {
            for (const BarLine& line : bar())
                if (line.id != 0 && line.key == L"F9") return line.path;
            return std::wstring();
        };
        const std::wstring path = keyOfFirst();
        EXPECT_FALSE(path.empty());
        // The language dialog's OK rebuilds the menus and registers their commands again.
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) { DialogTest::pressOk(dialog); });
        ASSERT_TRUE(choose(L"設定/言語の設定"));
        EXPECT_EQ(codeOf(name), f9);
        EXPECT_EQ(keyOfFirst(), path);
        // The key dialog's next OK, with nothing changed, writes the key again.
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) { DialogTest::pressOk(dialog); });
        ASSERT_TRUE(choose(L"設定/ショートカットキーの設定"));
        EXPECT_EQ(codeOf(name), f9);
        const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "keyboard.ini");
        EXPECT_NE(ini.find("name=" + System::wideToUtf8(name) + "\r\ncode=" + std::to_string(f9)), std::string::npos)
            << ini;
    });
}

// The key dialog through its own window, as the Setting menu opens it: keys pressed into the rows as the
// keyboard sends them, a key another command holds, a key cleared with the right button; OK writes
// keyboard.ini, and the keys work at once from the main window.
TEST_F(MainMenuTest, KeysSetInTheKeyDialogsWindowWorkAtOnceAndReachKeyboardIni) {
    run([this](Component::EditComponent&) {
        const std::wstring dialogCommand = L"設定:ショートカットキーの設定";
        const std::wstring save = L"ファイル:プロジェクトを保存", split = L"編集:オブジェクトを分割";
        ASSERT_EQ(codeOf(save), 0x4053u);
        ASSERT_EQ(codeOf(split), 0x53u);
        constexpr std::uint32_t f9 = Ui::VirtualKey::F1 + 8;
        constexpr int qtF9 = 0x01000038;
        const auto rowOf = [](const std::wstring& name) {
            const auto& shortcuts = Window::ShortcutTable::instance()->shortcuts;
            for (std::size_t i = 0; i < shortcuts.size(); ++i)
                if (shortcuts[i].name == name) return static_cast<int>(i);
            return -1;
        };
        const int dialogRow = rowOf(dialogCommand), saveRow = rowOf(save), splitRow = rowOf(split);
        ASSERT_GE(dialogRow, 0);
        ASSERT_GE(saveRow, 0);
        ASSERT_GE(splitRow, 0);
        std::vector<std::wstring> shown;
        std::wstring cue;
        const auto cellText = [](Ui::ControlHandle list, int row) {
            auto* item = reinterpret_cast<Dialog::DialogItemListViewBase::Item*>(Ui::listRowParam(list, row));
            return std::wstring(item->getText(1));
        };
        const auto openCell = [](Ui::ControlHandle list, int row) {
            // The row scrolled to the top of the list, whole.
            Ui::listScroll(list, Ui::listRowRect(list, row).y - Ui::listClientRect(list).y);
            const Ui::Rect cell = Ui::listCellRect(list, row, 1);
            ASSERT_GE(cell.y, 0);
            Ui::Testing::clickControl(list, cell.x + cell.width / 2, cell.y + cell.height / 2);
            Ui::processPendingMessages();
        };
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const Ui::ControlHandle list = DialogTest::childrenOf(dialog, Ui::ControlKind::ListView).at(0);
            // Ctrl+S, which saving holds: both rows are marked once the edit ends (Escape ends it).
            openCell(list, dialogRow);
            cue = Ui::controlText(Ui::focusedControl());
            Ui::Testing::pressKey(Ui::VirtualKey::Control, false, true);
            Ui::Testing::pressKey('S', false, true);
            Ui::Testing::pressKey(Ui::VirtualKey::Escape);
            Ui::processPendingMessages();
            shown.push_back(cellText(list, dialogRow));
            shown.push_back(cellText(list, saveRow));
            // Enter and Tab are keys like any other here (the dialog neither closes nor moves the focus);
            // F9 then: the markers go from both rows.
            openCell(list, dialogRow);
            Ui::Testing::pressKey(Ui::VirtualKey::Return);
            Ui::Testing::pressKey(Ui::VirtualKey::Tab);
            shown.push_back(Ui::controlText(Ui::focusedControl()));
            Ui::Testing::pressKey(f9);
            Ui::Testing::pressKey(Ui::VirtualKey::Escape);
            Ui::processPendingMessages();
            shown.push_back(cellText(list, dialogRow));
            shown.push_back(cellText(list, saveRow));
            // A right click into the editor takes the key of splitting away.
            openCell(list, splitRow);
            Ui::Testing::clickControl(Ui::focusedControl(), -1, -1, true);
            Ui::processPendingMessages();
            shown.push_back(cellText(list, splitRow));
            DialogTest::pressOk(dialog);
        });
        ASSERT_TRUE(choose(L"設定/ショートカットキーの設定"));
        EXPECT_TRUE(cue.empty());
        EXPECT_EQ(shown,
                  (std::vector<std::wstring>{L"Ctrl+S (重複)", L"Ctrl+S (重複)", L"Tab", L"F9", L"Ctrl+S", L""}));
        EXPECT_EQ(codeOf(dialogCommand), f9);
        EXPECT_EQ(codeOf(split), 0u);
        EXPECT_EQ(codeOf(save), 0x4053u);
        const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "keyboard.ini");
        EXPECT_NE(ini.find("name=" + System::wideToUtf8(dialogCommand) + "\r\ncode=" + std::to_string(f9)),
                  std::string::npos)
            << ini;
        EXPECT_NE(ini.find("name=" + System::wideToUtf8(split) + "\r\ncode=0\r\n"), std::string::npos) << ini;
        const auto lines = bar();
        const BarLine* item = find(lines, L"設定/ショートカットキーの設定");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->key, L"F9");
        // The item whose key was taken away shows none.
        const BarLine* splitItem = find(lines, L"編集/オブジェクトを分割");
        ASSERT_NE(splitItem, nullptr);
        EXPECT_EQ(splitItem->key, L"");

        // F9 from the main window opens the dialog at once; it is cancelled and nothing changes.
        Ui::Testing::takeDialogs();
        bool opened = false;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            opened = true;
            Ui::Testing::closeDialog(dialog);
        });
        Ui::Testing::sendKeyEvent(mainWindow, true, qtF9, 0, L"", false);
        Ui::processPendingMessages();
        Ui::Testing::sendKeyEvent(mainWindow, false, qtF9, 0, L"", false);
        Ui::processPendingMessages();
        EXPECT_TRUE(opened);
        EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"ショートカットキーの設定"});
        EXPECT_EQ(codeOf(dialogCommand), f9);
    });
}

TEST_F(MainMenuTest, QtKeyEventsReachTheirItemsThroughTheVirtualKeyTable) {
    run([this](Component::EditComponent&) {
        // Every shortcut records its command's identity instead of running its item.
        std::vector<std::uint32_t> ran;
        for (Window::Shortcut& shortcut : Window::ShortcutTable::instance()->shortcuts) {
            shortcut.menu = nullptr;
            shortcut.command = [&ran, code = shortcut.defaultCode] { ran.push_back(code); };
        }
        const struct {
            int qtKey;
            int modifiers;
            std::uint32_t command;  // default code of the command the key reaches, 0 none
        } cases[] = {
            {0x01000001 /* Tab */, 0, 0x09},
            {0x20 /* Space */, 0, 0x20},
            {'8', Ui::Testing::KeypadModifier, 0x68},
            {'8', 0, 0},
            {'+', Ui::Testing::KeypadModifier, 0x6B},
            {'+', 0, 0},
            {'[', 0, 0xDB},
            {']', 0, 0xDD},
            {',', 0, 0xBC},
            {'.', 0, 0xBE},
            {'.', Ui::Testing::AltModifier, 0x10BE},
            {'\'', 0, 0xDE},              // US layout
            {'\\', 0, 0xDC},              // US layout
            {'^', 0, 0xDE},               // JP layout
            {0x00a5 /* yen */, 0, 0xDC},  // JP layout
        };
        for (const auto& c : cases) {
            ran.clear();
            Ui::Testing::sendKeyEvent(mainWindow, true, c.qtKey, c.modifiers, L"", false);
            Ui::processPendingMessages();
            Ui::Testing::sendKeyEvent(mainWindow, false, c.qtKey, c.modifiers, L"", false);
            Ui::processPendingMessages();
            Ui::Testing::clearKeyState();
            if (c.command == 0)
                EXPECT_TRUE(ran.empty()) << std::hex << c.qtKey;
            else
                EXPECT_EQ(ran, std::vector<std::uint32_t>{c.command}) << std::hex << c.qtKey;
        }
    });
}

// Every default key of the main menus, typed as the desktop delivers it to the main window, reaches the
// command it belongs to, and that command's item shows the key. The two preview zoom items share their
// keys with the media zoom, registered before them: they start without a key and the keys reach the media
// zoom.
TEST_F(MainMenuTest, EveryDefaultKeyTypedInTheMainWindowReachesItsCommand) {
    run([this](Component::EditComponent&) {
        enum QtKey : int {
            Tab = 0x01000001,
            Delete = 0x01000007,
            Home = 0x01000010,
            End = 0x01000011,
            Left = 0x01000012,
            Up = 0x01000013,
            Right = 0x01000014,
            Down = 0x01000015,
            PageUp = 0x01000016,
            PageDown = 0x01000017,
            F2 = 0x01000031,
            F5 = 0x01000034
        };
        constexpr int kCtrl = Ui::Testing::ControlModifier, kShift = Ui::Testing::ShiftModifier,
                      kAlt = Ui::Testing::AltModifier, kPad = Ui::Testing::KeypadModifier;
        const struct {
            const wchar_t* command;
            int qtKey;
            int modifiers;
            const wchar_t* shown;  // the key name beside the item
        } cases[] = {
            {L"ファイル:プロジェクトを新規作成", 'N', kCtrl, L"Ctrl+N"},
            {L"ファイル:プロジェクトを開く", 'O', kCtrl, L"Ctrl+O"},
            {L"ファイル:プロジェクトを保存", 'S', kCtrl, L"Ctrl+S"},
            {L"ファイル:プロジェクトを別名で保存", 'S', kCtrl | kShift, L"Ctrl+Shift+S"},
            {L"編集:次のフレームに移動", Right, 0, L"→"},
            {L"編集:前のフレームに移動", Left, 0, L"←"},
            {L"編集:次のセクションに移動", Down, 0, L"↓"},
            {L"編集:前のセクションに移動", Up, 0, L"↑"},
            {L"編集:先頭のフレームに移動", Home, 0, L"Home"},
            {L"編集:最後のフレームに移動", End, 0, L"End"},
            {L"編集:カスタムフレーム次移動A", PageDown, 0, L"PageDown"},
            {L"編集:カスタムフレーム前移動A", PageUp, 0, L"PageUp"},
            {L"編集:オブジェクトを切り取り", 'X', kCtrl, L"Ctrl+X"},
            {L"編集:オブジェクトをコピー", 'C', kCtrl, L"Ctrl+C"},
            {L"編集:オブジェクトを貼り付け", 'V', kCtrl, L"Ctrl+V"},
            {L"編集:オブジェクトを削除", Delete, 0, L"Delete"},
            {L"編集:オブジェクトを複製", 'D', kCtrl, L"Ctrl+D"},
            {L"編集:オブジェクトを分割", 'S', 0, L"S"},
            {L"編集:オブジェクトを切り取りして詰める", 'X', kCtrl | kShift, L"Ctrl+Shift+X"},
            {L"編集:オブジェクトを切り出し", 'T', kCtrl, L"Ctrl+T"},
            {L"編集:オブジェクト名を変更", F2, 0, L"F2"},
            {L"編集:選択範囲を切り取りして詰める", Delete, kShift, L"Shift+Delete"},
            {L"編集:オブジェクトの中間点を追加", 'P', 0, L"P"},
            {L"編集:オブジェクトの中間点を削除", 'P', kShift, L"Shift+P"},
            {L"編集:オブジェクトのグループ化", 'G', kCtrl, L"Ctrl+G"},
            {L"編集:オブジェクトのグループ解除", 'G', kCtrl | kShift, L"Ctrl+Shift+G"},
            {L"編集:現在のフレームを選択開始フレームにする", '[', 0, L"["},
            {L"編集:現在のフレームを選択終了フレームにする", ']', 0, L"]"},
            {L"編集:現在のフレームのオブジェクトを選択", Tab, 0, L"Tab"},
            {L"編集:次のオブジェクトを選択", '.', 0, L"."},
            {L"編集:前のオブジェクトを選択", ',', 0, L","},
            {L"編集:メディアを上に移動", '8', kPad, L"8 (NumPad)"},
            {L"編集:メディアを下に移動", '2', kPad, L"2 (NumPad)"},
            {L"編集:メディアを左に移動", '4', kPad, L"4 (NumPad)"},
            {L"編集:メディアを右に移動", '6', kPad, L"6 (NumPad)"},
            {L"編集:メディアを拡大", '+', kPad, L"+ (NumPad)"},
            {L"編集:メディアを縮小", '-', kPad, L"- (NumPad)"},
            {L"編集:メディアを左回転", '/', kPad, L"/ (NumPad)"},
            {L"編集:メディアを右回転", '*', kPad, L"* (NumPad)"},
            {L"編集:テキストを編集", 'E', kCtrl, L"Ctrl+E"},
            {L"編集:次のシーンに進む(表示履歴)", '.', kAlt, L"Alt+."},
            {L"編集:前のシーンに戻る(表示履歴)", ',', kAlt, L"Alt+,"},
            {L"編集:元に戻す", 'Z', kCtrl, L"Ctrl+Z"},
            {L"編集:やり直し", 'Z', kCtrl | kShift, L"Ctrl+Shift+Z"},
            {L"編集:キャッシュを破棄", F5, 0, L"F5"},
            {L"編集:アプリケーションを再起動", F5, kCtrl | kAlt, L"Ctrl+Alt+F5"},
            {L"表示:ズームイン(レイヤー)", '\'', 0, L"'"},
            {L"表示:ズームアウト(レイヤー)", '\\', 0, L"\\"},
            {L"表示:レイヤーの縦幅を大きく", '\'', kCtrl, L"Ctrl+'"},
            {L"表示:レイヤーの縦幅を小さく", '\\', kCtrl, L"Ctrl+\\"},
            {L"表示:プレビュー再生・停止", ' ', 0, L"Space"},
            {L"表示:プレビュー再生・一時停止", ' ', kCtrl, L"Ctrl+Space"},
            {L"表示:再生バッファの最大まで取得して再生", ' ', kCtrl | kShift, L"Ctrl+Shift+Space"},
        };
        // The item each command shows its key beside, found by the command id the shortcut runs.
        const std::vector<BarLine> lines = bar();
        std::map<std::wstring, std::wstring> shownKey;
        std::vector<std::wstring> withDefault;
        std::vector<std::wstring> ran;
        for (Window::Shortcut& shortcut : Window::ShortcutTable::instance()->shortcuts) {
            if (shortcut.defaultCode != 0) withDefault.push_back(shortcut.name);
            for (const BarLine& line : lines) {
                if (shortcut.menu && line.id == shortcut.menuCommandId) shownKey[shortcut.name] = line.key;
            }
            // Each shortcut records its name instead of running its item (some items open dialogs).
            shortcut.menu = nullptr;
            shortcut.command = [&ran, name = shortcut.name] { ran.push_back(name); };
        }
        std::vector<std::wstring> listed{L"表示:ズームイン", L"表示:ズームアウト"};
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.command));
            listed.push_back(c.command);
            EXPECT_EQ(shownKey[c.command], c.shown);
            ran.clear();
            Ui::Testing::sendKeyEvent(mainWindow, true, c.qtKey, c.modifiers, L"", false);
            Ui::processPendingMessages();
            Ui::Testing::sendKeyEvent(mainWindow, false, c.qtKey, c.modifiers, L"", false);
            Ui::processPendingMessages();
            Ui::Testing::clearKeyState();
            EXPECT_EQ(ran, std::vector<std::wstring>{c.command});
        }
        EXPECT_EQ(shownKey[L"表示:ズームイン"], L"");
        EXPECT_EQ(shownKey[L"表示:ズームアウト"], L"");
        // No command with a default key is left out above.
        std::sort(listed.begin(), listed.end());
        std::sort(withDefault.begin(), withDefault.end());
        EXPECT_EQ(withDefault, listed);
    });
}

TEST_F(MainMenuTest, AKeyReboundInKeyboardIniReachesTheCommandTheTimelineLooksUp) {
    dir.write("data/keyboard.ini", "[shortcut.0]\nname=編集:オブジェクトを分割\ncode=68\n");
    run([](Component::EditComponent&) {
        EXPECT_EQ(codeOf(L"編集:オブジェクトを分割"), 0x44u);
        // The lane asks for the command of the key held during a section drag.
        EXPECT_EQ(Window::Shortcut::getCommandId(0x44), 0x53u);
        EXPECT_EQ(Window::Shortcut::getCommandId(0x53), 0u);
    });
}

// A key the user gave to a later command leaves the earlier holder without a key, and its item says so:
// the bar never shows a key beside an item that the key no longer runs.
TEST_F(MainMenuTest, AnItemWhoseKeyTheUsersAssignmentTookShowsNoKey) {
    dir.write("data/keyboard.ini", "[shortcut.0]\nname=編集:オブジェクトを分割\ncode=16467\n");  // Ctrl+S
    run([](Component::EditComponent&) {
        EXPECT_EQ(codeOf(L"ファイル:プロジェクトを保存"), 0u);
        EXPECT_EQ(codeOf(L"編集:オブジェクトを分割"), 0x4053u);
        const auto lines = bar();
        ASSERT_NE(find(lines, L"ファイル/プロジェクトを保存"), nullptr);
        EXPECT_EQ(find(lines, L"ファイル/プロジェクトを保存")->key, L"");
        ASSERT_NE(find(lines, L"編集/オブジェクトを分割"), nullptr);
        EXPECT_EQ(find(lines, L"編集/オブジェクトを分割")->key, L"Ctrl+S");
    });
}

// The window items read the windows at every opening: a window hidden by other means loses its check, and
// the explorers' sub-menu shows each explorer under the title its folder gives it now. An explorer's item
// has its shortcut command like every other window's, so a key can show and hide it.
TEST_F(MainMenuTest, TheWindowItemsFollowTheWindowsAtEveryOpening) {
    std::string style = TimelineTest::styleText();
    style.replace(style.find("[Layout]\n"), 9, "[Layout]\nExplorerWindowNum=2\n");
    dir.write("data/style.conf", style);
    dir.write("data/keyboard.ini", "[shortcut.0]\nname=表示:メディアエクスプローラー:2\ncode=120\n");  // F9
    const std::filesystem::path folder = dir.path() / "media";
    std::filesystem::create_directories(folder);
    run([this, &folder](Component::EditComponent& panel) {
        const auto explorerItems = [] {
            std::vector<std::wstring> items;
            for (const BarLine& line : bar())
                if (line.path.starts_with(L"表示/メディアエクスプローラー/")) items.push_back(line.path.substr(16));
            return items;
        };
        const auto checked = [](const std::wstring& path) {
            for (const BarLine& line : bar())
                if (line.path == path) return windows().model().findItem(line.id)->checked;
            ADD_FAILURE() << System::wideToUtf8(path);
            return false;
        };
        auto& explorers = *System::Singleton<Component::ExplorerWindows>::instance();
        ASSERT_EQ(explorers.windows.size(), 2u);
        // The first shows its start folder; the hidden second has not browsed yet.
        const std::wstring first = explorers.windows[0]->getTitle();
        EXPECT_EQ(explorerItems(), (std::vector<std::wstring>{first, L"メディアエクスプローラー:2"}));
        // The explorers are listed only in their sub-menu.
        EXPECT_EQ(find(bar(), L"表示/メディアエクスプローラー:1"), nullptr);
        ASSERT_TRUE(choose(L"表示/メディアエクスプローラー/メディアエクスプローラー:2"));
        ASSERT_FALSE(explorers.windows[1]->isHidden());
        ASSERT_TRUE(explorers.windows[1]->browser.navigate(folder.wstring()));
        EXPECT_EQ(explorerItems(), (std::vector<std::wstring>{first, folder.wstring()}));
        EXPECT_TRUE(checked(L"表示/メディアエクスプローラー/" + folder.wstring()));
        EXPECT_EQ(find(bar(), L"表示/メディアエクスプローラー/" + folder.wstring())->key, L"F9");
        EXPECT_EQ(shortcutNames()[L"表示:メディアエクスプローラー:1"], 1);
        keyDown(Ui::VirtualKey::F1 + 8);
        EXPECT_TRUE(explorers.windows[1]->isHidden());

        ASSERT_FALSE(panel.isHidden());
        EXPECT_TRUE(checked(L"表示/レイヤー編集"));
        panel.setVisible(false);
        EXPECT_FALSE(checked(L"表示/レイヤー編集"));
        ASSERT_TRUE(choose(L"表示/レイヤー編集"));
        EXPECT_FALSE(panel.isHidden());
        EXPECT_TRUE(checked(L"表示/レイヤー編集"));
    });
}

// The file output dialog of the Setting menu: its button picks a wave file into the path, the two lists
// store a colour space name and a range on OK, and Cancel keeps them. The log dialog's "NONE" keeps new
// lines from the log window while the lines already listed stay.
TEST_F(MainMenuTest, TheOutputAndLogDialogsStoreWhatTheirControlsChose) {
    run([](Component::EditComponent&) {
        auto& gpu = *Media::Direct3DService::instance();
        const auto& table = Media::YUVformat::rgbToYuvTable();
        ASSERT_FALSE(table.empty());
        const std::wstring sound = L"/sounds/done.wav";
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(ok);
            std::wstring shownPath, buttonText;
            std::vector<std::wstring> spaces, ranges;
            Ui::Testing::takeFileDialogs();
            Ui::Testing::scriptFileDialogAnswer(Ui::FileDialogResult{Ui::FileDialogStatus::Chosen, sound});
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                const Ui::ControlHandle file = DialogTest::buttonTitled(dialog, L"ファイル");
                ASSERT_NE(file, 0u);
                Ui::Testing::clickControl(file);
                shownPath = Ui::controlText(DialogTest::childrenOf(dialog, Ui::ControlKind::Edit).at(0));
                const auto lists = DialogTest::childrenOf(dialog, Ui::ControlKind::ComboBox);
                ASSERT_EQ(lists.size(), 2u);
                spaces = Ui::comboItems(lists[0]);
                ranges = Ui::comboItems(lists[1]);
                Ui::comboSetSelection(lists[0], 1);
                Ui::comboSetSelection(lists[1], 1);
                if (ok)
                    DialogTest::pressOk(dialog);
                else
                    Ui::Testing::closeDialog(dialog);
            });
            ASSERT_TRUE(choose(L"設定/ファイル出力の設定"));
            const auto pickers = Ui::Testing::takeFileDialogs();
            ASSERT_EQ(pickers.size(), 1u);
            ASSERT_EQ(pickers[0].request.filters.size(), 1u);
            EXPECT_EQ(pickers[0].request.filters[0].description, L"WavFile (*.wav)");
            EXPECT_EQ(pickers[0].request.filters[0].patterns, std::vector<std::wstring>{L"*.wav"});
            EXPECT_EQ(shownPath, sound);
            ASSERT_EQ(spaces.size(), table.size() + 1);
            EXPECT_EQ(spaces[0], L"自動");
            EXPECT_EQ(spaces[1], table[0].name);
            EXPECT_EQ(ranges, (std::vector<std::wstring>{L"Limited", L"Full"}));
            EXPECT_EQ(edit().options().outputCompleteSoundFile.value(), ok ? sound : L"");
            EXPECT_EQ(gpu.outputYUVColorSpace.value(), ok ? std::wstring(table[0].name) : L"");
            EXPECT_EQ(gpu.outputYUVColorRange.value(), ok ? 1 : 0);
        }

        auto& logger = *System::Singleton<System::Log::Logger>::instance();
        System::Log::info("MainMenuTest", "listed before");
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) {
            const auto lists = DialogTest::childrenOf(dialog, Ui::ControlKind::ComboBox);
            ASSERT_EQ(lists.size(), 3u);
            EXPECT_EQ(Ui::comboItems(lists[0]),
                      (std::vector<std::wstring>{L"NONE", L"VERBOSE", L"INFO", L"WARN", L"ERROR"}));
            Ui::comboSetSelection(lists[0], 0);
            DialogTest::pressOk(dialog);
        });
        ASSERT_TRUE(choose(L"設定/ログの設定"));
        EXPECT_EQ(logger.viewLogLevel.value(), 0);
        System::Log::error("MainMenuTest", "not listed");
        std::lock_guard lock(logger.mutex);
        const auto has = [&logger](const char* text) {
            return std::any_of(
                logger.viewLines.begin(), logger.viewLines.end(),
                [text](const System::Log::LogLine& line) { return line.text.find(text) != std::string::npos; });
        };
        EXPECT_TRUE(has("listed before"));
        EXPECT_FALSE(has("not listed"));
    });
}

// The preset colour menu's dialog as the Setting menu opens it: a row unticked there and confirmed leaves
// the menu but keeps its place, a label typed into the label cell groups its entry, and ticking the row
// again brings it back where it was.
TEST_F(MainMenuTest, APresetColourSwitchedOffInItsDialogLeavesTheMenuAndComesBackInPlace) {
    run([](Component::EditComponent&) {
        auto& palettes = Effect::EffectService::instance()->palettes;
        const auto menuTexts = [] {
            Window::PopupMenu popup;
            Menu::appendPresetColorMenu(popup, [](Effect::PresetColorDefine*) {});
            std::vector<std::wstring> texts;
            std::function<void(const Window::MenuModel&, const std::wstring&)> walk =
                [&](const Window::MenuModel& model, const std::wstring& prefix) {
                    for (const Window::MenuEntry& entry : model.entries) {
                        if (entry.type == Window::MenuEntry::Type::kSeparator) continue;
                        texts.push_back(prefix + entry.text);
                        if (entry.subMenu) walk(*entry.subMenu, prefix + entry.text + L"/");
                    }
                };
            walk(popup.model(), L"");
            return texts;
        };
        const auto list = palettes.getPresetColorList();
        ASSERT_GE(list.size(), 3u);
        const std::wstring second = list[1]->getDisplayName(), third = list[2]->getDisplayName();
        const std::vector<std::wstring> before = menuTexts();
        ASSERT_EQ(before.at(1), second);
        for (const bool off : {true, false}) {
            SCOPED_TRACE(off);
            Ui::Testing::scriptDialogAnswer([off](Ui::ControlHandle dialog) {
                const Ui::ControlHandle rows = DialogTest::childrenOf(dialog, Ui::ControlKind::ListView).at(0);
                const Ui::Rect tick = Ui::listRowRect(rows, 1);
                Ui::Testing::clickControl(rows, tick.x + 3, tick.y + tick.height / 2);
                EXPECT_EQ(Ui::listTick(rows, 1), !off);
                if (off) {
                    const Ui::Rect label = Ui::listCellRect(rows, 2, 1);
                    Ui::Testing::clickControl(rows, label.x + label.width / 2, label.y + label.height / 2);
                    Ui::Testing::typeText(L"暖色");
                }
                DialogTest::pressOk(dialog);
            });
            ASSERT_TRUE(choose(L"設定/プリセット色メニューの設定"));
            const std::vector<std::wstring> after = menuTexts();
            EXPECT_EQ(std::count(after.begin(), after.end(), second), off ? 0 : 1);
            EXPECT_EQ(std::count(after.begin(), after.end(), L"暖色/" + third), 1);
            const auto now = palettes.getPresetColorList();
            EXPECT_EQ(now.at(1)->getDisplayName(), second);
            EXPECT_EQ(now.at(1)->hide.value(), off ? 1 : 0);
        }
        EXPECT_EQ(menuTexts().at(1), second);
    });
}

TEST_F(MainMenuTest, ThePreviewZoomItemsFollowThePreviewZoomList) {
    dir.write("data/system.conf", "[Config]\nPreviewZoom=0, 50,x,-5,200\n");
    run([](Component::EditComponent&) {
        std::vector<std::wstring> zoom;
        for (const BarLine& line : bar())
            if (line.path.starts_with(L"表示/プレビュー編集の拡大表示/")) zoom.push_back(line.path.substr(16));
        EXPECT_EQ(zoom, (std::vector<std::wstring>{L"WindowSize", L"50%", L"200%", L"ズームイン", L"ズームアウト"}));
        // The program's edit preview takes the chosen zoom; the steps start keyless beside the media zoom.
        EXPECT_TRUE(find(bar(), L"表示/プレビュー編集の拡大表示/50%")->enabled);
        choose(L"表示/プレビュー編集の拡大表示/50%");
        auto* preview = System::Singleton<Component::PreviewEditComponent>::instance();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->displayZoom.value(), 50);
        EXPECT_EQ(codeOf(L"表示:ズームイン"), 0u);
        EXPECT_EQ(codeOf(L"表示:ズームアウト"), 0u);
    });
}

TEST_F(MainMenuTest, PluginRegistrationsFillTheirSubMenusGroupedAtTheFirstInnerBackslash) {
    std::vector<std::pair<std::string, std::uint32_t>> calls;
    auto list = [&calls](std::string kind, std::vector<std::wstring> names) {
        return Menu::PluginMenuList{[names] { return names; },
                                    [&calls, kind](std::uint32_t i) { calls.emplace_back(kind, i); }};
    };
    run([&](Component::EditComponent&) {
        // In place of the plug-in host's registrations (the program hands over its own, none here).
        Menu::setPluginMenus({list("import", {L"読み込みA"}), list("export", {}),
                              list("edit", {L"G\\one", L"tail\\", L"G\\two", L"\\lead"}), list("config", {L"設定A"})});
        windows().rebuild();
        std::vector<std::wstring> plugins;
        const auto lines = bar();
        for (const BarLine& line : lines)
            if (line.path.starts_with(L"編集/プラグイン/")) plugins.push_back(line.path.substr(9));
        EXPECT_EQ(plugins, (std::vector<std::wstring>{L"G", L"G/one", L"G/two", L"tail\\", L"\\lead"}));
        EXPECT_NE(find(lines, L"ファイル/インポート/読み込みA"), nullptr);
        EXPECT_EQ(find(lines, L"ファイル/エクスポート"), nullptr);
        EXPECT_TRUE(find(lines, L"設定/プラグイン設定")->enabled);
        auto names = shortcutNames();
        EXPECT_EQ(names[L"編集:G\\two"], 1);
        EXPECT_EQ(names[L"ファイル:読み込みA"], 1);
        choose(L"編集/プラグイン/G/two");
        choose(L"ファイル/インポート/読み込みA");
        choose(L"設定/プラグイン設定/設定A");
    });
    Menu::setPluginMenus({});
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, std::uint32_t>>{{"edit", 2}, {"import", 0}, {"config", 0}}));
}

// A loaded language renames the program's own labels around the plug-ins' entries, never the names the
// plug-ins gave: not an edit entry, not its group, not an import entry, even where the Menu table has them.
TEST_F(MainMenuTest, PluginMenuNamesStayAsThePluginsGaveThemUnderALanguage) {
    const auto names = [](std::vector<std::wstring> list) {
        return Menu::PluginMenuList{[list] { return list; }, [](std::uint32_t) {}};
    };
    run([&](Component::EditComponent&) {
        Menu::setPluginMenus({names({L"読み込みA"}), names({}), names({L"G\\保存", L"設定"}), names({})});
        dir.write("data/Language/en.mbl2",
                  "[Menu]\nファイル=File\n編集=Edit\nインポート=Import\nプラグイン=Plugins\n読み込みA=ImportA\n"
                  "G=Gee\n保存=Save\n設定=Settings\n");
        Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
        translate.language = L"en";
        translate.applyLanguage();
        ASSERT_TRUE(Translate::translationActive);
        std::vector<std::wstring> shown;
        for (const BarLine& line : bar())
            if (line.path.starts_with(L"Edit/Plugins/") || line.path.starts_with(L"File/Import/"))
                shown.push_back(line.path);
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"File/Import/読み込みA", L"Edit/Plugins/G", L"Edit/Plugins/G/保存",
                                                    L"Edit/Plugins/設定"}));
        const auto commands = shortcutNames();
        for (const wchar_t* name : {L"File:読み込みA", L"Edit:G\\保存", L"Edit:設定"})
            EXPECT_EQ(commands.count(name), 1u) << System::wideToUtf8(name);
        translate.language = L"";
        translate.applyLanguage();
    });
    Menu::setPluginMenus({});
}

TEST_F(MainMenuTest, TheBackupDialogIsTitledByItsItemAndStoresItsFieldsOnOk) {
    run([](Component::EditComponent&) {
        Edit::ProjectCommands& projects = *System::Singleton<Edit::ProjectCommands>::instance();
        for (int i = 0; i < 10; ++i) projects.projectHistory.add(L"/p/" + std::to_wstring(i) + L".mbp2");
        std::vector<std::wstring> combos;
        Ui::Testing::takeDialogs();
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            std::vector<Ui::ControlHandle> edits;
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
                if (Ui::kindOf(control) == Ui::ControlKind::Edit) edits.push_back(control);
                if (Ui::kindOf(control) == Ui::ControlKind::ComboBox) {
                    combos.push_back(Ui::comboItems(control).at(static_cast<std::size_t>(Ui::comboSelection(control))));
                    Ui::comboSetSelection(control, 0);  // both off
                }
            }
            ASSERT_EQ(edits.size(), 3u);  // interval, backup files, history
            Ui::setControlText(edits[2], L"3");
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                    Ui::Testing::clickControl(control);
        });
        choose(L"設定/バックアップ履歴の設定");
        EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"バックアップ履歴の設定"});
        EXPECT_EQ(combos, (std::vector<std::wstring>{L"無効", L"有効"}));  // the defaults: no resume, backups on
        EXPECT_EQ(edit().options().autoBackup.value(), 0);
        EXPECT_EQ(edit().options().historyFileMax.value(), 3);
        EXPECT_EQ(projects.projectHistory.getList().size(), 3u);
        EXPECT_EQ(projects.backupHistory.timer.id(), 0u);
        // The File menu lists only the three most recent at its next opening.
        std::vector<std::wstring> recent;
        for (const BarLine& line : bar())
            if (line.path.starts_with(L"ファイル/最近使ったプロジェクト/")) recent.push_back(line.path.substr(17));
        EXPECT_EQ(recent, (std::vector<std::wstring>{L"&1 /p/9.mbp2", L"&2 /p/8.mbp2", L"&3 /p/7.mbp2"}));
    });
}

// Lowering "バックアップファイルの最大数" deletes the oldest automatic backups from the disk at OK, without
// waiting for the next backup or a restart; Cancel deletes nothing.
TEST_F(MainMenuTest, TheBackupDialogsLowerMaximumDeletesTheOldestBackupsAtOnce) {
    const char* const files[] = {"AutoBackup_2024-05-01_10-00-00-000.mbp2", "AutoBackup_2024-05-04_10-00-00-000.mbp2",
                                 "AutoBackup_2024-05-02_10-00-00-000.mbp2", "AutoBackup_2024-05-03_10-00-00-000.mbp2"};
    for (const char* name : files) dir.write(std::string("data/Backup/") + name, "[project]\r\n");
    std::vector<std::vector<std::string>> kept;
    run([&](Component::EditComponent&) {
        for (const bool ok : {false, true}) {
            Ui::Testing::scriptDialogAnswer([ok](Ui::ControlHandle dialog) {
                const std::vector<Ui::ControlHandle> edits = DialogTest::childrenOf(dialog, Ui::ControlKind::Edit);
                ASSERT_EQ(edits.size(), 3u);
                Ui::setControlText(edits[1], L"2");
                if (ok)
                    DialogTest::pressOk(dialog);
                else
                    Ui::Testing::closeDialog(dialog);
            });
            ASSERT_TRUE(choose(L"設定/バックアップ履歴の設定"));
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "data" / "Backup"))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            kept.push_back(names);
        }
        EXPECT_EQ(edit().options().autoBackupFileMax.value(), 2);
    });
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].size(), 4u);
    EXPECT_EQ(kept[1], (std::vector<std::string>{"AutoBackup_2024-05-03_10-00-00-000.mbp2",
                                                 "AutoBackup_2024-05-04_10-00-00-000.mbp2"}));
}

// A reader that only counts the openings of its settings dialog.
class SettingsReader : public Plugin::InputPlugin {
public:
    SettingsReader(const wchar_t* readerName, bool hasDialog) {
        name = readerName;
        flags = kVideo | (hasDialog ? kSetting : 0u);
    }
    std::shared_ptr<Plugin::InputFile> open(const std::wstring&, std::uint32_t) override { return {}; }
    void showSetting(void* parent) override { parents.push_back(parent); }
    std::vector<void*> parents;
};

// Two readers registered with the input service: 読みA without a settings dialog, 読みB with one.
std::pair<std::shared_ptr<SettingsReader>, std::shared_ptr<SettingsReader>> registerTwoReaders() {
    auto without = std::make_shared<SettingsReader>(L"読みA", false);
    auto with = std::make_shared<SettingsReader>(L"読みB", true);
    Plugin::InputService::instance()->registerPlugin(without);
    Plugin::InputService::instance()->registerPlugin(with);
    return {without, with};
}

TEST_F(MainMenuTest, TheSettingMenuListsItsDialogsInOrderAndOnlyTheReadersWithADialog) {
    run([](Component::EditComponent&) {
        const auto [without, with] = registerTwoReaders();
        windows().rebuild();
        std::vector<std::wstring> items;
        for (const BarLine& line : bar())
            if (line.path.starts_with(L"設定/")) items.push_back(line.path.substr(3));
        EXPECT_EQ(items,
                  (std::vector<std::wstring>{
                      L"ショートカットキーの設定", L"オブジェクト追加メニューの設定", L"トラックバー移動メニューの設定",
                      L"時間制御メニューの設定", L"プリセット色メニューの設定", L"フォントメニューの設定",
                      L"入力プラグインの設定", L"バックアップ履歴の設定", L"キャッシュサイズの設定",
                      L"ファイル出力の設定", L"共通操作の設定", L"画面の設定", L"ログの設定", L"言語の設定",
                      L"プラグイン設定", L"プラグイン設定/読みB"}));
        EXPECT_TRUE(find(bar(), L"設定/プラグイン設定")->enabled);
        auto names = shortcutNames();
        EXPECT_EQ(names[L"設定:画面の設定"], 1);
        EXPECT_EQ(codeOf(L"設定:画面の設定"), 0u);
        EXPECT_EQ(names.count(L"設定:読みB"), 0u);
        ASSERT_TRUE(choose(L"設定/プラグイン設定/読みB"));
        // The native id of the main window, which a plug-in's own dialog can take as its parent.
        EXPECT_EQ(with->parents, std::vector<void*>{reinterpret_cast<void*>(Platform::Ui::ForeignWindow::nativeId(
                                     Window::WindowService::mainWindowHandle()))});
    });
}

// Under a loaded language the entries of "プラグイン設定" keep the names their plug-ins and readers gave, even
// where the Menu table has them; the program's own labels around them are translated.
TEST_F(MainMenuTest, ThePluginSettingEntriesKeepTheirGivenNamesUnderALanguage) {
    std::vector<std::uint32_t> calls;
    run([&](Component::EditComponent&) {
        const auto [without, with] = registerTwoReaders();
        Menu::setPluginMenus({{},
                              {},
                              {},
                              Menu::PluginMenuList{[] { return std::vector<std::wstring>{L"保存"}; },
                                                   [&calls](std::uint32_t i) { calls.push_back(i); }}});
        dir.write("data/Language/en.mbl2",
                  "[Menu]\n設定=Settings\nプラグイン設定=Plugin settings\n保存=Save\n読みB=Reader B\n");
        Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
        translate.language = L"en";
        translate.applyLanguage();
        ASSERT_TRUE(Translate::translationActive);
        std::vector<std::wstring> shown;
        for (const BarLine& line : bar())
            if (line.path.starts_with(L"Settings/Plugin settings")) shown.push_back(line.path);
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"Settings/Plugin settings", L"Settings/Plugin settings/保存",
                                                    L"Settings/Plugin settings/読みB"}));
        ASSERT_TRUE(choose(L"Settings/Plugin settings/保存"));
        ASSERT_TRUE(choose(L"Settings/Plugin settings/読みB"));
        EXPECT_EQ(with->parents.size(), 1u);
        translate.language = L"";
        translate.applyLanguage();
    });
    Menu::setPluginMenus({});
    EXPECT_EQ(calls, std::vector<std::uint32_t>{0});
}

// In the input reader dialog the right click on a row offers "プラグインの設定" only for a reader with a
// settings dialog, which opens at once over the list; Cancel keeps every reader's priority and extensions.
TEST_F(MainMenuTest, TheReaderDialogsSettingsEntryFollowsTheRowAndCancelKeepsTheReaders) {
    run([](Component::EditComponent&) {
        auto& input = *Plugin::InputService::instance();
        const std::pair<std::shared_ptr<SettingsReader>, std::shared_ptr<SettingsReader>> readers =
            registerTwoReaders();
        const std::shared_ptr<SettingsReader>& without = readers.first;
        const std::shared_ptr<SettingsReader>& with = readers.second;
        using Reader = std::tuple<std::wstring, std::int32_t, std::wstring>;
        std::vector<Reader> before;
        for (const auto& reader : input.readers())
            before.emplace_back(reader->name, reader->priority.value(), reader->extText.value());
        const auto rowOf = [&](const Plugin::InputPlugin* reader) {
            for (std::size_t i = 0; i < input.readers().size(); ++i)
                if (input.readers()[i].get() == reader) return static_cast<int>(i);
            return -1;
        };
        std::vector<bool> enabled;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : popup.model().entries)
                if (entry.text == L"プラグインの設定") {
                    enabled.push_back(entry.enabled);
                    return entry.id;
                }
            return 0;
        });
        std::uintptr_t listId = 0;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const Ui::ControlHandle list = DialogTest::childrenOf(dialog, Ui::ControlKind::ListView).at(0);
            listId = Platform::Ui::ForeignWindow::nativeIdOfControl(list);
            for (const Plugin::InputPlugin* reader :
                 {static_cast<Plugin::InputPlugin*>(without.get()), static_cast<Plugin::InputPlugin*>(with.get())}) {
                const Ui::Rect cell = Ui::listCellRect(list, rowOf(reader), 0);
                Ui::Testing::clickControl(list, cell.x + cell.width / 2, cell.y + cell.height / 2, true);
            }
            // A reordering that Cancel throws away.
            const Ui::Rect last = Ui::listCellRect(list, Ui::listRowCount(list) - 1, 0);
            Window::PopupMenu::setTracker([](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
                for (const Window::MenuEntry& entry : popup.model().entries)
                    if (entry.text == L"先頭に移動") return entry.id;
                return 0;
            });
            Ui::Testing::clickControl(list, last.x + last.width / 2, last.y + last.height / 2, true);
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"キャンセル")
                    Ui::Testing::clickControl(control);
        });
        ASSERT_TRUE(choose(L"設定/入力プラグインの設定"));
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
        EXPECT_TRUE(without->parents.empty());
        EXPECT_EQ(with->parents, std::vector<void*>{reinterpret_cast<void*>(listId)});
        std::vector<Reader> after;
        for (const auto& reader : input.readers())
            after.emplace_back(reader->name, reader->priority.value(), reader->extText.value());
        EXPECT_EQ(after, before);
    });
}

// Each dialog of the Setting menu is titled by its item; closing it changes nothing.
TEST_F(MainMenuTest, EverySettingDialogIsTitledByItsItem) {
    run([](Component::EditComponent&) {
        int dialogs = 0;
        for (const BarLine& line : bar()) {
            if (!line.path.starts_with(L"設定/") || line.path.starts_with(L"設定/プラグイン設定")) continue;
            ++dialogs;
            const std::wstring label = line.path.substr(3);
            SCOPED_TRACE(System::wideToUtf8(label));
            EXPECT_TRUE(line.enabled);
            Ui::Testing::takeDialogs();
            Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) { Ui::Testing::closeDialog(dialog); });
            ASSERT_TRUE(choose(line.path));
            EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{label});
        }
        EXPECT_EQ(dialogs, 14);
    });
}

TEST_F(MainMenuTest, TheDisplayDialogStoresTheModeOnOkOnlyAndScalesNothingBeforeARestart) {
    run([](Component::EditComponent&) {
        auto& d3d = *System::Singleton<Media::Direct3DService>::instance();
        const float scale = System::Singleton<Setting::SettingService>::instance()->system.dpiScale;
        ASSERT_EQ(d3d.highDpiMode.value(), 1);
        // OK sets the cursor frame again, so that the views that follow it draw again; Cancel does not.
        struct FrameListener : Event::EventInstance {};
        FrameListener listener;
        std::vector<int> frames;
        Event::EventService& events = *System::Singleton<Event::EventService>::instance();
        events.addListener(events.changeFrameHandlers, &listener, [&frames](int frame) { frames.push_back(frame); });
        const int cursor = edit().getCurrentScene()->getCursorFrame();
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(ok);
            std::vector<std::wstring> labels, choices;
            Ui::Testing::takeDialogs();
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
                    if (Ui::kindOf(control) == Ui::ControlKind::Label) labels.push_back(Ui::controlText(control));
                    if (Ui::kindOf(control) == Ui::ControlKind::ComboBox) {
                        choices = Ui::comboItems(control);
                        EXPECT_EQ(Ui::comboSelection(control), 1);
                        Ui::comboSetSelection(control, 0);
                    }
                }
                if (!ok) {
                    Ui::Testing::closeDialog(dialog);
                    return;
                }
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                    if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                        Ui::Testing::clickControl(control);
            });
            ASSERT_TRUE(choose(L"設定/画面の設定"));
            EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"画面の設定"});
            EXPECT_EQ(choices, (std::vector<std::wstring>{L"固定サイズ表示", L"拡大サイズ表示"}));
            EXPECT_NE(std::find(labels.begin(), labels.end(), L"高DPI表示"), labels.end());
            EXPECT_NE(std::find(labels.begin(), labels.end(), L"アプリケーションの再起動後に反映されます"),
                      labels.end());
            EXPECT_EQ(d3d.highDpiMode.value(), ok ? 0 : 1);
            EXPECT_EQ(frames, ok ? std::vector<int>{cursor} : std::vector<int>{});
            EXPECT_EQ(System::Singleton<Setting::SettingService>::instance()->system.dpiScale, scale);
        }
    });
    System::IniFile ini;
    ini.loadFile(System::utf8ToWide((dir.path() / "data" / "mobrix2.ini").string()), false, false);
    EXPECT_EQ(ini.getSection("Direct3D").findValue("HighDpiMode").text, "0");
}

TEST(DisplayRules, PreviewZoomStepsFromTheStoredOrTheFitZoom) {
    const struct {
        std::int32_t zoom, fit;
        bool in;
        std::int32_t expected;
    } cases[] = {{3800, 0, true, 4000}, {11, 0, false, 10}, {0, 57, true, 63},
                 {100, 57, true, 110},  {0, 57, false, 51}, {10, 0, false, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(Menu::DisplayRules::zoomStep(c.zoom, c.fit, c.in), c.expected) << c.zoom << " " << c.fit;
}

TEST_F(MainMenuTest, SpacePlaysTheScenePreviewOnlyWhileItsPriorityIsOnAndTheScenePreviewShows) {
    run([this](Component::EditComponent&) {
        auto& scene = *System::Singleton<Component::ScenePreviewComponent>::instance();
        auto& preview = *System::Singleton<Component::PreviewEditComponent>::instance();
        if (preview.isHidden()) windows().toggleClient(&preview);
        Render::MoviePlayer& player = System::Singleton<Render::RenderService>::instance()->player();
        const struct {
            int priority;
            bool sceneShown;
            Render::RenderTaskType plays;
        } cases[] = {
            {1, true, Render::kTaskPlayerScene},
            {0, true, Render::kTaskPlayerEdit},
            {1, false, Render::kTaskPlayerEdit},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.priority * 10 + c.sceneShown);
            if (scene.isHidden() == c.sceneShown) windows().toggleClient(&scene);
            preview.shortcutScenePlaybackPriority = c.priority;
            keyDown(Ui::VirtualKey::Space);
            EXPECT_TRUE(player.isPlaying());
            EXPECT_EQ(player.mode(), c.plays);
            keyDown(Ui::VirtualKey::Space);
            EXPECT_FALSE(player.isPlaying());
        }
    });
}

// Ctrl+Space pauses where the playback reached; Space stops and takes the cursor back to where it started.
TEST_F(MainMenuTest, CtrlSpacePausesWherePlaybackReachedAndSpaceReturnsToTheStart) {
    run([this](Component::EditComponent&) {
        auto& preview = *System::Singleton<Component::PreviewEditComponent>::instance();
        if (preview.isHidden()) windows().toggleClient(&preview);
        Edit::Scene& played = scene();
        played.width = 16;
        played.height = 16;
        played.length = 3000;
        Render::MoviePlayer& player = System::Singleton<Render::RenderService>::instance()->player();
        // Plays until the position passes the frame, at most 20 s on a busy machine.
        const auto playPast = [&](std::int32_t frame) {
            for (int i = 0; i < 2000 && played.playPosition.load() <= frame; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                Ui::processPendingMessages();
            }
            return played.playPosition.load() > frame;
        };
        edit().setCurrentFrame(5);
        keyDown(Ui::VirtualKey::Space, true);
        ASSERT_TRUE(player.isPlaying());
        ASSERT_TRUE(playPast(5));
        keyDown(Ui::VirtualKey::Space, true);
        ASSERT_FALSE(player.isPlaying());
        const std::int32_t paused = played.getCursorFrame();
        EXPECT_GT(paused, 5);
        keyDown(Ui::VirtualKey::Space);
        ASSERT_TRUE(player.isPlaying());
        ASSERT_TRUE(playPast(paused));
        keyDown(Ui::VirtualKey::Space);
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(played.getCursorFrame(), paused);
    });
}

// The timeline zoom keys step the level list and hold at its ends; a zoom between two levels steps to
// the neighbouring level on either side. With Ctrl they step the layer height.
TEST_F(MainMenuTest, TheLayerZoomKeysStepTheLevelsAndHoldAtTheEnds) {
    run([this](Component::EditComponent& panel) {
        const struct {
            std::int32_t from;
            std::uint32_t key;
            std::int32_t to;
        } cases[] = {
            {20, 0xDC, 20},   {20, 0xDE, 30},   {100000, 0xDE, 100000}, {100000, 0xDC, 75000},
            {120, 0xDE, 150}, {120, 0xDC, 100}, {10000, 0xDC, 7500},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.from * 1000 + c.key);
            panel.setFrameZoom(Edit::FrameZoom(c.from), 0, true);
            ASSERT_EQ(scene().frameZoom.zoom, c.from);
            keyDown(c.key);
            EXPECT_EQ(scene().frameZoom.zoom, c.to);
        }
        // Ctrl with the same keys steps the layer height along its list.
        const auto& heights = panel.getLayerHeightMenu();
        ASSERT_GE(heights.size(), 2u);
        panel.setLayerHeight(heights[0].height);
        keyDown(0xDE, true);
        EXPECT_EQ(panel.getLayerHeight(), heights[1].height);
        keyDown(0xDC, true);
        EXPECT_EQ(panel.getLayerHeight(), heights[0].height);
    });
}

TEST_F(MainMenuTest, TheViewOptionsShowTheirSettingsAndFlipThem) {
    run([this](Component::EditComponent& panel) {
        const struct {
            const wchar_t* path;
            bool checked;
        } cases[] = {{L"表示/グリッド(BPM)の表示", false},       {L"表示/グリッド(XY軸)の表示", false},
                     {L"表示/グリッド(カメラ制御)の表示", true}, {L"表示/音声波形の表示", true},
                     {L"表示/編集視点(カメラ制御)表示", false},  {L"表示/クリッピングオブジェクトの視覚化", true},
                     {L"表示/音量レベルメーターの表示", true}};
        auto checked = [](const std::wstring& path) {
            const Window::MenuEntry* entry = nullptr;
            for (const BarLine& line : bar())
                if (line.path == path) entry = windows().model().findItem(line.id);
            return entry && entry->checked;
        };
        for (const auto& c : cases) {
            EXPECT_EQ(checked(c.path), c.checked) << System::wideToUtf8(c.path);
            choose(c.path);
            EXPECT_EQ(checked(c.path), !c.checked) << System::wideToUtf8(c.path);
        }
        EXPECT_EQ(panel.tempoGrid.value(), 1);
        Render::RenderService& render = *System::Singleton<Render::RenderService>::instance();
        EXPECT_EQ(render.player().visibleLevelMeterScene.value(), 0);
        // Without preview windows the playback keys do nothing.
        keyDown(0x20);
        EXPECT_FALSE(render.player().isPlaying());
    });
}

// The item at the path (the bar menu's index, then the labels down to the item) as the real bar of the
// main window shows it when that menu opens; none when it is not shown.
std::optional<Ui::MenuItem> shownBarItem(int menu, const std::vector<std::wstring>& labels) {
    const std::optional<Ui::MenuItems> shown =
        Ui::Testing::openMenuBarMenu(Window::WindowService::mainWindowHandle(), menu);
    if (!shown) return std::nullopt;
    const Ui::MenuItems* items = &*shown;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto found = std::find_if(items->begin(), items->end(), [&](const Ui::MenuItem& item) {
            return item.kind != Ui::MenuItem::Kind::Separator &&
                   item.text.substr(0, item.text.find(L'\t')) == labels[i];
        });
        if (found == items->end()) return std::nullopt;
        if (i + 1 == labels.size()) return *found;
        items = &found->children;
    }
    return std::nullopt;
}

// Chooses that item in the real bar as a click does and lets its command run; false when it is not shown
// or is greyed.
bool clickBarItem(int menu, const std::vector<std::wstring>& labels) {
    const std::optional<Ui::MenuItem> item = shownBarItem(menu, labels);
    if (!item) return false;
    const bool chosen = Ui::Testing::chooseMenuBarItem(Window::WindowService::mainWindowHandle(), item->id);
    Ui::processPendingMessages();
    return chosen;
}

// Every view option and both zoom steps chosen in the bar: each option's check mark follows its setting,
// the three switches of their own log their new value, both previews lay out without their meters after
// the one item, the chosen zoom shows the radio mark, and what they chose reaches mobrix2.ini at exit,
// each key in its owner's section.
TEST_F(MainMenuTest, TheDisplayMenusChoicesLogAndReachTheirSectionsAtExit) {
    std::vector<std::string> lines;
    run([&](Component::EditComponent&) {
        auto& preview = *System::Singleton<Component::PreviewEditComponent>::instance();
        auto& scenePreview = *System::Singleton<Component::ScenePreviewComponent>::instance();
        for (Window::WindowClient* window :
             {static_cast<Window::WindowClient*>(&preview), static_cast<Window::WindowClient*>(&scenePreview)})
            if (window->isHidden()) windows().toggleClient(window);
        ASSERT_TRUE(preview.levelMeter.visible && scenePreview.levelMeter.visible);
        ::Test::LogCapture log;
        const struct {
            const wchar_t* label;
            bool checked;  // as the defaults leave it
        } options[] = {{L"グリッド(BPM)の表示", false},       {L"グリッド(XY軸)の表示", false},
                       {L"グリッド(カメラ制御)の表示", true}, {L"音声波形の表示", true},
                       {L"編集視点(カメラ制御)表示", false},  {L"クリッピングオブジェクトの視覚化", true},
                       {L"音量レベルメーターの表示", true}};
        for (const auto& option : options) {
            SCOPED_TRACE(System::wideToUtf8(option.label));
            const std::optional<Ui::MenuItem> before = shownBarItem(2, {option.label});
            ASSERT_TRUE(before);
            EXPECT_EQ(before->checked, option.checked);
            EXPECT_TRUE(clickBarItem(2, {option.label}));
            EXPECT_EQ(shownBarItem(2, {option.label})->checked, !option.checked);
        }
        // Both windows laid themselves out again without their meters.
        EXPECT_FALSE(preview.levelMeter.visible);
        EXPECT_FALSE(scenePreview.levelMeter.visible);
        for (const ::Test::LogEntry& entry : log.ofType("INFO"))
            if (entry.place.rfind("Edit::EditCommand::set", 0) == 0) lines.push_back(entry.place + " " + entry.message);
        const struct {
            const wchar_t* item;
            std::int32_t zoom;
        } steps[] = {{L"200%", 200}, {L"ズームイン", 220}, {L"ズームアウト", 198}};
        for (const auto& step : steps) {
            EXPECT_TRUE(clickBarItem(2, {L"プレビュー編集の拡大表示", step.item})) << System::wideToUtf8(step.item);
            EXPECT_EQ(preview.displayZoom.value(), step.zoom) << System::wideToUtf8(step.item);
            if (step.zoom == 200) {
                const std::optional<Ui::MenuItem> chosen = shownBarItem(2, {L"プレビュー編集の拡大表示", L"200%"});
                ASSERT_TRUE(chosen);
                EXPECT_TRUE(chosen->checked && chosen->radioCheck);
                EXPECT_FALSE(shownBarItem(2, {L"プレビュー編集の拡大表示", L"WindowSize"})->checked);
            }
        }
    });
    for (const char* expected : {"Edit::EditCommand::setTempoGrid set tempo grid enable=1",
                                 "Edit::EditCommand::setWaveform set waveform enable=0",
                                 "Edit::EditCommand::setVisibleLevelMeter set visible level meter enable=0"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    System::IniFile ini;
    ini.loadFile(System::utf8ToWide((dir.path() / "data" / "mobrix2.ini").string()), false, false);
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } keys[] = {
        {"Edit", "TempoGrid", "1"},
        {"Edit", "DisplayWaveform", "0"},
        {"Render.video", "GridXY", "1"},
        {"Render.video", "CameraGrid", "0"},
        {"Render.video", "CameraFreeView", "1"},
        {"Render.video", "VisibleClippingObject", "0"},
        {"Player", "VisibleLevelMeter", "0"},
        {"Player", "VisibleLevelMeterScene", "0"},
        {"Window.preview", "DisplayZoom", "198"},
    };
    for (const auto& k : keys)
        EXPECT_EQ(ini.getSection(k.section).findValue(k.key).text, k.value) << k.section << " " << k.key;
}

// Stopping with Space goes back to where playback started, with Ctrl+Space it stays on the frame playback
// reached; the scene items play the scene preview whatever the priority says, and nothing while its window
// is hidden.
TEST_F(MainMenuTest, ThePlaybackItemsStopBackAtTheStartOrWherePlaybackReached) {
    run([this](Component::EditComponent&) {
        addObject(0, 0, 299);
        auto& scenePreview = *System::Singleton<Component::ScenePreviewComponent>::instance();
        auto& preview = *System::Singleton<Component::PreviewEditComponent>::instance();
        if (preview.isHidden()) windows().toggleClient(&preview);
        if (!scenePreview.isHidden()) windows().toggleClient(&scenePreview);
        Render::MoviePlayer& player = System::Singleton<Render::RenderService>::instance()->player();
        const struct {
            bool ctrl;
            std::int32_t stoppedAt;
        } stops[] = {{false, 10}, {true, 40}};
        for (const auto& stop : stops) {
            SCOPED_TRACE(stop.ctrl);
            edit().setCurrentFrame(10);
            keyDown(Ui::VirtualKey::Space, stop.ctrl);
            ASSERT_TRUE(player.isPlaying());
            EXPECT_EQ(player.mode(), Render::kTaskPlayerEdit);
            EXPECT_EQ(scene().playing.load(), 1);
            scene().playPosition.store(40);  // as far as playback got
            keyDown(Ui::VirtualKey::Space, stop.ctrl);
            EXPECT_FALSE(player.isPlaying());
            EXPECT_EQ(scene().getCursorFrame(), stop.stoppedAt);
        }

        preview.shortcutScenePlaybackPriority = 0;
        const std::vector<std::wstring> sceneItem = {L"プレビュー再生", L"シーン再生・停止"};
        EXPECT_TRUE(clickBarItem(2, sceneItem));
        EXPECT_FALSE(player.isPlaying()) << "the scene preview is hidden";
        windows().toggleClient(&scenePreview);
        EXPECT_TRUE(clickBarItem(2, sceneItem));
        ASSERT_TRUE(player.isPlaying());
        EXPECT_EQ(player.mode(), Render::kTaskPlayerScene);
        EXPECT_TRUE(clickBarItem(2, sceneItem));
        EXPECT_FALSE(player.isPlaying());
    });
}

// The backup dialog's fields typed as a user types: a value past either end of its own range, an empty
// field or letters keep the dialog open under the range's balloon; the ends themselves are taken, and
// they are what mobrix2.ini holds after exit.
TEST_F(MainMenuTest, TheBackupDialogsFieldsRefuseWhatIsOutsideTheirRanges) {
    struct Attempt {
        std::size_t field;  // interval, backup files, history
        const wchar_t* typed;
        bool open;
        std::wstring tip;
    };
    const std::wstring interval = L"値が不正です (1 - 1000)", count = L"値が不正です (1 - 100)";
    const Attempt attempts[] = {
        {0, L"1001", true, interval}, {0, L"0", true, interval}, {0, L"", true, interval},
        {0, L"abc", true, interval},  {1, L"101", true, count},  {1, L"0", true, count},
        {2, L"101", true, count},     {2, L"", true, count},     {2, L"4294967297", true, count},
    };
    std::vector<std::pair<bool, std::wstring>> seen;
    bool closed = false;
    std::int32_t minutes = 0, backups = 0, history = 0;
    run([&](Component::EditComponent&) {
        const auto typeInto = [](Ui::ControlHandle field, const wchar_t* text) {
            Ui::setControlFocus(field);
            Ui::Testing::pressKey('A', false, true);
            Ui::Testing::pressKey(Ui::VirtualKey::Delete);
            Ui::Testing::typeText(text);
        };
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const std::vector<Ui::ControlHandle> edits = DialogTest::childrenOf(dialog, Ui::ControlKind::Edit);
            ASSERT_EQ(edits.size(), 3u);
            const wchar_t* const valid[] = {L"5", L"20", L"10"};
            for (const Attempt& attempt : attempts) {
                Window::ToolTips::hide();
                typeInto(edits[attempt.field], attempt.typed);
                DialogTest::pressOk(dialog);
                seen.emplace_back(Ui::isControlVisible(dialog),
                                  Window::ToolTips::isVisible() ? Window::ToolTips::text() : std::wstring());
                typeInto(edits[attempt.field], valid[attempt.field]);
            }
            typeInto(edits[0], L"1000");
            typeInto(edits[1], L"1");
            typeInto(edits[2], L"100");
            DialogTest::pressOk(dialog);
            closed = !Ui::isControlVisible(dialog);
        });
        ASSERT_TRUE(clickBarItem(3, {L"バックアップ履歴の設定"}));
        const Edit::EditOptions& options = edit().options();
        minutes = options.autoBackupInterval.value();
        backups = options.autoBackupFileMax.value();
        history = options.historyFileMax.value();
    });
    ASSERT_EQ(seen.size(), std::size(attempts));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(System::wideToUtf8(attempts[i].typed));
        EXPECT_EQ(seen[i].first, attempts[i].open);
        EXPECT_EQ(seen[i].second, attempts[i].tip);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(std::tuple(minutes, backups, history), std::tuple(1000, 1, 100));
    System::IniFile ini;
    ini.loadFile(System::utf8ToWide((dir.path() / "data" / "mobrix2.ini").string()), false, false);
    const auto section = ini.getSection("Edit");
    EXPECT_EQ(section.findValue("AutoBackupInterval").text, "1000");
    EXPECT_EQ(section.findValue("AutoBackupFileMax").text, "1");
    EXPECT_EQ(section.findValue("HistoryFileMax").text, "100");
}

// Escape and the close box throw every change away: the settings, both histories and the timer stay, and
// the minutes counted towards the next backup go on.
TEST_F(MainMenuTest, TheBackupDialogChangesNothingWhenItIsNotConfirmed) {
    run([](Component::EditComponent&) {
        Edit::ProjectCommands& projects = *System::Singleton<Edit::ProjectCommands>::instance();
        for (int i = 0; i < 10; ++i) projects.projectHistory.add(L"/p/" + std::to_wstring(i) + L".mbp2");
        const Edit::EditOptions& options = edit().options();
        const auto state = [&] {
            return std::tuple(options.editResume.value(), options.autoBackup.value(),
                              options.autoBackupInterval.value(), options.autoBackupFileMax.value(),
                              options.historyFileMax.value(), projects.projectHistory.getList().size(),
                              projects.backupHistory.timer.id() != 0u, projects.backupHistory.elapsedMinutes);
        };
        projects.backupHistory.elapsedMinutes = 3;
        const auto before = state();
        ASSERT_TRUE(std::get<6>(before));
        for (const bool escape : {true, false}) {
            SCOPED_TRACE(escape);
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                for (Ui::ControlHandle box : DialogTest::childrenOf(dialog, Ui::ControlKind::ComboBox))
                    Ui::comboSetSelection(box, 1 - Ui::comboSelection(box));
                for (Ui::ControlHandle field : DialogTest::childrenOf(dialog, Ui::ControlKind::Edit)) {
                    Ui::setControlFocus(field);
                    Ui::Testing::pressKey('A', false, true);
                    Ui::Testing::pressKey(Ui::VirtualKey::Delete);
                    Ui::Testing::typeText(L"2");
                }
                if (escape)
                    Ui::Testing::pressKey(Ui::VirtualKey::Escape);
                else
                    Ui::Testing::closeDialog(dialog);
            });
            ASSERT_TRUE(clickBarItem(3, {L"バックアップ履歴の設定"}));
            EXPECT_EQ(state(), before);
        }
    });
}

}  // namespace

// The object and range items reached through the bar: each cut leaves the gap or closes it as its label
// says, and grouping needs two selected objects. Each step is undone before the next.
TEST_F(MainMenuTest, TheCutAndGroupItemsLeaveOrCloseTheGapAsLabelled) {
    run([](Component::EditComponent&) {
        for (const auto& [start, end] : {std::pair{0, 9}, std::pair{20, 29}, std::pair{40, 49}})
            addObject(0, start, end);
        using Frames = std::vector<std::pair<std::int32_t, std::int32_t>>;
        const auto framesOn = [] {
            Frames frames;
            for (const auto& o : scene().getLayerLane(0).objects) frames.emplace_back(o->start, o->end);
            return frames;
        };
        const Frames before = framesOn();
        const struct {
            const wchar_t* item;
            bool range;  // the frames 20..29 are selected instead of the middle object
            Frames after;
        } cases[] = {
            {L"オブジェクトを切り取り", false, {{0, 9}, {40, 49}}},
            {L"オブジェクトを切り取りして詰める", false, {{0, 9}, {30, 39}}},
            {L"オブジェクトを削除", false, {{0, 9}, {40, 49}}},
            {L"選択範囲を切り取り", true, {{0, 9}, {40, 49}}},
            {L"選択範囲を切り取りして詰める", true, {{0, 9}, {30, 39}}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.item));
            if (c.range) {
                System::Singleton<Component::EditComponent>::instance()->setSelectFrameRange(20, 29);
            } else {
                edit().setFocusObject(scene().getLayerLane(0).objects[1]);
            }
            ASSERT_TRUE(find(bar(), std::wstring(L"編集/") + c.item)->enabled);
            ASSERT_TRUE(choose(std::wstring(L"編集/") + c.item));
            EXPECT_EQ(framesOn(), c.after);
            ASSERT_TRUE(choose(L"編集/元に戻す"));
            ASSERT_EQ(framesOn(), before);
            System::Singleton<Component::EditComponent>::instance()->setSelectFrameRange(-1, -1);
        }
        // One selected object greys grouping; two group, and the ungroup item then frees them again.
        edit().setFocusObject(nullptr);
        edit().selectObject(scene().getLayerLane(0).objects[1], true);
        EXPECT_FALSE(find(bar(), L"編集/オブジェクトのグループ化")->enabled);
        edit().selectObject(scene().getLayerLane(0).objects[2], true);
        ASSERT_TRUE(find(bar(), L"編集/オブジェクトのグループ化")->enabled);
        ASSERT_TRUE(choose(L"編集/オブジェクトのグループ化"));
        const auto grouped = [] {
            const auto& objects = scene().getLayerLane(0).objects;
            return std::vector<bool>{objects[0]->group != nullptr, objects[1]->group != nullptr,
                                     objects[2]->group != nullptr};
        };
        EXPECT_EQ(grouped(), (std::vector<bool>{false, true, true}));
        ASSERT_TRUE(find(bar(), L"編集/オブジェクトのグループ解除")->enabled);
        ASSERT_TRUE(choose(L"編集/オブジェクトのグループ解除"));
        EXPECT_EQ(grouped(), (std::vector<bool>{false, false, false}));
    });
}

// The preview's zoom steps through the bar: from the stored zoom, or from the fit zoom while the preview
// fits the frame to the window, held inside 10 ... 4000.
TEST_F(MainMenuTest, ThePreviewZoomStepsStartFromTheStoredOrTheFitZoomAndHoldInRange) {
    run([](Component::EditComponent&) {
        auto* preview = System::Singleton<Component::PreviewEditComponent>::instance();
        ASSERT_NE(preview, nullptr);
        Component::PreviewControl* pane = Menu::DisplayRules::editPreviewPane();
        ASSERT_NE(pane, nullptr);
        const struct {
            std::int32_t from;
            const wchar_t* item;
            std::int32_t to;
        } cases[] = {{3800, L"ズームイン", 4000},
                     {11, L"ズームアウト", 10},
                     {100, L"ズームイン", 110},
                     {100, L"ズームアウト", 90}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.from);
            preview->displayZoom = c.from;
            ASSERT_TRUE(choose(std::wstring(L"表示/プレビュー編集の拡大表示/") + c.item));
            EXPECT_EQ(preview->displayZoom.value(), c.to);
        }
        preview->displayZoom = 0;
        const std::int32_t fit = pane->getFitZoom();
        ASSERT_TRUE(choose(L"表示/プレビュー編集の拡大表示/ズームイン"));
        EXPECT_EQ(preview->displayZoom.value(), static_cast<std::int32_t>(std::lround(fit * 1.1)));
        EXPECT_NE(preview->displayZoom.value(), 0);
    });
}

// Without a PreviewZoom key in either system.conf the preview zoom sub-menu holds only the separator and
// the two steps; without explorer windows their sub-menu is still there, empty.
TEST_F(MainMenuTest, WithoutAZoomListOrExplorersTheirSubMenusStayWithWhatIsLeft) {
    std::string style = TimelineTest::styleText();
    style.replace(style.find("[Layout]\n"), 9, "[Layout]\nExplorerWindowNum=0\n");
    dir.write("data/style.conf", style);
    std::string shipped = ::Test::TempDir::read(dir.path() / "system.conf");
    const std::size_t key = shipped.find("PreviewZoom=");
    ASSERT_NE(key, std::string::npos);
    shipped.erase(key, shipped.find('\n', key) + 1 - key);
    dir.write("system.conf", shipped);
    run([](Component::EditComponent&) {
        const std::optional<Ui::MenuItem> zoom = shownBarItem(2, {L"プレビュー編集の拡大表示"});
        ASSERT_TRUE(zoom);
        std::vector<std::wstring> entries;
        for (const Ui::MenuItem& item : zoom->children)
            entries.push_back(item.kind == Ui::MenuItem::Kind::Separator ? L"-" : item.text);
        EXPECT_EQ(entries, (std::vector<std::wstring>{L"-", L"ズームイン", L"ズームアウト"}));
        const std::optional<Ui::MenuItem> explorers = shownBarItem(2, {L"メディアエクスプローラー"});
        ASSERT_TRUE(explorers);
        EXPECT_EQ(explorers->kind, Ui::MenuItem::Kind::SubMenu);
        EXPECT_TRUE(explorers->children.empty());
    });
}

// The third playback key fills the play buffer before it plays, which the footer shows while it lasts;
// Space starts at once and shows nothing of the kind.
TEST_F(MainMenuTest, OnlyTheBufferFillingPlaybackKeyWaitsForTheBufferBeforePlaying) {
    run([this](Component::EditComponent&) {
        auto& preview = *System::Singleton<Component::PreviewEditComponent>::instance();
        if (preview.isHidden()) windows().toggleClient(&preview);
        Edit::Scene& played = scene();
        played.width = 16;
        played.height = 16;
        played.length = 3000;
        addObject(0, 0, 2999);
        Render::MoviePlayer& player = System::Singleton<Render::RenderService>::instance()->player();
        for (const bool fill : {false, true}) {
            SCOPED_TRACE(fill);
            edit().setCurrentFrame(5);
            keyDown(Ui::VirtualKey::Space, fill, fill);
            ASSERT_TRUE(player.isPlaying());
            bool buffering = false;
            // Long enough for the buffering to show on a busy machine; a start without it never shows it.
            for (int i = 0; i < 200 && !buffering; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                Ui::processPendingMessages();
                buffering = windows().footer()->statusText().starts_with(L"バッファリング中");
            }
            EXPECT_EQ(buffering, fill);
            keyDown(Ui::VirtualKey::Space, fill, fill);
            EXPECT_FALSE(player.isPlaying());
            EXPECT_EQ(played.getCursorFrame(), 5) << "both stop back at the start";
        }
    });
}

// The focus cycle at the cursor frame: it searches on from the layer after the focus object only while that
// object covers the frame, else from layer 0; on each layer only the first object reaching the frame counts,
// and only when it has started by then; every change of focus tells the focus listeners.
TEST_F(MainMenuTest, TabSearchesFromTheFocusLayerOnlyWhileTheFocusCoversTheCursor) {
    run([this](Component::EditComponent&) {
        const auto ended = addObject(4, 0, 10);
        const auto onTwo = addObject(2, 15, 30);
        addObject(3, 0, 5);
        addObject(3, 25, 40);  // the first object of layer 3 reaching frame 20 starts after it
        const auto onFive = addObject(5, 20, 20);
        edit().setCurrentFrame(20);
        std::vector<std::shared_ptr<Edit::Object>> told;
        Event::EventInstance owner;
        events().addListener(events().changeFocusObjectHandlers, &owner,
                             [&told](std::shared_ptr<Edit::Object>& focus) { told.push_back(focus); });
        using Objects = std::vector<std::shared_ptr<Edit::Object>>;
        const struct {
            std::shared_ptr<Edit::Object> from;
            std::shared_ptr<Edit::Object> to;
        } cases[] = {
            {onFive, onTwo},  // the last layer wraps round to layer 0
            {onTwo, onFive},  // layer 3 offers no candidate
            {ended, onTwo},   // the focus object does not cover the frame: from layer 0, not from layer 5
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.from->layer);
            edit().setFocusObject(c.from);
            told.clear();
            keyDown(0x09);
            EXPECT_EQ(scene().getFocusObject(), c.to);
            EXPECT_EQ(told, Objects{c.to});
        }
        // The only candidate is the focus object already: no change, no listener called.
        edit().setCurrentFrame(35);
        edit().setFocusObject(nullptr);
        keyDown(0x09);
        ASSERT_EQ(scene().getFocusObject(), scene().getLayerLane(3).objects[1]);
        told.clear();
        keyDown(0x09);
        EXPECT_EQ(scene().getFocusObject(), scene().getLayerLane(3).objects[1]);
        EXPECT_TRUE(told.empty());
    });
}

struct UpdateListener : Event::EventInstance {};

// Ctrl+Z and Ctrl+Shift+Z are edits of their own: each replays the step, counts one edit and raises
// object-updated once when its section closes; the history keeps its one step, moved to the other side.
TEST_F(MainMenuTest, TheHistoryKeysCountAnEditAndRaiseObjectUpdatedOnce) {
    run([this](Component::EditComponent&) {
        Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        std::vector<std::string> notes;
        Undo::UndoStep step;
        for (const char* name : {"a", "b"}) step.push_back(std::make_unique<Noting>(notes, name));
        undo.history->steps.push_front(std::move(step));
        Event::EventService& events = *System::Singleton<Event::EventService>::instance();
        int updated = 0;
        UpdateListener listener;
        events.addListener(events.updateObjectHandlers, &listener, [&](std::shared_ptr<Edit::Object>&) { ++updated; });
        const std::uint64_t counted = Edit::EditService::editCounter;

        keyDown(0x5A, true);
        EXPECT_EQ(notes, (std::vector<std::string>{"undo b", "undo a"}));
        EXPECT_EQ(Edit::EditService::editCounter, counted + 1);
        EXPECT_EQ(updated, 1);
        EXPECT_EQ(undo.history->steps.size(), 1u);
        EXPECT_EQ(undo.history->undone, 1u);

        keyDown(0x5A, true, true);
        EXPECT_EQ(notes, (std::vector<std::string>{"undo b", "undo a", "redo a", "redo b"}));
        EXPECT_EQ(Edit::EditService::editCounter, counted + 2);
        EXPECT_EQ(updated, 2);
        EXPECT_EQ(undo.history->steps.size(), 1u);
        EXPECT_EQ(undo.history->undone, 0u);
    });
}

// The object keys act on the targets: a cut keeps the gap unless it closes it, a paste lands on the
// cursor layer at the cursor frame, the range cut closes the range on every layer, and duplicate and
// delete add and remove one object.
TEST_F(MainMenuTest, TheObjectKeysEditTheTargetsAndPasteAtTheCursor) {
    run([this](Component::EditComponent&) {
        using Span = std::pair<std::int32_t, std::int32_t>;
        const auto spans = [](std::int32_t layer) {
            std::vector<Span> out;
            for (const auto& object : scene().getLayerLane(layer).objects) out.emplace_back(object->start, object->end);
            return out;
        };
        auto a = addObject(0, 10, 19);
        addObject(0, 30, 39);
        auto c = addObject(1, 0, 9);
        addObject(1, 10, 19);
        addObject(5, 0, 299);
        edit().selectObject(a, true);
        keyDown(0x58, true);  // Ctrl+X: the gap stays
        EXPECT_EQ(spans(0), (std::vector<Span>{{30, 39}}));
        EXPECT_FALSE(edit().objectClipboard.empty());
        scene().cursorLayer = 2;
        edit().setCurrentFrame(50);
        keyDown(0x56, true);  // Ctrl+V
        EXPECT_EQ(spans(2), (std::vector<Span>{{50, 59}}));
        edit().clearSelection(true);
        edit().selectObject(c, true);
        keyDown(0x58, true, true);  // Ctrl+Shift+X: the object after it closes the gap
        EXPECT_EQ(spans(1), (std::vector<Span>{{0, 9}}));
        edit().clearSelection(true);
        edit().selectObject(scene().getLayerLane(1).objects.front(), true);
        std::size_t count = 0;
        for (std::int32_t layer = 0; layer < 8; ++layer) count += scene().getLayerLane(layer).objects.size();
        keyDown(0x44, true);  // Ctrl+D
        std::size_t copies = 0, after = 0;
        for (std::int32_t layer = 0; layer < 8; ++layer)
            for (const auto& object : scene().getLayerLane(layer).objects) {
                ++after;
                if (object->start == 0 && object->end == 9) ++copies;
            }
        EXPECT_EQ(after, count + 1);
        EXPECT_EQ(copies, 2u);
        edit().clearSelection(true);
        for (const auto& object : scene().getLayerLane(2).objects)
            if (object->start == 50) edit().selectObject(object, true);
        ASSERT_EQ(scene().selection.objects.size(), 1u);
        keyDown(0x2E);  // Delete
        EXPECT_EQ(spans(2), (std::vector<Span>{{0, 9}}));
        scene().selectFrameStart = 30;
        scene().selectFrameEnd = 34;
        keyDown(0x2E, false, true);  // Shift+Delete: frames 30 to 34 leave every layer
        EXPECT_EQ(spans(0), (std::vector<Span>{{30, 34}}));
        ASSERT_FALSE(spans(5).empty());
        EXPECT_EQ(spans(5).back().second, 294);
    });
}

// With neither a selection nor a focus object the keys of the target commands change nothing, ask
// nothing and copy nothing, even with a frame range selected.
TEST_F(MainMenuTest, TargetKeysWithoutATargetChangeNothing) {
    run([this](Component::EditComponent&) {
        auto object = addObject(0, 10, 99);
        addObject(1, 0, 99);
        edit().clearSelection(true);
        edit().setFocusObject(nullptr);
        edit().setCurrentFrame(50);
        scene().selectFrameStart = 20;
        scene().selectFrameEnd = 30;
        const Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        const bool couldUndo = undo.canUndo();
        Ui::Testing::takeDialogs();
        const struct {
            std::uint32_t key;
            bool ctrl, shift;
            const char* what;
        } cases[] = {
            {0x58, true, false, "cut"},       {0x43, true, false, "copy"},    {0x2E, false, false, "delete"},
            {0x44, true, false, "duplicate"}, {0x53, false, false, "split"},  {0x58, true, true, "cut closing"},
            {0x54, true, false, "trim"},      {0x71, false, false, "rename"}, {0x50, false, false, "add point"},
            {0x47, true, true, "ungroup"},    {0xBE, false, false, "next"},   {0xBC, false, false, "previous"},
        };
        for (const auto& c : cases) {
            keyDown(c.key, c.ctrl, c.shift);
            EXPECT_EQ(undo.canUndo(), couldUndo) << c.what;
            EXPECT_EQ(std::make_pair(object->start, object->end), std::make_pair(10, 99)) << c.what;
            EXPECT_EQ(scene().getLayerLane(0).objects.size(), 1u) << c.what;
            EXPECT_TRUE(object->sections.empty()) << c.what;
            EXPECT_TRUE(Ui::Testing::takeDialogs().empty()) << c.what;
            EXPECT_TRUE(edit().objectClipboard.empty()) << c.what;
            EXPECT_EQ(scene().getFocusObject(), nullptr) << c.what;
        }
    });
}

// The multiple selection items of the bar select through the timeline's lane, and clearing the frame
// range tells the listeners (-1, -1).
TEST_F(MainMenuTest, TheSelectionItemsOfTheBarSelectAndClearTheRange) {
    run([&](Component::EditComponent& panel) {
        addObject(0, 0, 20);
        addObject(1, 21, 40);
        addObject(2, 30, 50);
        edit().setCurrentFrame(21);
        const struct {
            const wchar_t* label;
            std::vector<std::int32_t> layers;
        } cases[] = {
            {L"全てのオブジェクトを選択", {0, 1, 2}},
            {L"現在のフレーム以降に開始するオブジェクトを選択", {1, 2}},
            {L"現在のフレーム以前に終了するオブジェクトを選択", {0}},
            {L"現在のフレーム上にあるオブジェクトを選択", {1}},
        };
        for (const auto& c : cases) {
            edit().clearSelection(true);
            const std::wstring path = std::wstring(L"編集/オブジェクト複数選択/") + c.label;
            EXPECT_TRUE(find(bar(), path)->enabled);
            ASSERT_TRUE(choose(path));
            std::vector<std::int32_t> layers;
            for (const auto& object : scene().selection.objects) layers.push_back(object->layer);
            std::sort(layers.begin(), layers.end());
            EXPECT_EQ(layers, c.layers) << System::wideToUtf8(c.label);
        }
        std::vector<std::pair<int, int>> told;
        events().addListener(events().changeSelectFrameHandlers, &panel,
                             [&](int start, int end) { told.emplace_back(start, end); });
        scene().selectFrameStart = 3;
        scene().selectFrameEnd = 9;
        ASSERT_TRUE(choose(L"編集/フレーム範囲選択/フレーム範囲選択を解除"));
        EXPECT_EQ(std::make_pair(scene().selectFrameStart, scene().selectFrameEnd), std::make_pair(-1, -1));
        EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{-1, -1}}));
        EXPECT_FALSE(find(bar(), L"編集/フレーム範囲選択/フレーム範囲選択を解除")->enabled);
    });
}
