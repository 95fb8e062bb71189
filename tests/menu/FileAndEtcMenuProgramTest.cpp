// The File and Etc menus in the running program, chosen in the main window's bar as a click does. File:
// its entries and separators in order, each writer's entry starting that writer, a new project through the
// scene dialog and the defaults it leaves for the next one, closing, opening a project through the file
// dialog, a backup from its history, and saving before closing when the save dialog is cancelled. Etc: its
// entries, a loaded language (labels translated, folders and version text not), every entry enabled, each
// list opening through the bar with its columns and no shortcut command, the plug-in list's groups in order,
// and the package list's uninstall off the rows.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "component/TimelineFixture.h"
#include "edit/Scene.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/file/ProjectFile.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Menu.h"
#include "plugin/InputService.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "system/ApplicationFlags.h"
#include "system/SettingService.h"
#include "system/TranslateService.h"
#include "window/Shortcut.h"
#include "window/dialog/DialogItemListView.h"

namespace {

using TimelineTest::Fixture;
namespace Ui = Platform::Ui;

// The File menu as the toolkit shows it: "text" per entry ("-" a separator), a sub-menu's entries after
// it as "sub/text".
void flatten(const Ui::MenuItems& items, const std::wstring& prefix, std::vector<std::wstring>& out) {
    for (const Ui::MenuItem& item : items) {
        if (item.kind == Ui::MenuItem::Kind::Separator) {
            out.push_back(prefix + L"-");
            continue;
        }
        const std::wstring text = item.text.substr(0, item.text.find(L'\t'));
        out.push_back(prefix + text);
        if (item.kind == Ui::MenuItem::Kind::SubMenu) flatten(item.children, prefix + text + L"/", out);
    }
}

std::uint32_t idOf(const Ui::MenuItems& items, const std::wstring& path, const std::wstring& prefix = L"") {
    for (const Ui::MenuItem& item : items) {
        const std::wstring text = prefix + item.text.substr(0, item.text.find(L'\t'));
        if (item.kind == Ui::MenuItem::Kind::Command && text == path) return item.id;
        if (item.kind == Ui::MenuItem::Kind::SubMenu)
            if (const std::uint32_t id = idOf(item.children, path, text + L"/")) return id;
    }
    return 0;
}

std::vector<Ui::ControlHandle> edits(Ui::ControlHandle dialog) {
    std::vector<Ui::ControlHandle> found;
    for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
        if (Ui::kindOf(control) == Ui::ControlKind::Edit) found.push_back(control);
    return found;
}

void pressButton(Ui::ControlHandle dialog, const std::wstring& text) {
    for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
        if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == text)
            Ui::Testing::clickControl(control);
}

constexpr int kFile = 0;
constexpr int kEtc = 4;

class BarMenuTest : public Fixture {
protected:
    std::vector<std::wstring> menuLines(int index = kFile) const {
        const std::optional<Ui::MenuItems> items = Ui::Testing::openMenuBarMenu(mainWindow, index);
        std::vector<std::wstring> lines;
        if (items) flatten(*items, L"", lines);
        return lines;
    }
    // Opens the File menu and clicks the entry; its command arrives as a message.
    void choose(const std::wstring& path, int index = kFile) const {
        const std::optional<Ui::MenuItems> items = Ui::Testing::openMenuBarMenu(mainWindow, index);
        ASSERT_TRUE(items);
        const std::uint32_t id = idOf(*items, path);
        ASSERT_NE(id, 0u) << System::wideToUtf8(path);
        EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
        Ui::processPendingMessages();
    }
    static Edit::ProjectCommands& projects() { return *System::Singleton<Edit::ProjectCommands>::instance(); }
    static Setting::SettingService& settings() { return *System::Singleton<Setting::SettingService>::instance(); }
    static Undo::UndoService& undo() { return *System::Singleton<Undo::UndoService>::instance(); }
    static std::wstring wide(const std::filesystem::path& path) { return System::utf8ToWide(path.string()); }
};

TEST_F(BarMenuTest, TheEntriesComeInTheirOrderWithTheirSeparators) {
    run([this](Component::EditComponent&) {
        std::vector<std::wstring> lines;
        for (const std::wstring& line : menuLines())
            if (!line.starts_with(L"ファイル出力/")) lines.push_back(line);
        EXPECT_EQ(lines,
                  (std::vector<std::wstring>{L"プロジェクトを新規作成", L"プロジェクトを開く", L"プロジェクトを閉じる",
                                             L"最近使ったプロジェクト", L"バックアップしたプロジェクト", L"-",
                                             L"プロジェクトを保存", L"プロジェクトを別名で保存", L"-", L"ファイル出力",
                                             L"-", L"プロジェクトを保存して終了", L"終了"}));
        // The shortcut commands and their default keys; the writers' entries are named under the bar's label,
        // the histories have none.
        std::map<std::wstring, std::uint32_t> keys;
        for (const Window::Shortcut& shortcut : Window::ShortcutTable::instance()->shortcuts)
            if (shortcut.name.starts_with(L"ファイル:")) keys[shortcut.name.substr(5)] = shortcut.code;
        const auto& writers = System::Singleton<Plugin::OutputService>::instance()->writers();
        ASSERT_FALSE(writers.empty());
        for (const auto& writer : writers) {
            EXPECT_EQ(keys.count(writer->name), 1u) << System::wideToUtf8(writer->name);
            EXPECT_EQ(keys[writer->name], 0u);
            keys.erase(writer->name);
        }
        EXPECT_EQ(keys, (std::map<std::wstring, std::uint32_t>{{L"プロジェクトを新規作成", 0x404E},
                                                               {L"プロジェクトを開く", 0x404F},
                                                               {L"プロジェクトを閉じる", 0},
                                                               {L"プロジェクトを保存", 0x4053},
                                                               {L"プロジェクトを別名で保存", 0x6053},
                                                               {L"プロジェクトを保存して終了", 0},
                                                               {L"終了", 0}}));
    });
}

// Each entry of "ファイル出力" starts the export of its own writer: the save dialog it opens is the one that
// writer asks for, and a cancelled dialog starts nothing.
TEST_F(BarMenuTest, EachFileOutputEntryStartsItsOwnWriter) {
    run([this](Component::EditComponent&) {
        Plugin::OutputService& output = *System::Singleton<Plugin::OutputService>::instance();
        const auto& writers = output.writers();
        ASSERT_GE(writers.size(), 2u);
        const auto filtersOf = [](const Ui::Testing::FileDialogRecord& record) {
            std::vector<std::wstring> texts;
            for (const Ui::FileFilter& filter : record.request.filters) {
                texts.push_back(filter.description);
                for (const std::wstring& pattern : filter.patterns) texts.push_back(pattern);
            }
            return texts;
        };
        std::vector<std::vector<std::wstring>> byWriter;
        for (std::size_t i = 0; i < writers.size(); ++i) {
            Ui::Testing::takeFileDialogs();
            Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
            output.outputFile(static_cast<std::int32_t>(i));
            const auto dialogs = Ui::Testing::takeFileDialogs();
            ASSERT_EQ(dialogs.size(), 1u) << i;
            byWriter.push_back(filtersOf(dialogs[0]));
        }
        // The writers ask for dialogs that tell them apart, or the check below would prove nothing.
        ASSERT_NE(byWriter.front(), byWriter.back());
        for (std::size_t i = writers.size(); i-- > 0;) {
            SCOPED_TRACE(i);
            Ui::Testing::takeFileDialogs();
            Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
            choose(L"ファイル出力/" + writers[i]->name);
            const auto dialogs = Ui::Testing::takeFileDialogs();
            ASSERT_EQ(dialogs.size(), 1u);
            EXPECT_EQ(filtersOf(dialogs[0]), byWriter[i]);
            EXPECT_FALSE(output.isOutputting());
        }
    });
}

// The scene dialog opens with the stored defaults; what it creates becomes the next project's defaults, a
// cancelled one changes neither the project nor the defaults.
TEST_F(BarMenuTest, ANewProjectStartsFromTheStoredDefaultsAndLeavesItsOwnForTheNext) {
    run([this](Component::EditComponent&) {
        settings().projectWidth = 640;
        settings().projectHeight = 360;
        settings().projectAudioRate = 48000;
        std::vector<std::wstring> shown;
        Ui::Testing::scriptDialogAnswer([&shown](Ui::ControlHandle dialog) {
            const auto fields = edits(dialog);
            ASSERT_GE(fields.size(), 4u);
            for (std::size_t i = 0; i < 4; ++i) shown.push_back(Ui::controlText(fields[i]));
            Ui::setControlText(fields[0], L"800");
            Ui::setControlText(fields[1], L"600");
            Ui::setControlText(fields[2], L"29.97");
            pressButton(dialog, L"OK");
        });
        choose(L"プロジェクトを新規作成");
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"640", L"360", L"30", L"48000"}));
        EXPECT_EQ(scene().width, 800);
        EXPECT_EQ(scene().height, 600);
        EXPECT_EQ(settings().projectWidth.value(), 800);
        EXPECT_EQ(settings().projectHeight.value(), 600);
        EXPECT_EQ(settings().projectAudioRate.value(), 48000);
        // The rate as the scene holds it, numerator and denominator.
        EXPECT_NE(scene().videoScale, 1);
        EXPECT_EQ(settings().projectVideoRate.value(), scene().videoRate);
        EXPECT_EQ(settings().projectVideoScale.value(), scene().videoScale);

        addObject(0, 0, 9);
        undo().setModified(true);
        Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::No);  // the save question: do not save
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) {
            Ui::setControlText(edits(dialog).at(0), L"1280");
            Ui::Testing::closeDialog(dialog);
        });
        choose(L"プロジェクトを新規作成");
        EXPECT_EQ(scene().width, 800);
        EXPECT_EQ(scene().length, 9) << "the project stays";
        EXPECT_EQ(settings().projectWidth.value(), 800);

        // Closing asks first: Cancel keeps the project, No replaces it by an empty one.
        Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::Cancel);
        choose(L"プロジェクトを閉じる");
        EXPECT_EQ(scene().length, 9);
        Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::No);
        choose(L"プロジェクトを閉じる");
        EXPECT_EQ(scene().length, 0);
    });
}

// Values no scene can have, edited by hand into the settings file, come to the dialog as their defaults, and
// its OK makes the project.
TEST_F(BarMenuTest, ANewProjectShowsImpossibleStoredDefaultsAsTheBuiltInOnes) {
    run([this](Component::EditComponent&) {
        settings().projectWidth = 0;
        settings().projectHeight = 720;
        settings().projectVideoRate = 0;
        settings().projectVideoScale = 0;
        settings().projectAudioRate = 48000;
        std::vector<std::wstring> shown;
        Ui::Testing::scriptDialogAnswer([&shown](Ui::ControlHandle dialog) {
            const auto fields = edits(dialog);
            ASSERT_GE(fields.size(), 4u);
            for (std::size_t i = 0; i < 4; ++i) shown.push_back(Ui::controlText(fields[i]));
            pressButton(dialog, L"OK");
        });
        choose(L"プロジェクトを新規作成");
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"1920", L"720", L"30", L"48000"}));
        EXPECT_EQ(scene().width, 1920);
        EXPECT_EQ(scene().videoRate, 30);
        EXPECT_EQ(scene().videoScale, 1);
        EXPECT_EQ(settings().projectVideoRate.value(), 30);
        EXPECT_EQ(settings().projectVideoScale.value(), 1);
    });
}

TEST_F(BarMenuTest, OpenLoadsTheChosenFileAndABackupKeepsOnlyTheFolderOfItsStoredPath) {
    run([this](Component::EditComponent&) {
        const std::filesystem::path work = dir.path() / "work";
        std::filesystem::create_directories(work);
        edit().project.path = wide(work / "real.mbp2");
        ASSERT_TRUE(projects().saveProject(wide(work / "real.mbp2"), false));
        ASSERT_TRUE(projects().saveProject(wide(dir.file("copy.mbp2")), true));
        projects().projectHistory.clear();
        edit().project.path = wide(dir.file("before.mbp2"));

        // A cancelled save question opens no file dialog.
        undo().setModified(true);
        Ui::Testing::takeFileDialogs();
        Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::Cancel);
        choose(L"プロジェクトを開く");
        EXPECT_TRUE(Ui::Testing::takeFileDialogs().empty());
        undo().setModified(false);

        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, wide(work / "real.mbp2")});
        choose(L"プロジェクトを開く");
        const auto dialogs = Ui::Testing::takeFileDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].request.kind, Ui::FileDialogKind::Open);
        EXPECT_EQ(dialogs[0].request.fileName, L"before.mbp2") << "the current project's path";
        ASSERT_EQ(dialogs[0].request.filters.size(), 2u);
        EXPECT_EQ(dialogs[0].request.filters[0].description, L"ProjectFile (*.mbp2)");
        EXPECT_EQ(dialogs[0].request.filters[0].patterns, std::vector<std::wstring>{L"*.mbp2"});
        EXPECT_EQ(dialogs[0].request.filters[1].description, L"AllFile (*.*)");
        EXPECT_EQ(edit().project.path, wide(work / "real.mbp2"));
        const auto lines = menuLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), L"最近使ったプロジェクト/&1 " + wide(work / "real.mbp2")),
                  lines.end());

        // The backup was written while the project was named real.mbp2 in work.
        projects().backupHistory.clear();
        projects().backupHistory.add(wide(dir.file("copy.mbp2")));
        choose(L"バックアップしたプロジェクト/&1 " + wide(dir.file("copy.mbp2")));
        EXPECT_EQ(edit().project.path, wide(work) + L"/") << "the next save asks for a name";
        EXPECT_EQ(projects().projectHistory.getList().size(), 1u) << "a backup is not a recent project";
    });
}

// A backup written while the File menu is open (its timer runs in the menu's loop) shows in the backup
// sub-menu as that opens, and its entry loads it: a sub-menu refreshes as it opens, as the bar's menus do.
TEST_F(BarMenuTest, ABackupWrittenWhileTheFileMenuIsOpenShowsWhenItsSubMenuOpens) {
    run([this](Component::EditComponent&) {
        const std::filesystem::path work = dir.path() / "work";
        std::filesystem::create_directories(work);
        edit().project.path = wide(work / "real.mbp2");
        ASSERT_TRUE(projects().saveProject(wide(dir.file("copy.mbp2")), true));
        projects().backupHistory.clear();
        undo().setModified(false);
        const std::optional<Ui::MenuItems> file = Ui::Testing::openMenuBarMenu(mainWindow, kFile);
        ASSERT_TRUE(file);
        projects().backupHistory.add(wide(dir.file("copy.mbp2")));
        const std::optional<Ui::MenuItems> backups =
            Ui::Testing::openMenuBarSubMenu(mainWindow, kFile, {L"バックアップしたプロジェクト"});
        ASSERT_TRUE(backups);
        ASSERT_EQ(backups->size(), 1u);
        EXPECT_EQ((*backups)[0].text, L"&1 " + wide(dir.file("copy.mbp2")));
        EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, (*backups)[0].id));
        Ui::processPendingMessages();
        EXPECT_EQ(edit().project.path, wide(work) + L"/");
    });
}

// File names may hold what a menu text gives a meaning to: "&" (a mnemonic), a tab (the key column) and a
// line break. Each recent entry shows its whole name on its line, with no key beside it, and loads that file.
TEST_F(BarMenuTest, RecentEntriesShowTheirWholeFileNameAndLoadThatFile) {
    run([this](Component::EditComponent&) {
        const std::wstring names[] = {L"R&D.mbp2", L"a\tb.mbp2", L"one\ntwo.mbp2"};
        std::vector<std::wstring> paths;
        for (const std::wstring& name : names) {
            paths.push_back(wide(dir.path()) + L"/" + name);
            edit().project.path = paths.back();
            ASSERT_TRUE(projects().saveProject(paths.back(), false));
        }
        projects().projectHistory.clear();
        for (const std::wstring& path : paths) projects().projectHistory.add(path);
        undo().setModified(false);
        const std::optional<Ui::MenuItems> items = Ui::Testing::openMenuBarMenu(mainWindow, kFile);
        ASSERT_TRUE(items);
        const Ui::MenuItem* recent = nullptr;
        for (const Ui::MenuItem& item : *items)
            if (item.text == L"最近使ったプロジェクト") recent = &item;
        ASSERT_NE(recent, nullptr);
        ASSERT_EQ(recent->children.size(), paths.size());
        // Most recent first; the shown text is the number, a blank and the name, "&" doubled.
        const std::wstring shown[] = {L"&1 " + wide(dir.path()) + L"/one two.mbp2",
                                      L"&2 " + wide(dir.path()) + L"/a b.mbp2",
                                      L"&3 " + wide(dir.path()) + L"/R&&D.mbp2"};
        for (std::size_t k = 0; k < paths.size(); ++k) {
            SCOPED_TRACE(k);
            const Ui::MenuItem& entry = recent->children[k];
            EXPECT_EQ(entry.text, shown[k]) << System::wideToUtf8(entry.text);
            edit().project.path.clear();
            EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, entry.id));
            Ui::processPendingMessages();
            EXPECT_EQ(edit().project.path, paths[paths.size() - 1 - k]);
            // Loading it made it the most recent: the menu is read again for the next entry.
            projects().projectHistory.clear();
            for (const std::wstring& path : paths) projects().projectHistory.add(path);
            Ui::Testing::openMenuBarMenu(mainWindow, kFile);
        }
    });
}

// A file that cannot be opened, chosen in the dialog or from the recent list, is named in the error box under
// the first line, followed by the reader's reason for a file that exists; the open project stays and the
// editor goes on.
TEST_F(BarMenuTest, AFileThatCannotBeOpenedIsNamedInTheErrorAndTheProjectStays) {
    run([this](Component::EditComponent&) {
        const std::wstring before = wide(dir.file("before.mbp2"));
        edit().project.path = before;
        undo().setModified(false);
        const std::wstring broken = wide(dir.write("broken.mbp2", "broken\n"));
        const std::wstring gone = wide(dir.file("gone.mbp2"));
        projects().projectHistory.clear();
        projects().projectHistory.add(gone);
        struct Case {
            const char* what;
            std::wstring path;  // empty: the first recent entry
            std::wstring firstLine;
            std::wstring rest;  // the file, then the reason
        };
        const Case cases[] = {
            {"broken through the dialog", broken, L"プロジェクトの読み込みに失敗しました",
             broken + L"\n\nproject section not found."},
            {"missing through the dialog", gone, L"指定のファイルが存在しません", gone},
            {"missing from the recent list", L"", L"指定のファイルが存在しません", gone},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Ui::Testing::takeMessageBoxes();
            if (c.path.empty()) {
                choose(L"最近使ったプロジェクト/&1 " + gone);
            } else {
                Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, c.path});
                choose(L"プロジェクトを開く");
            }
            Ui::processPendingMessages();
            const auto shown = Ui::Testing::takeMessageBoxes();
            ASSERT_EQ(shown.size(), 1u);
            const std::wstring& text = shown[0].request.text;
            EXPECT_EQ(text, c.firstLine + L"\n\n" + c.rest) << System::wideToUtf8(text);
            EXPECT_EQ(edit().project.path, before);
            EXPECT_TRUE(Ui::isWindow(mainWindow));
        }
    });
}

// A recent or a backup entry chosen over a modified project asks to save it first; Cancel there leaves the
// project as it is, unsaved and still modified, and loads nothing.
TEST_F(BarMenuTest, ACancelledSaveQuestionKeepsTheProjectForEitherHistory) {
    run([this](Component::EditComponent&) {
        const std::wstring other = wide(dir.file("other.mbp2"));
        edit().project.path = other;
        ASSERT_TRUE(projects().saveProject(other, false));
        const std::wstring before = wide(dir.file("before.mbp2"));
        edit().project.path = before;
        projects().projectHistory.clear();
        projects().projectHistory.add(other);
        projects().backupHistory.clear();
        projects().backupHistory.add(other);
        addObject(0, 0, 9);
        for (const std::wstring& entry :
             {L"最近使ったプロジェクト/&1 " + other, L"バックアップしたプロジェクト/&1 " + other}) {
            SCOPED_TRACE(System::wideToUtf8(entry));
            undo().setModified(true);
            Ui::Testing::takeMessageBoxes();
            Ui::Testing::takeFileDialogs();
            Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::Cancel);
            choose(entry);
            EXPECT_EQ(Ui::Testing::takeMessageBoxes().size(), 1u) << "the save question";
            EXPECT_TRUE(Ui::Testing::takeFileDialogs().empty());
            EXPECT_EQ(edit().project.path, before);
            EXPECT_EQ(scene().length, 9);
            EXPECT_NE(undo().modified, 0);
            EXPECT_FALSE(std::filesystem::exists(dir.file("before.mbp2")));
        }
    });
}

// A hand-edited project opened through the dialog: the object that cannot be read is left out with one
// box, the rest loads; saved again through the menu, the file is plain UTF-8 lines ended by CR LF, its
// stored path kept as it was read and only the plug-in data that holds keys written.
TEST_F(BarMenuTest, OpenKeepsTheReadableObjectsAndSaveWritesTheFileBack) {
    run([this](Component::EditComponent&) {
        std::filesystem::create_directories(dir.path() / "作品");
        const std::filesystem::path file = dir.path() / "作品" / "編集.mbp2";
        const std::string stored = (dir.path() / "作品" / "編集.mbp2").string();
        dir.write("作品/編集.mbp2",
                  "[project]\r\nversion=2003800\r\nfile=" + stored +
                      "\r\ndisplay.scene=0\r\npreview.scene=0\r\n"
                      "[scene.0]\r\nscene=0\r\nvideo.width=640\r\nvideo.height=480\r\nvideo.rate=30\r\n"
                      "video.scale=1\r\n"
                      "[0]\r\nlayer=0\r\nframe=0,9\r\n[0.0]\r\neffect.name=図形\r\n[0.1]\r\neffect.name=標準描画\r\n"
                      "[1]\r\nlayer=1\r\nframe=9\r\n[1.0]\r\neffect.name=図形\r\n"
                      "[2]\r\nlayer=2\r\nframe=0,9\r\nfocus=1\r\n[2.0]\r\neffect.name=図形\r\n[2.1]\r\n"
                      "effect.name=標準描画\r\n"
                      "[plugin.0]\r\nplugin.name=P\r\na=1\r\n[plugin.1]\r\nplugin.name=\r\nz=0\r\n"
                      "[plugin.2]\r\nplugin.name=P\r\nplugin.name=Q\r\nb=2\r\n[plugin.3]\r\nplugin.name=E\r\n");
        undo().setModified(false);
        Ui::Testing::takeMessageBoxes();
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, wide(file)});
        choose(L"プロジェクトを開く");
        Ui::processPendingMessages();
        std::vector<std::wstring> shown;
        for (const auto& record : Ui::Testing::takeMessageBoxes()) shown.push_back(record.request.text);
        EXPECT_EQ(shown, std::vector<std::wstring>{L"一部のオブジェクトの読み込みに失敗しました"});

        const Edit::Scene& root = *edit().project.findScene(0);
        EXPECT_EQ(root.getLayerLane(0).objects.size(), 1u);
        EXPECT_TRUE(root.getLaneCount() < 2 || root.getLayerLane(1).objects.empty());
        ASSERT_EQ(root.getLayerLane(2).objects.size(), 1u);
        EXPECT_EQ(root.getFocusObject(), root.getLayerLane(2).objects[0]);
        // Both sections named P fill one map; plugin.name is no key of it, and a name without keys holds none.
        std::map<std::string, std::map<std::string, std::string>> plugins;
        for (const auto& [name, keys] : edit().project.pluginData)
            for (const auto& [key, value] : keys) plugins[name][key] = value;
        EXPECT_EQ(plugins,
                  (std::map<std::string, std::map<std::string, std::string>>{{"P", {{"a", "1"}, {"b", "2"}}}}));

        choose(L"プロジェクトを保存");
        Ui::processPendingMessages();
        const std::string text = ::Test::TempDir::read(file);
        EXPECT_EQ(text.rfind("[project]\r\nversion=2003800\r\nfile=" + stored +
                                 "\r\ndisplay.scene=0\r\npreview.scene=0\r\n[scene.0]\r\nscene=0\r\n",
                             0),
                  0u)
            << text;
        EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos) << "no blank lines";
        std::size_t bare = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++bare;
        EXPECT_EQ(bare, 0u) << "every line ends with CR LF";
        EXPECT_NE(text.find("\r\n[0]\r\n"), std::string::npos);
        EXPECT_NE(text.find("\r\n[1]\r\n"), std::string::npos);
        EXPECT_EQ(text.find("\r\n[2]\r\n"), std::string::npos) << "two objects, numbered from 0";
        EXPECT_NE(text.find("focus=1\r\n"), std::string::npos);
        EXPECT_EQ(text.find("[layer."), std::string::npos) << "default layers have no section";
        EXPECT_TRUE(text.ends_with("[plugin.0]\r\nplugin.name=P\r\na=1\r\nb=2\r\n")) << text;
    });
}

// A project whose folder was moved, opened through the dialog: the one question is the main window's own
// modal box, and with OK the missing media follow the file into its new folder.
TEST_F(BarMenuTest, OpeningAMovedProjectAsksOverTheMainWindowAndMovesItsMissingMedia) {
    run([this](Component::EditComponent&) {
        const std::wstring oldFolder = wide(dir.path() / "before") + L"/";
        const std::wstring newFolder = wide(dir.path() / "after") + L"/";
        std::filesystem::create_directories(dir.path() / "after");
        {
            Edit::Project project;
            project.path = oldFolder + L"p.mbp2";
            Edit::Scene& scene = *project.findOrCreateScene(0);
            auto object = scene.createObject(L"画像ファイル", 0, 0, 9);
            for (Effect::EffectItem* item : object->effects[0]->items)
                if (item->getFilePath()) item->setFilePath((oldFolder + L"media/a.png").c_str());
            scene.updateLayerLanes();
            Edit::ProjectFile::saveFile(project, newFolder + L"p.mbp2");
        }
        undo().setModified(false);
        Ui::Testing::takeMessageBoxes();
        Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::Ok);
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, newFolder + L"p.mbp2"});
        choose(L"プロジェクトを開く");
        Ui::processPendingMessages();
        const auto boxes = Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, Edit::ProjectFile::kMovedPathQuestion);
        EXPECT_EQ(boxes[0].request.caption, L"Mobrix Tavlek2");
        EXPECT_EQ(boxes[0].request.owner, mainWindow);
        EXPECT_FALSE(boxes[0].ownerEnabled) << "the main window takes no input while it asks";
        EXPECT_TRUE(Ui::isWindowEnabled(mainWindow)) << "and takes it again afterwards";

        std::wstring media = L"(none)";
        const auto& objects = edit().project.findScene(0)->getLayerLane(0).objects;
        if (objects.size() == 1)
            for (Effect::EffectItem* item : objects[0]->effects[0]->items)
                if (const wchar_t* path = item->getFilePath()) media = path;
        EXPECT_EQ(media, newFolder + L"media/a.png");
        EXPECT_EQ(edit().project.path, newFolder + L"p.mbp2");
    });
}

// The save dialog of an untitled project is cancelled: the close request still goes out, and the window's
// own close handling asks once more; cancelling that keeps the program open.
TEST_F(BarMenuTest, SaveAndQuitAsksTheCloseHandlingAgainWhenTheSaveWasCancelled) {
    run([this](Component::EditComponent&) {
        edit().project.path.clear();
        addObject(0, 0, 9);
        undo().setModified(true);
        Ui::Testing::takeFileDialogs();
        Ui::Testing::takeMessageBoxes();
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
        Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::Cancel);
        choose(L"プロジェクトを保存して終了");
        Ui::processPendingMessages();
        EXPECT_EQ(Ui::Testing::takeFileDialogs().size(), 1u);
        EXPECT_EQ(Ui::Testing::takeMessageBoxes().size(), 1u) << "the close handling asked";
        EXPECT_TRUE(Ui::isWindow(mainWindow));
    });
}

// Under a language every File entry is there once with its translated label, the writers' names too, and
// the shortcut commands carry the translated bar label and texts.
TEST_F(BarMenuTest, UnderALanguageTheFileEntriesAndTheWritersAreTranslatedOnce) {
    run([this](Component::EditComponent&) {
        const auto& writers = System::Singleton<Plugin::OutputService>::instance()->writers();
        ASSERT_FALSE(writers.empty());
        const std::wstring writer = writers[0]->name;
        dir.write("data/Language/en.mbl2", "[Menu]\nファイル=File\nプロジェクトを保存=Save\nファイル出力=Export\n" +
                                               System::wideToUtf8(writer) + "=First writer\n");
        Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
        translate.language = L"en";
        translate.applyLanguage();
        ASSERT_TRUE(Translate::translationActive);
        const auto lines = menuLines();
        for (const wchar_t* line : {L"Save", L"Export", L"Export/First writer", L"プロジェクトを開く"})
            EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << System::wideToUtf8(line);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), L"プロジェクトを保存"), 0);
        std::map<std::wstring, int> names;
        for (const Window::Shortcut& shortcut : Window::ShortcutTable::instance()->shortcuts) ++names[shortcut.name];
        for (const wchar_t* name : {L"File:Save", L"File:First writer", L"File:プロジェクトを開く"})
            EXPECT_EQ(names[name], 1) << System::wideToUtf8(name);
        for (const auto& [name, count] : names)
            EXPECT_FALSE(name.starts_with(L"ファイル:")) << System::wideToUtf8(name);
        translate.language = L"";
        translate.applyLanguage();
    });
}

TEST_F(BarMenuTest, TheEtcMenuTranslatesItsLabelsButNotItsFoldersOrTheVersionText) {
    run([this](Component::EditComponent&) {
        std::vector<std::wstring> expected = {L"プラグイン情報", L"スクリプト情報", L"パッケージ情報", L"-",
                                              L"アプリケーションデータ"};
        for (const wchar_t* folder :
             {L"アプリケーションデータフォルダ", L"スクリプトフォルダ", L"プラグインフォルダ", L"図形ファイルフォルダ",
              L"遷移画像ファイルフォルダ", L"エイリアスファイルフォルダ", L"オブジェクトプリセットフォルダ",
              L"初期値・プリセットフォルダ", L"バックアップファイルフォルダ", L"ログファイルフォルダ",
              L"言語ファイルフォルダ"})
            expected.push_back(std::wstring(L"アプリケーションデータ/") + folder);
        expected.insert(expected.end(), {L"-", L"バージョン情報"});
        EXPECT_EQ(menuLines(kEtc), expected);

        // The folder as a file URL (the test's folder needs no escapes).
        const std::wstring logUrl = L"file://" + System::FileName::expanded(L"%Log%\\");
        Ui::Testing::takeOpenedUrls();
        choose(L"アプリケーションデータ/ログファイルフォルダ", kEtc);
        EXPECT_EQ(Ui::Testing::takeOpenedUrls(), std::vector<std::wstring>{logUrl});

        dir.write("data/Language/en.mbl2",
                  "[Menu]\nその他=Etc\nアプリケーションデータ=Data\nログファイルフォルダ=Logs\nバージョン情報=About\n");
        Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
        translate.language = L"en";
        translate.applyLanguage();
        ASSERT_TRUE(Translate::translationActive);
        const auto lines = menuLines(kEtc);
        EXPECT_NE(std::find(lines.begin(), lines.end(), L"Data/Logs"), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), L"About"), lines.end());
        choose(L"Data/Logs", kEtc);
        EXPECT_EQ(Ui::Testing::takeOpenedUrls(), std::vector<std::wstring>{logUrl});
        Ui::Testing::takeMessageBoxes();
        choose(L"About", kEtc);
        const auto boxes = Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].request.text.starts_with(L"Mobrix Tavlek2 2.0beta38"))
            << System::wideToUtf8(boxes[0].request.text);
        translate.language = L"";
        translate.applyLanguage();
    });
}

// Each data folder entry opens the folder of its own path variable, also one that does not exist: the shell
// is handed the path unchanged.
TEST_F(BarMenuTest, EachDataFolderEntryOpensItsOwnFolder) {
    run([this](Component::EditComponent&) {
        const std::pair<const wchar_t*, const wchar_t*> folders[] = {
            {L"アプリケーションデータフォルダ", L"%AppData%\\"},
            {L"スクリプトフォルダ", L"%Script%\\"},
            {L"プラグインフォルダ", L"%Plugin%\\"},
            {L"図形ファイルフォルダ", L"%Figure%\\"},
            {L"遷移画像ファイルフォルダ", L"%Transition%\\"},
            {L"エイリアスファイルフォルダ", L"%Alias%\\"},
            {L"オブジェクトプリセットフォルダ", L"%Preset%\\"},
            {L"初期値・プリセットフォルダ", L"%Default%\\"},
            {L"バックアップファイルフォルダ", L"%Backup%\\"},
            {L"ログファイルフォルダ", L"%Log%\\"},
            {L"言語ファイルフォルダ", L"%Language%\\"},
        };
        std::filesystem::remove_all(System::FileName::expanded(L"%Figure%"));
        std::vector<std::wstring> expected;
        for (const auto& [label, variable] : folders) {
            expected.push_back(L"file://" + System::FileName::expanded(variable));
            choose(std::wstring(L"アプリケーションデータ/") + label, kEtc);
        }
        EXPECT_EQ(std::set<std::wstring>(expected.begin(), expected.end()).size(), expected.size());
        EXPECT_EQ(Ui::Testing::takeOpenedUrls(), expected);
        EXPECT_TRUE(Ui::isWindow(mainWindow));
    });
}

// With no package installed the list still opens, with its hint line and no rows.
TEST_F(BarMenuTest, ThePackageListWithoutPackagesShowsItsHintAndNoRows) {
    run([this](Component::EditComponent&) {
        std::vector<std::wstring> labels;
        int rows = -1;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
                if (Ui::kindOf(control) == Ui::ControlKind::Label) labels.push_back(Ui::controlText(control));
                if (Ui::kindOf(control) == Ui::ControlKind::ListView) rows = Ui::listRowCount(control);
            }
            Ui::Testing::closeDialog(dialog);
        });
        Ui::Testing::takeDialogs();
        choose(L"パッケージ情報", kEtc);
        EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"パッケージ情報"});
        EXPECT_EQ(rows, 0);
        EXPECT_NE(std::find(labels.begin(), labels.end(),
                            L"パッケージ項目の右クリックメニューからアンインストールが出来ます"),
                  labels.end());
    });
}

// In the installed program every Etc entry can be chosen: the three lists are there, not greyed, and each
// opens its list view through the bar. The entries are reachable from the menu only: no shortcut command.
TEST_F(BarMenuTest, TheEtcEntriesAreEnabledOpenTheirListsAndHaveNoShortcuts) {
    run([this](Component::EditComponent&) {
        const std::optional<Ui::MenuItems> items = Ui::Testing::openMenuBarMenu(mainWindow, kEtc);
        ASSERT_TRUE(items);
        std::vector<std::wstring> greyed;
        const std::function<void(const Ui::MenuItems&)> collect = [&](const Ui::MenuItems& list) {
            for (const Ui::MenuItem& item : list) {
                if (item.kind == Ui::MenuItem::Kind::Separator) continue;
                if (!item.enabled) greyed.push_back(item.text);
                collect(item.children);
            }
        };
        collect(*items);
        EXPECT_TRUE(greyed.empty()) << System::wideToUtf8(greyed.front());
        for (const Window::Shortcut& shortcut : Window::ShortcutTable::instance()->shortcuts)
            EXPECT_FALSE(shortcut.name.starts_with(L"その他:")) << System::wideToUtf8(shortcut.name);

        struct List {
            const wchar_t* title;
            std::vector<std::wstring> columns;
            int minimumWidth;
        };
        const List lists[] = {
            {L"プラグイン情報", {L"名前", L"プラグイン情報", L"種別"}, 900},
            {L"スクリプト情報", {L"名前", L"スクリプト情報", L"種別"}, 900},
            // The package's key rides along with its row but is no column of its own.
            {L"パッケージ情報", {L"名前", L"パッケージ情報", L"ファイル", L"日付"}, 1050},
        };
        for (const List& list : lists) {
            Ui::Testing::takeDialogs();
            bool listView = false;
            int searchBoxes = 0;
            int width = 0;
            std::vector<std::wstring> columns;
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                width = Ui::dialogGeometry(dialog).width;
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
                    if (Ui::kindOf(control) == Ui::ControlKind::Edit) ++searchBoxes;
                    if (Ui::kindOf(control) != Ui::ControlKind::ListView) continue;
                    listView = true;
                    for (int column = 0; column < Ui::listColumnCount(control); ++column)
                        columns.push_back(Ui::listColumnText(control, column));
                }
                Ui::Testing::closeDialog(dialog);
            });
            choose(list.title, kEtc);
            EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{list.title});
            EXPECT_TRUE(listView) << System::wideToUtf8(list.title);
            EXPECT_EQ(columns, list.columns) << System::wideToUtf8(list.title);
            // Each list opens at least as wide as its columns together, with its search box.
            EXPECT_GE(width, list.minimumWidth) << System::wideToUtf8(list.title);
            EXPECT_EQ(searchBoxes, 1) << System::wideToUtf8(list.title);
        }
        EXPECT_TRUE(Ui::isWindow(mainWindow));
    });
}

// A reader as an input plug-in gives one: a name and a line of information.
class InformedReader : public Plugin::InputPlugin {
public:
    InformedReader(const wchar_t* readerName, const wchar_t* readerInformation) {
        name = readerName;
        information = readerInformation;
        flags = kVideo;
    }
    std::shared_ptr<Plugin::InputFile> open(const std::wstring&, std::uint32_t) override { return {}; }
};

// The plug-in list of the running program: the readers first, then the writers, each in its service's
// order, every group after the one before it.
TEST_F(BarMenuTest, ThePluginListShowsTheReadersFirstAndEachGroupInItsServicesOrder) {
    run([this](Component::EditComponent&) {
        Plugin::InputService& input = *Plugin::InputService::instance();
        input.registerPlugin(std::make_shared<InformedReader>(L"Reader one", L"Reads one kind"));
        input.registerPlugin(std::make_shared<InformedReader>(L"Reader two", L"Reads another"));
        // The built-in writers carry no information line: the last one is given one, as a plug-in would.
        Plugin::OutputService& output = *System::Singleton<Plugin::OutputService>::instance();
        ASSERT_FALSE(output.writers().empty());
        output.writers().back()->information = L"Writes one kind";
        std::vector<std::vector<std::wstring>> shown;
        Ui::Testing::scriptDialogAnswer([&shown](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle view : Ui::Testing::childControls(dialog)) {
                if (Ui::kindOf(view) != Ui::ControlKind::ListView) continue;
                for (int row = 0; row < Ui::listRowCount(view); ++row) {
                    auto* item = reinterpret_cast<Dialog::DialogItemListViewBase::Item*>(Ui::listRowParam(view, row));
                    shown.push_back({item->getText(0), item->getText(1), item->getText(2)});
                }
            }
            Ui::Testing::closeDialog(dialog);
        });
        choose(L"プラグイン情報", kEtc);
        const std::vector<std::wstring> groups = {L"入力プラグイン", L"出力プラグイン", L"フィルタプラグイン",
                                                  L"スクリプトモジュール", L"汎用プラグイン"};
        std::vector<std::wstring> readers, writers;
        std::size_t group = 0;
        for (const std::vector<std::wstring>& row : shown) {
            const auto at = std::find(groups.begin(), groups.end(), row[2]);
            ASSERT_NE(at, groups.end()) << System::wideToUtf8(row[2]);
            const auto index = static_cast<std::size_t>(at - groups.begin());
            EXPECT_GE(index, group) << System::wideToUtf8(row[0]);
            group = index;
            if (index == 0) readers.push_back(row[0]);
            if (index == 1) writers.push_back(row[0]);
        }
        std::vector<std::wstring> expectedReaders, expectedWriters;
        for (const Plugin::ModuleListEntry& entry : input.getModuleInfoList()) expectedReaders.push_back(entry.name);
        for (const Plugin::ModuleListEntry& entry : output.getModuleInfoList()) expectedWriters.push_back(entry.name);
        ASSERT_EQ(expectedReaders.size(), 2u);
        ASSERT_EQ(expectedWriters.size(), 1u);
        EXPECT_EQ(shown.front()[0], expectedReaders.front());
        EXPECT_EQ(readers, expectedReaders);
        EXPECT_EQ(writers, expectedWriters);
    });
}

// A right click off the rows leaves no row under the menu: its uninstall asks nothing and queues nothing.
TEST_F(BarMenuTest, UninstallOffThePackageRowsDoesNothing) {
    dir.write("data/Plugin/a.mbx2", "a");
    dir.write("data/Package/my_tools.ini",
              "[package]\r\nname=Tools\r\ninformation=Handy\r\nfile=tools.mb2pkg.zip\r\n[files]\r\n"
              "0=Plugin\\a.mbx2\r\n");
    run([this](Component::EditComponent&) {
        bool offered = false;
        int rows = 0;
        Window::PopupMenu::setTracker([&offered](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries)
                if (entry.text == L"アンインストール") {
                    offered = true;
                    return entry.id;
                }
            return 0;
        });
        Ui::Testing::takeDialogs();
        Ui::Testing::scriptDialogAnswer([&rows](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle view : Ui::Testing::childControls(dialog)) {
                if (Ui::kindOf(view) != Ui::ControlKind::ListView) continue;
                rows = Ui::listRowCount(view);
                const Ui::Rect row = Ui::listRowRect(view, 0);
                Ui::Testing::clickControl(view, row.x + 10, row.y + row.height * 4, true);
            }
            Ui::Testing::closeDialog(dialog);
        });
        choose(L"パッケージ情報", kEtc);
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(rows, 1);
        EXPECT_TRUE(offered);
        EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"パッケージ情報"}) << "no question";
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "Plugin" / "a.mbx2"));
    });
}

// The package list of the running program: a row per sound record with its name, information, archive and
// the record's own modification time. "アンインストール" on a row asks over the list with that record's files,
// a file another record also lists marked as a conflict; the accepted removal deletes nothing while the
// program runs, asks for the restart, leaves the trust list alone and is carried out when the program goes.
TEST_F(BarMenuTest, UninstallOnAPackageRowAsksWithItsConflictsAndRemovesItWhenTheProgramGoes) {
    namespace fs = std::filesystem;
    const fs::path data = dir.path() / "data";
    dir.write("data/Plugin/a.mbx2", "a");
    dir.write("data/Plugin/b.mbx2", "b");
    dir.write("data/module.ini", "[a.mbx2]\r\ntrust=1\r\n");
    dir.write("data/Package/tools.ini",
              "[package]\r\nname=Tools\r\ninformation=Handy\r\nfile=tools.mb2pkg.zip\r\n[files]\r\n"
              "0=Plugin\\b.mbx2\r\n1=Plugin\\a.mbx2\r\n");
    dir.write("data/Package/other.v1.ini", "[package]\r\n[files]\r\n0=Plugin\\a.mbx2\r\n");
    // A record without files is no row.
    dir.write("data/Package/empty.ini", "[package]\r\nname=Empty\r\n[files]\r\n0=\r\n");
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&local);
    fs::last_write_time(data / "Package/tools.ini",
                        std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(stamp)));
    const std::string trustBefore = ::Test::TempDir::read(data / "module.ini");
    std::vector<std::vector<std::wstring>> listed;
    std::vector<std::wstring> asked;
    Ui::Rect listRect{};
    Ui::Rect questionRect{};
    bool restart = false;
    run([&, this](Component::EditComponent&) {
        Window::PopupMenu::setTracker([](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries)
                if (entry.text == L"アンインストール") return entry.id;
            return 0;
        });
        Ui::Testing::takeDialogs();
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle view : Ui::Testing::childControls(dialog)) {
                if (Ui::kindOf(view) != Ui::ControlKind::ListView) continue;
                int tools = -1;
                for (int row = 0; row < Ui::listRowCount(view); ++row) {
                    auto* item = reinterpret_cast<Dialog::DialogItemListViewBase::Item*>(Ui::listRowParam(view, row));
                    listed.push_back({item->getText(0), item->getText(1), item->getText(2), item->getText(3)});
                    if (std::wstring(item->getText(0)) == L"Tools") tools = row;
                }
                ASSERT_GE(tools, 0);
                // The list is moved off the main window's centre, so a question centred there would show.
                const Ui::Rect listed0 = Ui::dialogGeometry(dialog);
                Ui::setDialogGeometry(dialog, listed0.x + 150, listed0.y + 90, listed0.width, listed0.height);
                Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle question) {
                    listRect = Ui::dialogGeometry(dialog);
                    questionRect = Ui::dialogGeometry(question);
                    for (Ui::ControlHandle files : Ui::Testing::childControls(question)) {
                        if (Ui::kindOf(files) != Ui::ControlKind::ListView) continue;
                        for (int row = 0; row < Ui::listRowCount(files); ++row)
                            asked.push_back(
                                reinterpret_cast<Dialog::DialogItemListViewBase::Item*>(Ui::listRowParam(files, row))
                                    ->getText(0));
                    }
                    pressButton(question, L"このプラグイン・スクリプトをアンインストールする");
                });
                const Ui::Rect row = Ui::listRowRect(view, tools);
                Ui::Testing::clickControl(view, row.x + 10, row.y + row.height / 2, true);
            }
            Ui::Testing::closeDialog(dialog);
        });
        choose(L"パッケージ情報", kEtc);
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(Ui::Testing::takeDialogs(),
                  (std::vector<std::wstring>{L"パッケージ情報", L"プラグイン・スクリプトのアンインストール"}));
        // Nothing goes while the program runs.
        EXPECT_TRUE(fs::exists(data / "Plugin/a.mbx2"));
        EXPECT_TRUE(fs::exists(data / "Package/tools.ini"));
        Ui::processPendingMessages();
        restart = System::ApplicationFlags::restart.load();
        System::ApplicationFlags::restart.store(false);
    });
    std::sort(listed.begin(), listed.end());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], (std::vector<std::wstring>{L"Tools", L"Handy", L"tools.mb2pkg.zip", L"2024/03/05 07:08:09"}));
    // A record without name and file takes both from its own file name.
    EXPECT_EQ(listed[1][0], L"other");
    EXPECT_EQ(listed[1][1], L"");
    EXPECT_EQ(listed[1][2], L"other.v1.zip");
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"Plugin\\a.mbx2 (パッケージの競合)", L"Plugin\\b.mbx2"}));
    // The question stands centred over the list it was asked from (its frame aside).
    ASSERT_GT(questionRect.width, 0);
    EXPECT_NEAR(questionRect.x + questionRect.width / 2, listRect.x + listRect.width / 2, 8);
    EXPECT_NEAR(questionRect.y + questionRect.height / 2, listRect.y + listRect.height / 2, 16);
    EXPECT_TRUE(restart);
    EXPECT_FALSE(fs::exists(data / "Plugin/a.mbx2"));
    EXPECT_FALSE(fs::exists(data / "Plugin/b.mbx2"));
    EXPECT_FALSE(fs::exists(data / "Package/tools.ini"));
    EXPECT_TRUE(fs::exists(data / "Package/other.v1.ini"));
    EXPECT_TRUE(fs::exists(data / "Package/empty.ini"));
    EXPECT_TRUE(fs::is_directory(data / "Plugin"));
    EXPECT_EQ(::Test::TempDir::read(data / "module.ini"), trustBefore);
}

// A project whose scene section lacks the grid, tempo and sample rate keys opens with the grid and
// tempo of the user's present defaults, not the built-in ones, and the sample rate 48000.
TEST_F(BarMenuTest, AnOpenedSceneWithoutGridAndTempoKeysTakesThePresentDefaults) {
    run([this](Component::EditComponent&) {
        const std::filesystem::path path = dir.file("bare.mbp2");
        ASSERT_TRUE(projects().saveProject(wide(path), false));
        const std::string text = ::Test::TempDir::read(path);
        ASSERT_NE(text.find("\r\ndisplay.tempo.bpm="), std::string::npos);
        std::string kept;
        for (std::size_t from = 0; from < text.size();) {
            std::size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size() - 1;
            const std::string line = text.substr(from, end + 1 - from);
            from = end + 1;
            if (line.starts_with("display.grid") || line.starts_with("display.tempo") || line.starts_with("audio.rate"))
                continue;
            kept += line;
        }
        dir.write("bare.mbp2", kept);
        settings().gridX = L"4,-4";
        settings().gridY = L"7";
        settings().gridWidth = 50;
        settings().gridHeight = 60;
        settings().gridStep = 25.0f;
        settings().gridRange = 300.0f;
        settings().tempoBeatPerMinute = 90.0f;
        settings().tempoBeatTime = 3;
        settings().tempoOffsetTime = 1.5f;
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, wide(path)});
        choose(L"プロジェクトを開く");
        EXPECT_EQ(edit().project.path, wide(path));
        EXPECT_EQ(scene().gridX, (std::vector<std::int32_t>{4, -4}));
        EXPECT_EQ(scene().gridY, (std::vector<std::int32_t>{7}));
        EXPECT_EQ(scene().gridWidth, 50);
        EXPECT_EQ(scene().gridHeight, 60);
        EXPECT_EQ(scene().gridStep, 25.0f);
        EXPECT_EQ(scene().gridRange, 300.0f);
        EXPECT_EQ(scene().tempoBpm, 90.0f);
        EXPECT_EQ(scene().tempoBeat, 3);
        EXPECT_EQ(scene().tempoOffset, 1.5f);
        EXPECT_EQ(scene().audioRate, 48000);
    });
}

}  // namespace
