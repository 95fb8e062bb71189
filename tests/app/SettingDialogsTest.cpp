// The settings, input reader and language dialogs over the services the program installs: values in, OK,
// the live parameters out; Cancel changes nothing.

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "app/ProgramFixture.h"
#include "component/MenuDefineMenu.h"
#include "edit/commands/ProjectCommands.h"
#include "effects/InputMovieEffect.h"
#include "media/AudioAnalysis.h"
#include "menu/dialog/InputPluginDialog.h"
#include "menu/dialog/LanguageDialog.h"
#include "menu/dialog/MenuDefineDialogs.h"
#include "menu/dialog/SettingDialogs.h"
#include "platform/os/SystemInfo.h"
#include "platform/ui/ForeignWindow.h"
#include "script/ScriptService.h"
#include "window/ToolTips.h"
#include "window/model/PopupMenu.h"

namespace {

using namespace AppTest;
namespace Ui = Platform::Ui;

// Callers address the fields by their position in this list, which keeps the order childControls
// gives. In the cache dialog, for example, edits.at(0) is the image cache and edits.at(5) the file
// handles. Inserting or moving a row in a dialog therefore shifts the indices used throughout the
// tests below.
std::vector<Ui::ControlHandle> controlsOf(Ui::ControlHandle dialog, Ui::ControlKind kind) {
    std::vector<Ui::ControlHandle> found;
    // The handles belong to a dialog that is open, so this is called from within a scripted dialog
    // answer, while the dialog is up. A kind the dialog does not have gives an empty vector, on
    // which at(0) throws instead of reading past the end.
    for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
        if (Ui::kindOf(control) == kind) found.push_back(control);
    return found;
}

// Presses OK; true when the dialog closed.
bool pressOk(Ui::ControlHandle dialog) {
    // The button is found by its caption and not by position, so a dialog that also has a "ファイル"
    // button still gets the right one clicked. The list of handles is taken before the click, so
    // the loop does not depend on the dialog still having its children afterwards.
    for (Ui::ControlHandle control : controlsOf(dialog, Ui::ControlKind::Button))
        if (Ui::controlText(control) == L"OK") Ui::Testing::clickControl(control);
    // Visibility is the verdict: a dialog that refuses a value stays open and visible. A caller
    // that gets false has to leave the dialog some other way, which the tests here do by pressing
    // Escape.
    return !Ui::isControlVisible(dialog);
}

// The work happens in Probe::begin, which runs inside runProgram while the program's services are
// alive. Findings are collected there as short strings and compared as one list after the program
// has ended, so a mismatch shows the whole sequence of rounds at once.
TEST_F(ProgramLifecycleTest, TheSettingsDialogsStoreTheirValuesAndApplyTheCachesAtOnce) {
    std::vector<std::string> results;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Setting::SettingService& settings = *System::Singleton<Setting::SettingService>::instance();
        Cache::CacheService& caches = *Cache::CacheService::instance();
        Plugin::InputService& input = *Plugin::InputService::instance();

        // Eight open media files; the first confirmed dialog keeps five, closing the oldest at once.
        std::vector<std::weak_ptr<Plugin::InputFile>> opened;
        // 8000 samples a second of 16-bit mono are 16000 bytes a second, so 32000 bytes make a
        // two-second file. The content does not matter; the files only have to open.
        const std::string wave = Fixture::wave(Fixture::waveFormat(1, 1, 8000, 16), std::string(32000, '\1'));
        for (int i = 0; i < 8; ++i) {
            const std::string name = "open" + std::to_string(i) + ".wav";
            dir.write(name, wave);
            // Weak pointers keep the test from holding the files open itself: once the input
            // service lets go of one, expired() turns true. Opening them in order 0 to 7 makes
            // "open0.wav" the oldest.
            opened.push_back(input.getInputFile(System::utf8ToWide((dir.path() / name).string()), 2));
        }
        bool firstApplied = false;

        // The cache limits follow the installed memory: 8 GB allow 16384, 32 GB allow 32768.
        for (const auto& [memory, typed] : std::vector<std::pair<int, std::wstring>>{
                 {8192, L"16384"}, {8192, L"16385"}, {32768, L"32768"}, {32768, L"32769"}}) {
            // The installed memory is overridden for each round, and the limit that results is the
            // larger of 16384 and that number. With 8192 the floor of 16384 applies, so 16384
            // passes and 16385 is refused; with 32768 the memory itself is the limit, so 32768
            // passes and 32769 is refused.
            settings.system.memorySize = memory;
            bool accepted = false;
            // The answer is scripted before the dialog is shown, because the show call below
            // returns only when the dialog has been closed. The init-capture copies the text out
            // of the structured binding, so the lambda has an ordinary variable of its own.
            Ui::Testing::scriptDialogAnswer([&, typed = typed](Ui::ControlHandle dialog) {
                const auto edits = controlsOf(dialog, Ui::ControlKind::Edit);
                Ui::setControlText(edits.at(0), typed);
                Ui::setControlText(edits.at(5), L"5");  // file handles
                accepted = pressOk(dialog);
                // A refused dialog is still open here. Escape ends it without storing, so that the
                // show call returns and the next round can open a dialog of its own.
                if (!accepted) Ui::Testing::pressKey(Ui::VirtualKey::Escape);
            });
            Dialog::showCacheSizeDialog();
            // The open files are examined after the first round alone, as the later rounds confirm
            // the same five handles and would close nothing more. With eight files and a limit of
            // five, the three opened first are gone, which reads as "---+++++".
            if (!firstApplied) {
                firstApplied = true;
                std::string alive;
                for (const auto& file : opened) alive += file.expired() ? '-' : '+';
                results.push_back("files:" + alive);
            }
            // The stored values are read after refusals too. The round that types 32769 must still
            // show 32768 from the round before it, which proves that a refused dialog stored
            // nothing.
            results.push_back(std::to_string(memory) + ":" + (accepted ? "ok" : "refused") + ":" +
                              std::to_string(caches.image.cacheSize.value()) + ":" +
                              std::to_string(input.fileHandleMax.value()));
        }

        // The custom frame moves: seconds or frames with "f".
        Edit::EditOptions& options = System::Singleton<Edit::EditService>::instance()->options();
        // Seconds may have a fraction and frames must be a whole number followed by "f". So "1.5",
        // "30" and "5f" pass, while "f" has no number, "1.5f" is a fraction of a frame, "-1" is
        // negative and "" is empty. The accepted texts come first, so the four refusals must all
        // leave "5f" behind.
        for (const std::wstring typed : {L"1.5", L"30", L"5f", L"f", L"1.5f", L"-1", L""}) {
            bool accepted = false;
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                const auto edits = controlsOf(dialog, Ui::ControlKind::Edit);  // 4 integers, then A..D
                Ui::setControlText(edits.at(4), typed);
                accepted = pressOk(dialog);
                if (!accepted) Ui::Testing::pressKey(Ui::VirtualKey::Escape);
            });
            Dialog::showGeneralSettingDialog();
            // The setting is kept as the text that was typed, not as a converted number, so "5f"
            // comes back as "5f" and the unit survives.
            results.push_back(System::wideToUtf8(typed) + ":" + (accepted ? "ok" : "refused") + ":" +
                              System::wideToUtf8(options.customMoveFrameA.value()));
        }

        // The two rows of the script bounds come last; out of range is refused.
        Plugin::ScriptService& scripts = *System::Singleton<Plugin::ScriptService>::instance();
        // The first pair is accepted and the next two each have one value out of range: 0 seconds,
        // then 8 megabytes. Both refusals must leave 7 and 256, so one bad row holds back the
        // whole dialog.
        for (const auto& [seconds, megabytes] :
             std::vector<std::pair<std::wstring, std::wstring>>{{L"7", L"256"}, {L"0", L"256"}, {L"7", L"8"}}) {
            bool accepted = false;
            Ui::Testing::scriptDialogAnswer([&, seconds = seconds, megabytes = megabytes](Ui::ControlHandle dialog) {
                // Counting from the end reaches these two rows without depending on how many edit
                // boxes the general dialog has above them.
                const auto edits = controlsOf(dialog, Ui::ControlKind::Edit);
                Ui::setControlText(edits.at(edits.size() - 2), seconds);
                Ui::setControlText(edits.at(edits.size() - 1), megabytes);
                accepted = pressOk(dialog);
                if (!accepted) Ui::Testing::pressKey(Ui::VirtualKey::Escape);
            });
            Dialog::showGeneralSettingDialog();
            results.push_back("script:" + std::string(accepted ? "ok" : "refused") + ":" +
                              std::to_string(scripts.runTimeLimit.value()) + ":" +
                              std::to_string(scripts.memoryLimit.value()));
        }

        // A colour space that is no longer in the table shows "自動" and is stored as "". The sound's button
        // opens the file picker on the path in the field, for wave files; a cancelled pick leaves the field
        // as it was.
        Media::Direct3DService& gpu = *Media::Direct3DService::instance();
        gpu.outputYUVColorSpace = L"消えた色空間";
        const std::wstring oldSound = System::utf8ToWide((dir.path() / "old.wav").string());
        options.outputCompleteSoundFile = oldSound;
        std::wstring shownSpace, soundAfterPick;
        // Taking the records empties them. Doing so before the dialog opens makes the count of one
        // further down stand for this dialog's pick alone.
        Ui::Testing::takeFileDialogs();
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            shownSpace = Ui::controlText(controlsOf(dialog, Ui::ControlKind::ComboBox).at(0));
            for (Ui::ControlHandle button : controlsOf(dialog, Ui::ControlKind::Button))
                if (Ui::controlText(button) == L"ファイル") {
                    // The picker's answer has to be in place before the click, since the click on
                    // the button opens the picker straight away.
                    Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, L""});
                    Ui::Testing::clickControl(button);
                }
            // Read between the cancelled pick and OK, so it shows what the field holds at that
            // moment; the stored setting is checked separately after the dialog has closed.
            soundAfterPick = Ui::controlText(controlsOf(dialog, Ui::ControlKind::Edit).at(0));
            pressOk(dialog);
        });
        Dialog::showOutputFileSettingDialog();
        // What was shown and what was stored go into one string. "自動:" therefore means that the
        // list stood on the automatic entry and that OK replaced the vanished name with an empty
        // one.
        results.push_back(System::wideToUtf8(shownSpace + L":" + gpu.outputYUVColorSpace.value()));
        const std::vector<Ui::Testing::FileDialogRecord> picks = Ui::Testing::takeFileDialogs();
        EXPECT_EQ(soundAfterPick, oldSound);
        EXPECT_EQ(options.outputCompleteSoundFile.value(), oldSound);
        ASSERT_EQ(picks.size(), 1u);
        EXPECT_EQ(picks[0].request.kind, Ui::FileDialogKind::Open);
        // Folder and file name are joined without a separator and must give the full path again,
        // so the folder of the request ends with its own slash.
        EXPECT_EQ(picks[0].request.folder + picks[0].request.fileName, oldSound);
        ASSERT_EQ(picks[0].request.filters.size(), 1u);
        EXPECT_EQ(picks[0].request.filters[0].description, L"WavFile (*.wav)");
        EXPECT_EQ(picks[0].request.filters[0].patterns, (std::vector<std::wstring>{L"*.wav"}));
        // With no sound set the picker opens where the project's dialogs do, never wherever the process runs.
        options.outputCompleteSoundFile = L"";
        // The same click on an empty field. The folder may not be empty and must equal the one
        // ProjectCommands hands to its own file dialogs, and the cancelled pick followed by OK
        // must leave the sound setting empty.
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle button : controlsOf(dialog, Ui::ControlKind::Button))
                if (Ui::controlText(button) == L"ファイル") {
                    Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, L""});
                    Ui::Testing::clickControl(button);
                }
            pressOk(dialog);
        });
        Dialog::showOutputFileSettingDialog();
        const std::vector<Ui::Testing::FileDialogRecord> emptyPicks = Ui::Testing::takeFileDialogs();
        ASSERT_EQ(emptyPicks.size(), 1u);
        EXPECT_FALSE(emptyPicks[0].request.folder.empty());
        EXPECT_EQ(emptyPicks[0].request.folder,
                  System::Singleton<Edit::ProjectCommands>::instance()->fileDialogFolder());
        EXPECT_EQ(options.outputCompleteSoundFile.value(), L"");

        // "NONE" for the log window.
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            // Position 0 in the level list is "NONE", and the position is also the number that is
            // stored, so the result expected below is "log:0".
            Ui::comboSetSelection(controlsOf(dialog, Ui::ControlKind::ComboBox).at(0), 0);
            pressOk(dialog);
        });
        Dialog::showLogSettingDialog();
        results.push_back("log:" + std::to_string(System::Singleton<System::Log::Logger>::instance()->viewLogLevel));

        // Default stores "".
        System::Singleton<Translate::TranslateService>::instance()->language = L"English";
        // OK is pressed without touching the list, so the empty name expected afterwards comes
        // from the entry the dialog started on, although the language was set to "English" just
        // before.
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) { pressOk(dialog); });
        Dialog::showLanguageDialog();
        results.push_back(
            "language:" +
            System::wideToUtf8(System::Singleton<Translate::TranslateService>::instance()->language.value()));
        // The exception leaves the probe and ends the program's run; runProgram then returns 0.
        // Nothing after it in the probe would run, so every value needed later has to be copied
        // out before.
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(results, (std::vector<std::string>{"files:---+++++", "8192:ok:16384:5", "8192:refused:16384:5",
                                                 "32768:ok:32768:5", "32768:refused:32768:5", "1.5:ok:1.5", "30:ok:30",
                                                 "5f:ok:5f", "f:refused:5f", "1.5f:refused:5f", "-1:refused:5f",
                                                 ":refused:5f", "script:ok:7:256", "script:refused:7:256",
                                                 "script:refused:7:256", "自動:", "log:0", "language:"}));
}

// The lower ends of the cache ranges (a VRAM cache of 0 included) are taken and applied at once; a value
// below one is refused and changes nothing.
TEST_F(ProgramLifecycleTest, TheCacheDialogTakesTheLowerEndsOfItsRanges) {
    // Four rounds: the first types the smallest accepted value in all seven rows, and each of the
    // others goes one below in a single row (image 99, VRAM -1, buffering 99). A refusal can
    // therefore be blamed on that one row.
    std::vector<std::string> results;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Cache::CacheService& caches = *Cache::CacheService::instance();
        Render::RenderService& render = *System::Singleton<Render::RenderService>::instance();
        // Image, audio, waveform, model, VRAM, file handles, buffering time.
        for (const std::vector<std::wstring>& typed :
             {std::vector<std::wstring>{L"100", L"10", L"10", L"10", L"0", L"5", L"100"},
              {L"99", L"10", L"10", L"10", L"0", L"5", L"100"},
              {L"100", L"10", L"10", L"10", L"-1", L"5", L"100"},
              {L"100", L"10", L"10", L"10", L"0", L"5", L"99"}}) {
            bool accepted = false;
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                const auto edits = controlsOf(dialog, Ui::ControlKind::Edit);
                // Fills the first seven edit boxes from the top, so the order of the texts above
                // must follow the order of the dialog's rows.
                for (std::size_t i = 0; i < typed.size(); ++i) Ui::setControlText(edits.at(i), typed[i]);
                accepted = pressOk(dialog);
                if (!accepted) Ui::Testing::pressKey(Ui::VirtualKey::Escape);
            });
            Dialog::showCacheSizeDialog();
            // limitBytes is the limit the running store works with, not the setting; shifting by
            // 20 turns bytes into megabytes, so 104857600 becomes 100. Reading it shows that OK
            // changed the cache at once and did not just save a number.
            results.push_back(
                std::string(accepted ? "ok" : "refused") + ":" + std::to_string(caches.image.store.limitBytes() >> 20) +
                ":" + std::to_string(caches.vram.cacheSize.value()) + ":" + std::to_string(caches.vram.usable()) + ":" +
                std::to_string(render.player().bufferTime.value()));
            // The next row starts from values that the refusals would have to change.
            caches.vram.cacheSize = 384;
            // Writing the setting and telling the cache are two steps, and both are needed to
            // return from the accepted 0 to a working VRAM cache: the rounds that follow expect
            // 384 with usable() true again.
            caches.vram.setCacheSize(384);
            render.player().bufferTime = 500;
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    // In the first entry a VRAM cache of 0 is accepted and makes usable() false. In the other
    // three, 384 and 500 are the values put back between rounds; had a refused dialog applied its
    // valid rows, VRAM 0 or a buffering time of 100 would show up here. The image limit stays at
    // the 100 accepted first.
    EXPECT_EQ(results, (std::vector<std::string>{"ok:100:0:0:100", "refused:100:384:1:500", "refused:100:384:1:500",
                                                 "refused:100:384:1:500"}));
}

// The log window's threshold and line maximum reach the lines written after OK: "NONE" keeps new lines out
// while the listed ones stay, and a smaller maximum trims when the next line is listed.
TEST_F(ProgramLifecycleTest, TheLogSettingsTakeEffectFromTheNextLine) {
    std::vector<std::string> results;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        System::Log::Logger& logger = *System::Singleton<System::Log::Logger>::instance();
        // Five lines are more than the maximum of three confirmed next, so the test can tell
        // whether the existing list is cut at once or only later.
        for (int i = 0; i < 5; ++i) System::Log::info("SettingDialogsTest", "before %d", i);
        // New lines are put at the front of viewLines, so front() is the latest. The list is read
        // under the logger's mutex, and the text is copied out so that nothing refers to the list
        // after the lock is released.
        const auto newest = [&] {
            std::lock_guard lock(logger.mutex);
            return logger.viewLines.empty() ? std::string() : logger.viewLines.front().text;
        };
        const auto count = [&] {
            std::lock_guard lock(logger.mutex);
            return logger.viewLines.size();
        };
        // The level is a position in the list NONE, VERBOSE, INFO, WARN, ERROR, so 0 switches the
        // window off and 4 leaves errors alone. Both settings are confirmed together on every
        // call, which is why the maximum is passed again even when it does not change.
        const auto confirm = [&](int level, const std::wstring& lines) {
            Ui::Testing::scriptDialogAnswer([&, level, lines](Ui::ControlHandle dialog) {
                Ui::comboSetSelection(controlsOf(dialog, Ui::ControlKind::ComboBox).at(0), level);
                Ui::setControlText(controlsOf(dialog, Ui::ControlKind::Edit).at(0), lines);
                pressOk(dialog);
            });
            Dialog::showLogSettingDialog();
        };
        confirm(0, L"3");  // NONE
        // The baseline is taken after the dialog has closed, so lines listed while it was open are
        // part of it.
        const std::size_t listed = count();
        const std::string last = newest();
        // An error is the highest level in the list; if even this one stays out, "NONE" blocks
        // everything.
        System::Log::error("SettingDialogsTest", "while off");
        // The smaller maximum leaves the listed lines alone until a line is listed.
        results.push_back("off:" + std::to_string(listed > 3) + ":" + std::to_string(count() == listed) + ":" +
                          std::to_string(newest() == last));
        confirm(4, L"3");  // ERROR
        System::Log::info("SettingDialogsTest", "below the threshold");
        // An info line is below the ERROR threshold and must not be listed. As trimming happens
        // when a line is listed, the longer old list must also still be there, untouched by the
        // maximum of three.
        results.push_back("info:" + std::to_string(count() == listed));
        System::Log::error("SettingDialogsTest", "listed");
        // This error is the first line listed since the maximum became three, so the old list is
        // now cut: exactly three lines remain, with the new one in front.
        results.push_back("error:" + std::to_string(count()) + ":" +
                          std::to_string(newest().find("listed") != std::string::npos));
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(results, (std::vector<std::string>{"off:1:1:1", "info:1", "error:3:1"}));
}

TEST_F(ProgramLifecycleTest, TheInputReaderDialogReordersTheReadersAndTidiesTheirExtensions) {
    std::vector<std::wstring> before, after, extensions;
    std::wstring firstDefault, storedExt, storedRow, storedKept;
    std::int32_t firstPriority = -1;
    bool advanced = false;
    bool fileClosed = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Plugin::InputService& input = *Plugin::InputService::instance();
        // The names are copied in the order before the dialog, because the reordering is judged
        // against them after the program has ended.
        for (const auto& reader : input.readers()) before.push_back(reader->name);
        dir.write("open.wav", Fixture::wave(Fixture::waveFormat(1, 1, 8000, 16), std::string(16000, '\1')));
        // A weak pointer again: the test must not keep the file open, as its being closed by OK is
        // one of the things checked.
        const std::weak_ptr<Plugin::InputFile> file =
            input.getInputFile(System::utf8ToWide((dir.path() / "open.wav").string()), 2);
        ASSERT_FALSE(file.expired());
        // Rows 1 and 2 are used by index further down, so at least three readers are needed.
        ASSERT_GE(before.size(), 3u);
        // A list stored in capitals (a settings file edited by hand) is shown and kept as it stands.
        input.readers()[1]->extText = L"AVI,Mov";
        // This stands in for the user's choice in the popup. It receives the finished menu, finds
        // the command by its text and returns its id; 0 means that nothing was chosen.
        Window::PopupMenu::setTracker([](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : popup.model().entries)
                if (entry.text == L"先頭に移動") return entry.id;
            return 0;
        });
        // The dialog object is created here and not through a show function, so that the scripted
        // answer can reach dialog.list and its items.
        Dialog::InputPluginDialog dialog;
        dialog.title = Dialog::InputPluginDialog::kTitle;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
            Dialog::InputPluginDialog::ListView& list = *dialog.list;
            const int last = Ui::listRowCount(list.control) - 1;
            // The cell is measured on each call and not remembered, since rows change places while
            // the dialog is open. The point is the middle of the cell in the list's own
            // coordinates, which is what clickControl is given.
            const auto cellCentre = [&](int row, int column) {
                const Ui::Rect cell = Ui::listCellRect(list.control, row, column);
                return std::pair{cell.x + cell.width / 2, cell.y + cell.height / 2};
            };
            const auto [x, y] = cellCentre(last, 0);
            Ui::Testing::clickControl(list.control, x, y, true);  // the context menu: 先頭に移動
            // All three texts go into the extension cell of the first row, which after the move is
            // the reader that was last. "*.MP4, *.Mov" becomes "mp4,mov", "mp4,,mov," keeps its
            // empty pieces for now, and an empty text brings back the reader's own extensions.
            for (const std::wstring typed : {L"*.MP4, *.Mov", L"mp4,,mov,", L""}) {
                const auto [ex, ey] = cellCentre(0, 1);
                Ui::Testing::clickControl(list.control, ex, ey);
                // The click on the cell opens an edit box in place and gives it the focus, so the
                // focused control is the one to fill.
                Ui::setControlText(Ui::focusedControl(), typed);
                Ui::Testing::pressKey(Ui::VirtualKey::Return);  // the release ends the edit
                extensions.push_back(list.getItemViewList().front()->extensions);
            }
            firstDefault = Dialog::InputPluginDialog::resetExtensions(*list.getItemViewList().front()->reader);
            // The reader with the list in capitals was at index 1; moving the last reader to the
            // front pushed it to row 2. Its cell was not edited, so the text must be shown exactly
            // as stored.
            storedRow = list.getItemViewList()[2]->extensions;
            const auto [ex, ey] = cellCentre(0, 1);
            Ui::Testing::clickControl(list.control, ex, ey);
            Ui::setControlText(Ui::focusedControl(), L"*.MP4,, *.Mov,");
            // Ends the cell edit through the list itself, without a key press, so that the text is
            // taken over into the row before OK is pressed. "*.MP4,, *.Mov," is stored as
            // "mp4,mov", as the empty pieces go when the dialog is confirmed.
            list.endCellEdit();
            pressOk(handle);
        });
        // Taken just before the dialog opens. The comparison afterwards is for a difference and
        // not for a step of one, so it does not matter how often the counter moved.
        const std::uint32_t generation = Effect::InputMovieEffect::informationGeneration();
        // show() returns true for OK and false when the dialog was cancelled.
        ASSERT_TRUE(dialog.show());
        // The media inputs read their files' facts again through the changed readers.
        advanced = Effect::InputMovieEffect::informationGeneration() != generation;
        fileClosed = file.expired();
        Window::PopupMenu::setTracker({});
        for (const auto& reader : input.readers()) after.push_back(reader->name);
        storedExt = input.readers().front()->extText.value();
        storedKept = input.readers()[2]->extText.value();
        firstPriority = input.readers().front()->priority.value();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_EQ(after.size(), before.size());
    // Moving one reader to the front must not disturb the others: with readers A, B, C the result
    // is C, A, B. The first check covers the moved one, the next the unchanged order of the rest.
    EXPECT_EQ(after.front(), before.back());
    EXPECT_EQ(std::vector<std::wstring>(after.begin() + 1, after.end()),
              std::vector<std::wstring>(before.begin(), before.end() - 1));
    EXPECT_EQ(extensions, (std::vector<std::wstring>{L"mp4,mov", L"mp4,,mov,", firstDefault}));
    // The stored text loses the empty pieces.
    EXPECT_EQ(storedExt, L"mp4,mov");
    EXPECT_EQ(storedRow, L"AVI,Mov");
    // The untouched list must also be stored as it stood: OK writes no lower-case version over
    // "AVI,Mov".
    EXPECT_EQ(storedKept, L"AVI,Mov");
    // The order is kept as a priority number counted from 0 at the top, so the reader moved to the
    // front must have 0.
    EXPECT_EQ(firstPriority, 0);
    EXPECT_TRUE(advanced);
    // The open files are closed, so that they are read again through the new order.
    EXPECT_TRUE(fileClosed);
}

// The row menu sends the reader under the pointer to the end and gives a row its reader's own extensions
// back; OK then drops every cached picture (its GPU copy too), audio block and waveform, which the readers
// of the old order produced, also those whose load was still running.
TEST_F(ProgramLifecycleTest, TheReaderRowMenuMovesToTheEndRestoresTheExtensionsAndOkDropsTheCaches) {
    std::vector<std::wstring> before, after;
    std::wstring shownAfterReset, defaults, storedExt;
    std::vector<bool> heldBefore, heldAfter, heldLate;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Plugin::InputService& input = *Plugin::InputService::instance();
        Cache::CacheService& caches = *Cache::CacheService::instance();
        for (const auto& reader : input.readers()) before.push_back(reader->name);
        ASSERT_GE(before.size(), 3u);
        // The reader is remembered by its address, because its index changes when rows are moved.
        // The input service keeps it alive throughout, so the plain pointer stays valid.
        Plugin::InputPlugin* edited = input.readers()[1].get();
        edited->extText = L"abc,def";
        defaults = Dialog::InputPluginDialog::resetExtensions(*edited);
        ASSERT_FALSE(defaults.empty());

        const Cache::CacheKey key{L"held.wav", 0};
        // The entries are put straight into the stores under an invented name. No file with that
        // name is needed, since the test is about what is held and not about loading.
        caches.image.store.complete(key, std::make_shared<Media::ImageBuffer>(), 1);
        caches.audio.store.complete(key, std::make_shared<Media::AudioBlockBuffer>(), 1);
        caches.waveform.store.complete(key, std::make_shared<Media::WaveformBuffer>(), 1);
        // Loads still running when OK is pressed (asked for behind the dialog) read through the old order:
        // what they bring must not outlive the clearing.
        const Cache::CacheKey late{L"late.wav", 0};
        // Starts a load that sleeps 300 ms before it delivers, long enough to be still running
        // when OK clears the caches. The buffer and the key are captured by value because the load
        // outlives this call; the store may be captured by reference because it belongs to the
        // cache service.
        const auto slowly = [](auto& store, auto buffer, Cache::CacheKey at) {
            store.request(at, [&store, buffer, at] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                store.complete(at, buffer, 1);
            });
        };
        // The answers come in the order image, audio, waveform. The VRAM answer is appended
        // separately as a fourth value for the finished entries, while the late loads have three.
        const auto held = [&](const Cache::CacheKey& at) {
            return std::vector<bool>{caches.image.store.isHeld(at), caches.audio.store.isHeld(at),
                                     caches.waveform.store.isHeld(at)};
        };
        heldBefore = held(key);
        // The GPU copy of a picture, held under its file's key as a still image draws from it; a buffer
        // without pixels needs no GPU work here.
        const Cache::ImageCacheKey picture{L"held.png", 0};
        caches.vram.createEffectResource(picture.name, 0, 0);
        heldBefore.push_back(caches.vram.holds(picture));

        std::wstring wanted;
        // The tracker sees later changes of the wanted text because it captures the variable by
        // reference. The text must be set before the right click, as the menu is opened and
        // answered during that click.
        Window::PopupMenu::setTracker([&wanted](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : popup.model().entries)
                if (entry.text == wanted) return entry.id;
            return 0;
        });
        Dialog::InputPluginDialog dialog;
        dialog.title = Dialog::InputPluginDialog::kTitle;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
            Dialog::InputPluginDialog::ListView& list = *dialog.list;
            const auto rightClick = [&](int row, const wchar_t* command) {
                wanted = command;
                const Ui::Rect cell = Ui::listCellRect(list.control, row, 0);
                Ui::Testing::clickControl(list.control, cell.x + cell.width / 2, cell.y + cell.height / 2, true);
            };
            rightClick(0, L"最後に移動");
            Dialog::InputPluginDialog::InputPluginItem* row = nullptr;
            // After the first row has gone to the end, the edited reader is no longer at index 1,
            // so its row is searched for by the reader's address.
            for (Dialog::InputPluginDialog::InputPluginItem* item : list.getItemViewList())
                if (item->reader == edited) row = item;
            ASSERT_NE(row, nullptr);
            rightClick(list.getItemLine(row), L"拡張子を標準に戻す");
            // Column 1 holds the extensions. The text is read before OK, so it shows that the menu
            // command changed the row at once.
            shownAfterReset = row->getText(1);
            // The loads are started last, directly before OK, so that as little as possible of
            // their 300 ms has passed when the caches are cleared.
            slowly(caches.image.store, std::make_shared<Media::ImageBuffer>(), late);
            slowly(caches.audio.store, std::make_shared<Media::AudioBlockBuffer>(), late);
            slowly(caches.waveform.store, std::make_shared<Media::WaveformBuffer>(), late);
            pressOk(handle);
        });
        ASSERT_TRUE(dialog.show());
        Window::PopupMenu::setTracker({});
        for (const auto& reader : input.readers()) after.push_back(reader->name);
        storedExt = edited->extText.value();
        // The stores are flushed before they are asked. A load that is still asleep would not be
        // held whatever the clearing had done, so asking at once would prove nothing about the
        // late entries.
        caches.image.store.flush();
        caches.audio.store.flush();
        caches.waveform.store.flush();
        heldAfter = held(key);
        heldAfter.push_back(caches.vram.holds(picture));
        heldLate = held(late);
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.back(), before.front());
    // The mirror image of moving to the front: A, B, C becomes B, C, A, and the readers that were
    // not moved keep their order.
    EXPECT_EQ(std::vector<std::wstring>(after.begin(), after.end() - 1),
              std::vector<std::wstring>(before.begin() + 1, before.end()));
    EXPECT_EQ(shownAfterReset, defaults);
    // The reader's own extensions are stored as no list of its own.
    EXPECT_EQ(storedExt, L"");
    EXPECT_EQ(heldBefore, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(heldAfter, (std::vector<bool>{false, false, false, false}));
    // The late entries were requested before OK but delivered after it. They must be missing as
    // well, which shows that clearing also discards the results of loads already under way.
    EXPECT_EQ(heldLate, (std::vector<bool>{false, false, false}));
}

}  // namespace

namespace {

// A reader with its own settings dialog, which notes the parent window it was opened over.
class SettingReader : public Plugin::InputPlugin {
public:
    // kSetting marks the reader as one with a settings dialog. The filter text contains NUL
    // characters, and the string literal's s suffix keeps them: built from a plain pointer, the
    // text would end at the first NUL.
    SettingReader() {
        name = L"設定つき";
        using namespace std::string_literals;
        fileFilter = L"Zzz (*.zzz)\0*.zzz\0\0"s;
        flags = kVideo | kSetting;
    }
    // Opening yields no file. The reader is there for its row and its settings dialog, and its
    // *.zzz filter does not match the .wav file that the test opens.
    std::shared_ptr<Plugin::InputFile> open(const std::wstring&, std::uint32_t) override { return {}; }
    // The parent is kept as a number so that it can be compared with the native id of the list. A
    // vector records every call, so a second opening would be noticed too.
    void showSetting(void* parent) override { parents.push_back(reinterpret_cast<std::uintptr_t>(parent)); }
    std::vector<std::uintptr_t> parents;
};

// "プラグインの設定" follows the row under the pointer when the menu opens (a point off the rows leaves it as
// it was), opens the reader's own dialog over the list at once, and does nothing for a reader without one;
// Cancel then leaves every reader's priority and extensions and the open files as they were.
TEST_F(ProgramLifecycleTest, TheReaderSettingsItemFollowsTheRowAndCancelKeepsTheReaders) {
    std::vector<std::string> states;
    std::vector<std::uintptr_t> opened;
    // Starts at 1, so that a missing parent, recorded as 0, could not match by accident if the
    // dialog answer did not run.
    std::uintptr_t listWindow = 1;
    bool openWhileShown = false;
    bool cancelled = false;
    std::vector<std::pair<std::int32_t, std::wstring>> before, after;
    bool fileKept = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Plugin::InputService& input = *Plugin::InputService::instance();
        auto reader = std::make_shared<SettingReader>();
        // The reader must be registered before the dialog is created, so that it has a row there;
        // it is expected as the last one.
        ASSERT_TRUE(input.registerPlugin(reader));
        input.updateExtTypeList();
        dir.write("kept.wav", Fixture::wave(Fixture::waveFormat(1, 1, 8000, 16), std::string(16000, '\1')));
        const std::weak_ptr<Plugin::InputFile> file =
            input.getInputFile(System::utf8ToWide((dir.path() / "kept.wav").string()), 2);
        ASSERT_FALSE(file.expired());
        // Taken after the registration, so the new reader is part of the comparison and the two
        // lists have the same length.
        for (const auto& r : input.readers()) before.emplace_back(r->priority.value(), r->extText.value());

        // While this is false, the menu is just looked at and closed without a choice. Separating
        // the two phases shows how the item follows the pointer before anything is opened.
        bool choose = false;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : popup.model().entries) {
                if (entry.text != L"プラグインの設定") continue;
                // The state is recorded on every opening, including those that choose nothing, so
                // the final list of seven entries also proves that each right click opened a menu.
                states.push_back(entry.enabled ? "enabled" : "greyed");
                return choose ? entry.id : 0;
            }
            return 0;
        });
        Dialog::InputPluginDialog dialog;
        dialog.title = Dialog::InputPluginDialog::kTitle;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
            Dialog::InputPluginDialog::ListView& list = *dialog.list;
            listWindow = Ui::ForeignWindow::nativeIdOfControl(list.control);
            const int count = Ui::listRowCount(list.control);
            const int own = list.getItemLine(list.getItemViewList().back());
            ASSERT_EQ(list.getItemViewList().back()->reader, reader.get());
            const auto rightClick = [&](int row) {
                const Ui::Rect cell = Ui::listCellRect(list.control, row, 0);
                Ui::Testing::clickControl(list.control, cell.x + cell.width / 2, cell.y + cell.height / 2, true);
            };
            // Clicks into the empty part of the list, 10 pixels from its lower edge. The assertion
            // makes sure that the rows end well above that point; otherwise the click would hit a
            // row and change the selection under test.
            const auto rightClickBelowRows = [&] {
                const Ui::Rect last = Ui::listRowRect(list.control, count - 1);
                const Ui::Rect view = Ui::controlRect(list.control);
                ASSERT_LT(last.y + last.height + 10, view.height - 10);
                Ui::Testing::clickControl(list.control, 10, view.height - 10, true);
            };
            // The first four clicks choose nothing. Row 0 has no settings, so the item is greyed,
            // and the click below the rows leaves it greyed; the test's own reader enables it, and
            // the next click below the rows leaves it enabled.
            rightClick(0);
            rightClickBelowRows();
            rightClick(own);
            rightClickBelowRows();
            choose = true;
            rightClick(own);
            // Both must hold at this moment: the reader's dialog has been opened and the list
            // dialog is still up, so the settings do not wait for OK.
            openWhileShown = !reader->parents.empty() && Ui::isControlVisible(handle);
            rightClickBelowRows();  // still enabled, but no row: nothing opens
            rightClick(0);          // greyed: nothing opens
            // An edit that Cancel throws away.
            const Ui::Rect cell = Ui::listCellRect(list.control, 0, 1);
            Ui::Testing::clickControl(list.control, cell.x + cell.width / 2, cell.y + cell.height / 2);
            Ui::setControlText(Ui::focusedControl(), L"xyz");
            list.endCellEdit();
            Ui::Testing::pressKey(Ui::VirtualKey::Escape);
        });
        // show() returns false after Escape, so the negation records the cancel.
        cancelled = !dialog.show();
        Window::PopupMenu::setTracker({});
        opened = reader->parents;
        for (const auto& r : input.readers()) after.emplace_back(r->priority.value(), r->extText.value());
        fileKept = !file.expired();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    // In order: row 0, off the rows, own row, off the rows, then with choosing switched on own
    // row, off the rows, row 0. The sixth is enabled although no row is under the pointer, and
    // choosing it there must still open nothing.
    EXPECT_EQ(states,
              (std::vector<std::string>{"greyed", "greyed", "enabled", "enabled", "enabled", "enabled", "greyed"}));
    // Exactly one entry, equal to the list's native id: the dialog was opened once, over the list,
    // and neither the click off the rows nor the greyed item opened it again.
    EXPECT_EQ(opened, std::vector<std::uintptr_t>{listWindow});
    EXPECT_TRUE(openWhileShown);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(fileKept);
}

// The list holds "Default" and each language once (a file that adds to a language lists no entry of its
// own), starts on the current language, and OK applies the chosen one at once; "Default" stores "" and
// brings the built-in texts back.
TEST_F(ProgramLifecycleTest, TheLanguageDialogListsTheLanguagesAndAppliesTheChoiceAtOnce) {
    // One round's findings: the entries and the choice at opening, then the stored name and a
    // translated label after OK.
    struct Round {
        std::vector<std::wstring> items;
        int shown = -1;
        std::wstring stored;
        std::wstring label;
    };
    std::vector<Round> rounds;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
        const std::filesystem::path languages(System::FileName::expanded(L"%Language%"));
        std::filesystem::create_directories(languages);
        // The language's name is the file name without its ending, and "言語" is a key that both
        // files translate differently, so the label tells which one is loaded. "Zeta.extra.mbl2"
        // adds to Zeta and must not appear as a third language.
        std::ofstream(languages / "English.mbl2", std::ios::binary) << "[Dialog]\n言語=Language\n";
        std::ofstream(languages / "Zeta.mbl2", std::ios::binary) << "[Dialog]\n言語=Zeta language\n";
        std::ofstream(languages / "Zeta.extra.mbl2", std::ios::binary) << "[Dialog]\n名前=Zeta name\n";
        translate.language = L"Zeta";
        translate.applyLanguage();
        // Each round moves the choice one entry up: from Zeta to English, then to Default.
        for (int round = 0; round < 2; ++round) {
            Round seen;
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                const Ui::ControlHandle choice = controlsOf(dialog, Ui::ControlKind::ComboBox).at(0);
                seen.items = Ui::comboItems(choice);
                seen.shown = Ui::comboSelection(choice);
                // The arrow key goes to the focused control, so the list needs the focus first.
                // One press of Up moves the choice by one entry.
                Ui::setControlFocus(choice);
                Ui::Testing::pressKey(Ui::VirtualKey::Up);
                pressOk(dialog);
            });
            EXPECT_TRUE(Dialog::showLanguageDialog());
            seen.stored = translate.language.value();
            // The lookup runs after the dialog has closed and without calling applyLanguage here,
            // so a changed label proves that OK loaded the language itself.
            seen.label = translate.translateDialog(std::wstring(L"言語"));
            rounds.push_back(seen);
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_EQ(rounds.size(), 2u);
    const std::vector<std::wstring> items{L"Default", L"English", L"Zeta"};
    EXPECT_EQ(rounds[0].items, items);
    EXPECT_EQ(rounds[0].shown, 2);
    // Round one starts on index 2 (Zeta) and Up leads to index 1, so "English" is stored. Round
    // two starts there, Up leads to "Default", the stored name becomes empty and the label falls
    // back to the key's own text.
    EXPECT_EQ(rounds[0].stored, L"English");
    EXPECT_EQ(rounds[0].label, L"Language");
    EXPECT_EQ(rounds[1].items, items);
    EXPECT_EQ(rounds[1].shown, 1);
    EXPECT_EQ(rounds[1].stored, L"");
    EXPECT_EQ(rounds[1].label, L"言語");
}

// A language named in other letter case than its file (a settings file edited by hand) is the language that
// file loads: the dialog starts on it, and OK without a change keeps it on.
TEST_F(ProgramLifecycleTest, TheLanguageDialogStartsOnTheLoadedLanguageWhateverTheCaseOfItsName) {
    // The stored name is "zeta" while the file is "Zeta.mbl2". The label before the dialog shows
    // that the file is loaded in spite of that, and index 2 that the list finds the entry too; a
    // comparison by exact case would start elsewhere and OK would then switch the language.
    int shown = -1;
    std::wstring stored, before, after;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
        const std::filesystem::path languages(System::FileName::expanded(L"%Language%"));
        std::filesystem::create_directories(languages);
        std::ofstream(languages / "English.mbl2", std::ios::binary) << "[Dialog]\n言語=Language\n";
        std::ofstream(languages / "Zeta.mbl2", std::ios::binary) << "[Dialog]\n言語=Zeta language\n";
        translate.language = L"zeta";
        translate.applyLanguage();
        before = translate.translateDialog(std::wstring(L"言語"));
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            shown = Ui::comboSelection(controlsOf(dialog, Ui::ControlKind::ComboBox).at(0));
            pressOk(dialog);
        });
        EXPECT_TRUE(Dialog::showLanguageDialog());
        stored = translate.language.value();
        after = translate.translateDialog(std::wstring(L"言語"));
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(before, L"Zeta language");
    EXPECT_EQ(shown, 2);
    // OK writes the name as the list has it, so the spelling is corrected from "zeta" to "Zeta"
    // while the language stays the same.
    EXPECT_EQ(stored, L"Zeta");
    EXPECT_EQ(after, L"Zeta language");
}

// Switching the language through the menu bar, there and back, leaves one set of menu commands: the
// table holds as many as before, the bar shows the ids it showed before, and its items still run.
TEST_F(ProgramLifecycleTest, ALanguageSwitchThroughTheMenuLeavesOneSetOfMenuCommands) {
    std::size_t before = 0;
    std::vector<std::size_t> counts;
    std::set<std::uint32_t> idsBefore;
    std::vector<std::set<std::uint32_t>> idsAfter;
    std::vector<std::wstring> stored, dialogs;
    Probe::begin = [&, this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
        const std::filesystem::path languages(System::FileName::expanded(L"%Language%"));
        std::filesystem::create_directories(languages);
        // This translates one menu item alone. The rest of the bar keeps its built-in texts, and
        // the item itself has to be looked for under "Language settings" while English is on.
        std::ofstream(languages / "English.mbl2", std::ios::binary) << "[Menu]\n言語の設定=Language settings\n";
        // The command ids of every item the bar's menus show, each menu opened as a click does.
        const auto barIds = [this] {
            std::set<std::uint32_t> ids;
            // A lambda cannot call itself by name, so it is held in a std::function to descend
            // into sub-menus. Ids are taken from command entries alone, while children are visited
            // for every entry.
            const std::function<void(const Ui::MenuItems&)> collect = [&](const Ui::MenuItems& items) {
                for (const Ui::MenuItem& item : items) {
                    if (item.kind == Ui::MenuItem::Kind::Command) ids.insert(item.id);
                    collect(item.children);
                }
            };
            // There is no count of the menus: the loop goes up until opening an index yields
            // nothing.
            for (int index = 0;; ++index) {
                const auto shown = Ui::Testing::openMenuBarMenu(mainWindow, index);
                if (!shown) break;
                collect(*shown);
            }
            return ids;
        };
        // The language dialog chosen from the bar, the entry at the index picked and confirmed.
        const auto chooseLanguage = [this](const std::wstring& label, int entry) {
            // The id is looked up by label on each call, since a language switch changes the
            // labels. 0 means that no such item was found.
            const std::uint32_t id = barItemId(mainWindow, label);
            EXPECT_NE(id, 0u) << System::wideToUtf8(label);
            Ui::Testing::scriptDialogAnswer([entry](Ui::ControlHandle dialog) {
                Ui::comboSetSelection(controlsOf(dialog, Ui::ControlKind::ComboBox).at(0), entry);
                pressOk(dialog);
            });
            EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
            // Lets the messages still waiting be handled, so that the counts and the bar are read
            // after the switch is complete.
            Ui::processPendingMessages();
        };
        before = windows.getCommandCount();
        idsBefore = barIds();
        // Empties the record of opened dialogs, so that the three expected at the end are those
        // opened from here on.
        Ui::Testing::takeDialogs();
        // Entry 1 is English, behind "Default" at 0. The way back below picks 0 and has to use the
        // translated label, because the bar shows it by then.
        chooseLanguage(L"言語の設定", 1);
        stored.push_back(translate.language.value());
        counts.push_back(windows.getCommandCount());
        idsAfter.push_back(barIds());
        chooseLanguage(L"Language settings", 0);
        stored.push_back(translate.language.value());
        counts.push_back(windows.getCommandCount());
        idsAfter.push_back(barIds());
        // An item of the rebuilt bar runs its command: the language dialog opens once more.
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle) { Ui::Testing::pressKey(Ui::VirtualKey::Escape); });
        // The built-in label works again after the return to "Default". Finding the item under it
        // shows that the bar was rebuilt, and the dialog it opens that the new item is connected
        // to its command.
        EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, barItemId(mainWindow, L"言語の設定")));
        Ui::processPendingMessages();
        dialogs = Ui::Testing::takeDialogs();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_GT(before, 0u);
    EXPECT_EQ(stored, (std::vector<std::wstring>{L"English", L""}));
    // If a rebuild added its commands without removing the old ones, the count would grow with
    // each of the two switches. Equal counts together with equal id sets mean that the commands
    // were replaced one for one.
    EXPECT_EQ(counts, (std::vector<std::size_t>{before, before}));
    ASSERT_EQ(idsAfter.size(), 2u);
    EXPECT_EQ(idsAfter[0], idsBefore);
    EXPECT_EQ(idsAfter[1], idsBefore);
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[2], dialogs[0]);
}

}  // namespace

namespace {

TEST_F(ProgramLifecycleTest, MenuDefinitionsConfirmedInTheDialogsSurviveTheSettingsFile) {
    std::wstring fontName, effectName;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        // The same steps run for two dialogs whose rows differ in type: a font row carries its
        // display name, an effect row its definition.
        for (const bool fonts : {true, false}) {
            if (fonts) {
                Dialog::FontMenuDialog dialog;
                Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
                    // The row items are changed directly instead of through clicks. The label, the
                    // tick and the order are three separate things that OK must bring into the
                    // settings together.
                    auto rows = dialog.list->getItemViewList();
                    ASSERT_FALSE(rows.empty());
                    rows.back()->label = L"試験";
                    rows.back()->visible = 0;
                    fontName = rows.back()->displayName;
                    // Rotating over reverse iterators by one moves the last element to the front
                    // and shifts the others back: A, B, C becomes C, A, B. The edited row is
                    // therefore expected with order 0.
                    dialog.rearrange(
                        [](auto& order) { std::rotate(order.rbegin(), order.rbegin() + 1, order.rend()); });
                    pressOk(handle);
                });
                ASSERT_TRUE(dialog.show());
            } else {
                Dialog::EffectMenuDialog dialog;
                Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
                    auto rows = dialog.list->getItemViewList();
                    ASSERT_FALSE(rows.empty());
                    rows.back()->label = L"試験";
                    rows.back()->visible = 0;
                    effectName = rows.back()->define->getName();
                    dialog.rearrange(
                        [](auto& order) { std::rotate(order.rbegin(), order.rbegin() + 1, order.rend()); });
                    pressOk(handle);
                });
                ASSERT_TRUE(dialog.show());
            }
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    // The names are filled in by the dialog answers; empty ones would mean that an answer did not
    // run, and the search below would look for a section without a name.
    ASSERT_FALSE(fontName.empty());
    ASSERT_FALSE(effectName.empty());
    const std::string ini = savedIni();
    {
        const std::string section = "[Font." + System::wideToUtf8(fontName) + "]";
        const std::size_t at = ini.find(section);
        ASSERT_NE(at, std::string::npos) << section;
        // The section's body runs up to the next line that begins with "[". Searching from at + 1
        // keeps the search off this header. For the last section find gives npos, the length
        // becomes very large and substr stops at the end of the text.
        const std::string body = ini.substr(at, ini.find("\n[", at + 1) - at);
        EXPECT_NE(body.find("label=" + System::wideToUtf8(L"試験")), std::string::npos) << body;
        EXPECT_NE(body.find("order=0"), std::string::npos) << body;
        EXPECT_NE(body.find("hide=1"), std::string::npos) << body;
    }
    // The part before the dot is left out of the search, because the rows hold both effects and
    // aliases and the last one may be of either kind.
    const std::size_t at = ini.find("." + System::wideToUtf8(effectName) + "]");
    ASSERT_NE(at, std::string::npos);
    const std::string body = ini.substr(at, ini.find("\n[", at + 1) - at);
    EXPECT_NE(body.find("hide=1"), std::string::npos) << body;
    EXPECT_NE(body.find("order=0"), std::string::npos) << body;
}

// A hand-edited mobrix2.ini reaches the installed registry's entries at start (an order that is no number
// keeps the default, any non-zero hide hides), and at exit every entry of every kind has its section with
// all three keys, defaults included, so what was read comes back the same at the next start.
TEST_F(ProgramLifecycleTest, HandEditedMenuDefinitionsAreReadAtStartAndEveryEntryIsWrittenBack) {
    // Written before runProgram, since the settings are read at the start. The two entries cover
    // the unusual values: a backslash in a label, an order that is no number, a negative order, an
    // empty label, and hide as -1 and as 2.
    dir.write("data/mobrix2.ini",
              "[Movement.直線移動]\nlabel=A\\B\norder=abc\nhide=-1\n"
              "[Effect.スクリプト制御]\nlabel=\norder=-5\nhide=2\n");
    // The values are copied into this struct, as the registry's definitions belong to the running
    // program and are read before it ends.
    struct Read {
        std::wstring label;
        std::int32_t order = 0, orderDefault = 0, hide = 0;
    };
    Read movement, effect;
    std::vector<std::string> sections;
    Probe::begin = [&] {
        Effect::EffectService* registry = Effect::EffectService::instance();
        ASSERT_NE(registry, nullptr);
        const auto read = [](const Menu::MenuDefineBase& define) {
            return Read{define.label.value(), define.order.value(), define.order.defaultValue, define.hide.value()};
        };
        movement = read(registry->findMovement(L"直線移動"));
        effect = read(registry->findEffect(L"スクリプト制御"));
        // Collects the section name of every entry of every kind while the registry exists:
        // effects, aliases, movements, parameter presets, preset colours and fonts. The saved file
        // is compared with this list afterwards.
        for (const auto& [key, define] : registry->effects) sections.push_back(define.section);
        for (const auto& alias : registry->aliases) sections.push_back(alias->section);
        for (const auto& [key, define] : registry->movements) sections.push_back(define.section);
        for (const auto& [key, define] : registry->movementParams.presets) sections.push_back(define.section);
        for (const auto& [key, define] : registry->palettes.presetColors) sections.push_back(define.section);
        const Media::FontManager* fonts = System::Singleton<Media::FontManager>::instance();
        ASSERT_NE(fonts, nullptr);
        for (const Media::FontDefine* font : fonts->getFontDefineList()) sections.push_back(font->section);
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);

    EXPECT_EQ(movement.label, L"A\\B");
    // "abc" is no number, so the order must equal the built-in default, which is read from the
    // definition itself and not written here as a fixed number.
    EXPECT_EQ(movement.order, movement.orderDefault);
    EXPECT_EQ(movement.hide, -1);
    EXPECT_EQ(effect.label, L"");
    EXPECT_EQ(effect.order, -5);
    EXPECT_EQ(effect.hide, 2);

    // The file written beforehand had two sections. More than two names make sure that the check
    // below also covers entries that were not mentioned there.
    ASSERT_GT(sections.size(), 2u);
    System::IniFile saved;
    saved.loadMemory(savedIni());
    for (const std::string& section : sections) {
        ASSERT_TRUE(saved.hasSection(section)) << section;
        for (const char* key : {"label", "order", "hide"})
            EXPECT_NE(saved.getSection(section).section->find(key), nullptr) << section << " " << key;
    }
    // A missing key gives "<missing>" and not an empty text, so that the effect's label, which is
    // expected to be empty, cannot pass by being absent.
    const auto value = [&](const char* section, const char* key) {
        const System::IniFile::VALUE* found = saved.getSection(section).section->find(key);
        return found ? found->text.str() : std::string("<missing>");
    };
    EXPECT_EQ(value("Movement.直線移動", "label"), "A\\B");
    // The unusable "abc" is not written back: the file now has the default number. The hide values
    // -1 and 2, on the other hand, keep their exact numbers and are not reduced to 1.
    EXPECT_EQ(value("Movement.直線移動", "order"), std::to_string(movement.orderDefault));
    EXPECT_EQ(value("Movement.直線移動", "hide"), "-1");
    EXPECT_EQ(value("Effect.スクリプト制御", "label"), "");
    EXPECT_EQ(value("Effect.スクリプト制御", "order"), "-5");
    EXPECT_EQ(value("Effect.スクリプト制御", "hide"), "2");
}

}  // namespace

namespace {

// Replaces a field's text as the user does: focus, select all, erase, type.
void retype(Ui::ControlHandle field, const std::wstring& text) {
    // Real key presses matter here, because the field then applies its own filter: letters typed
    // into a number field do not arrive. Setting the text directly would get round that filter.
    // With an empty text the field is left empty.
    Ui::setControlFocus(field);
    Ui::Testing::pressKey('A', false, true);
    Ui::Testing::pressKey(Ui::VirtualKey::Back);
    Ui::Testing::typeText(text);
}

// Moves a list's choice by steps with the arrow keys.
void step(Ui::ControlHandle list, int steps) {
    // A positive number moves down, a negative one up, and 0 just gives the list the focus. The
    // result depends on where the choice stands when the dialog opens, so callers count from the
    // default entry.
    Ui::setControlFocus(list);
    for (int i = 0; i < std::abs(steps); ++i)
        Ui::Testing::pressKey(steps > 0 ? Ui::VirtualKey::Down : Ui::VirtualKey::Up);
}

// What a dialog shows: its title, then each label, field, list (choice: entries) and button in order.
std::vector<std::wstring> shownRows(Ui::ControlHandle dialog) {
    // The text form tells the kinds apart: a label is plain, a field is in brackets, so an empty
    // one reads "[]", and a list reads as its position and entries, as in "0: 無効 有効". Separators
    // are left out.
    std::vector<std::wstring> rows{Ui::dialogTitle(dialog)};
    for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
        std::wstring row = Ui::controlText(control);
        if (Ui::kindOf(control) == Ui::ControlKind::ComboBox) {
            row = std::to_wstring(Ui::comboSelection(control)) + L":";
            for (const std::wstring& entry : Ui::comboItems(control)) row += L" " + entry;
        } else if (Ui::kindOf(control) == Ui::ControlKind::Edit) {
            row = L"[" + row + L"]";
        }
        if (Ui::kindOf(control) != Ui::ControlKind::Separator) rows.push_back(row);
    }
    return rows;
}

// The body of a section of the saved settings, "key=value" lines ended by "\n".
std::string iniSection(std::string ini, const std::string& section) {
    // Carriage returns are removed first, so that the searches for "\n" work with either kind of
    // line end. The text is taken by value because it is changed here.
    ini.erase(std::remove(ini.begin(), ini.end(), '\r'), ini.end());
    const std::size_t at = ini.find("[" + section + "]\n");
    if (at == std::string::npos) return {};
    const std::size_t end = ini.find("\n[", at + 1);
    // The length includes the line break before the next header, so the last line of the section
    // also ends with "\n". From "[A]\nx=1\n[B]" this gives "[A]\nx=1\n". Without the extra
    // character a search for a whole line would miss the last one.
    return ini.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
}

// The four settings dialogs of the Setting menu, driven by keys: each shows its rows with the defaults, a
// typed change that is cancelled (Escape or the close box) leaves every setting as it was, and the values
// confirmed with OK are written to mobrix2.ini under their sections and keys. "ダイアログをEnterキーで決定"
// set to "する" lets Enter confirm the next dialog that is opened.
TEST_F(ProgramLifecycleTest, TheSettingMenusDialogsShowTheDefaultsAndWriteOnlyWhatOkConfirms) {
    std::vector<std::vector<std::wstring>> shown;
    std::vector<std::string> states;
    std::vector<std::wstring> tips;
    std::vector<std::string> closedByEnter;
    std::wstring spaceName;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Cache::CacheService& caches = *Cache::CacheService::instance();
        Plugin::InputService& input = *Plugin::InputService::instance();
        Render::RenderService& render = *System::Singleton<Render::RenderService>::instance();
        Setting::SettingService& settings = *System::Singleton<Setting::SettingService>::instance();
        Edit::EditOptions& o = System::Singleton<Edit::EditService>::instance()->options();
        Media::Direct3DService& gpu = *Media::Direct3DService::instance();
        System::Log::Logger& logger = *System::Singleton<System::Log::Logger>::instance();
        // The settings of the four dialogs as they stand.
        const auto state = [&] {
            // All settings go into one string, so a single comparison tells whether anything
            // changed. The comma after each value keeps neighbours apart: 1 and 23 do not look
            // like 12 and 3.
            std::string text;
            for (const std::int32_t value : {caches.image.cacheSize.value(),
                                             caches.audio.cacheSize.value(),
                                             caches.waveform.cacheSize.value(),
                                             caches.model.cacheSize.value(),
                                             caches.vram.cacheSize.value(),
                                             input.fileHandleMax.value(),
                                             render.player().bufferTime.value(),
                                             o.moveFrameSelectRangeMode.value(),
                                             settings.enableEnterSubmit.value(),
                                             o.altLeftClickToRightClick.value(),
                                             settings.dragAutoScrollRatio.value(),
                                             o.mediaMoveDelta.value(),
                                             o.mediaZoomDelta.value(),
                                             o.mediaRotateDelta.value(),
                                             gpu.outputYUVColorRange.value(),
                                             logger.viewLogLevel.value(),
                                             logger.fileLogLevel.value(),
                                             logger.debuggerLogLevel.value(),
                                             logger.maxViewLine.value(),
                                             logger.maxFileNum.value()})
                text += std::to_string(value) + ",";
            for (const std::wstring& value :
                 {o.customMoveFrameA.value(), o.customMoveFrameB.value(), o.customMoveFrameC.value(),
                  o.customMoveFrameD.value(), o.outputCompleteSoundFile.value(), gpu.outputYUVColorSpace.value()})
                text += System::wideToUtf8(value) + ",";
            return text;
        };
        const std::string before = state();
        // Entry 2 is where outputRows below arrives with two steps down from entry 0, so this is
        // the name that the settings file must hold in the end.
        spaceName = Dialog::OutputFileSettingDialog::colorSpaceEntries().at(2);
        const std::wstring sound = System::utf8ToWide((dir.path() / "done.wav").string());

        // Each dialog's changes; confirm: OK (or Enter), else Escape or the close box.
        const auto cacheRows = [&](Ui::ControlHandle dialog) {
            const auto edits = controlsOf(dialog, Ui::ControlKind::Edit);
            // The texts follow the dialog's rows: image, audio, waveform, model, VRAM, file
            // handles, buffering time. Each differs from its default, so any that gets stored
            // after a cancel would be noticed.
            int i = 0;
            for (const std::wstring typed : {L"1000", L"20", L"30", L"40", L"0", L"7", L"2500"})
                retype(edits.at(i++), typed);
        };
        const auto generalRows = [&](Ui::ControlHandle dialog) {
            const auto lists = controlsOf(dialog, Ui::ControlKind::ComboBox);
            // One step up from position 1 and one step down from 0 in the other two lists give the
            // 0, 1 and 1 that are looked for in the "Edit" section. The second of them is the
            // setting that allows Enter to confirm.
            step(lists.at(0), -1);
            step(lists.at(1), 1);
            step(lists.at(2), 1);
            const auto edits = controlsOf(dialog, Ui::ControlKind::Edit);
            int i = 0;
            // The first four are the scroll ratio and the three media steps, then come the custom
            // moves A to D, the second of them in frames.
            for (const std::wstring typed : {L"77", L"2", L"3", L"4", L"1.5", L"2f", L"10", L"0"})
                retype(edits.at(i++), typed);
        };
        const auto outputRows = [&](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle button : controlsOf(dialog, Ui::ControlKind::Button))
                if (Ui::controlText(button) == L"ファイル") {
                    // The chosen path is expected to pass from the picker into the sound field,
                    // and from there into the settings on OK; it is not typed anywhere.
                    Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, sound});
                    Ui::Testing::clickControl(button);
                }
            const auto lists = controlsOf(dialog, Ui::ControlKind::ComboBox);
            step(lists.at(0), 2);
            step(lists.at(1), 1);
        };
        const auto logRows = [&](Ui::ControlHandle dialog) {
            const auto lists = controlsOf(dialog, Ui::ControlKind::ComboBox);
            // From the defaults 2, 4 and 0 these steps lead to 3, 3 and 1, the levels that the
            // "Logger" section must hold at the end.
            step(lists.at(0), 1);
            step(lists.at(1), -1);
            step(lists.at(2), 1);
            const auto edits = controlsOf(dialog, Ui::ControlKind::Edit);
            retype(edits.at(0), L"50");
            retype(edits.at(1), L"9");
        };
        struct Opened {
            const wchar_t* label;
            std::function<void(Ui::ControlHandle)> rows;
        };
        // The order matters: the general dialog comes second and allows Enter, so the two dialogs
        // after it can be confirmed that way while the first two cannot.
        const std::vector<Opened> dialogs{{L"キャッシュサイズの設定", cacheRows},
                                          {L"共通操作の設定", generalRows},
                                          {L"ファイル出力の設定", outputRows},
                                          {L"ログの設定", logRows}};
        enum Answer { Escape, CloseBox, Ok };
        // The two cancelling rounds come first and OK last, because all three are compared with
        // the same state from the beginning, and OK changes it for good.
        for (const Answer answer : {Escape, CloseBox, Ok}) {
            for (const Opened& opened : dialogs) {
                const std::uint32_t id = barItemId(mainWindow, opened.label);
                ASSERT_NE(id, 0u) << System::wideToUtf8(opened.label);
                Ui::Testing::scriptDialogAnswer([&, answer](Ui::ControlHandle dialog) {
                    // The rows are recorded in the first round and before anything is typed, so
                    // they show the defaults; that gives four records, one per dialog.
                    if (answer == Escape) shown.push_back(shownRows(dialog));
                    opened.rows(dialog);
                    if (answer == Escape) {
                        Ui::Testing::pressKey(Ui::VirtualKey::Escape);
                    } else if (answer == CloseBox) {
                        Ui::Testing::closeDialog(dialog);
                    } else {
                        // Enter, which confirms only once the general dialog has allowed it.
                        Ui::Testing::pressKey(Ui::VirtualKey::Return);
                        // Whether Enter did it is read from the dialog's visibility. If it is
                        // still open, OK is pressed, so all four dialogs get confirmed either way
                        // and the list of those closed by Enter stays meaningful.
                        const bool closed = !Ui::isControlVisible(dialog);
                        if (closed) {
                            closedByEnter.push_back(System::wideToUtf8(opened.label));
                        } else {
                            EXPECT_TRUE(pressOk(dialog));
                        }
                    }
                });
                EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
                Ui::processPendingMessages();
            }
            // Judged once per answer, after all four dialogs, so "unchanged" covers the typing in
            // every one of them.
            states.push_back(state() == before ? "unchanged" : "changed");
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    const std::wstring levels = L" NONE VERBOSE INFO WARN ERROR";
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0],
              (std::vector<std::wstring>{L"キャッシュサイズの設定", L"画像キャッシュサイズ [MB]", L"[768]",
                                         L"音声キャッシュサイズ [MB]", L"[64]", L"音声波形キャッシュサイズ [MB]",
                                         L"[64]", L"モデルデータキャッシュサイズ [MB]", L"[64]",
                                         L"VRAMデータキャッシュサイズ [MB]", L"[384]", L"ファイルハンドルキャッシュ数",
                                         L"[20]", L"プレビュー再生のバッファリング時間 [ms]", L"[500]", L"OK"}));
    // The script bounds follow the note; this test leaves them alone.
    ASSERT_GE(shown[1].size(), 25u);
    // The first 25 rows are the title, eleven pairs of label and value, the note, and the label of
    // the first script bound, which marks that the bounds follow directly.
    EXPECT_EQ(std::vector<std::wstring>(shown[1].begin(), shown[1].begin() + 25),
              (std::vector<std::wstring>{L"共通操作の設定",
                                         L"フレーム移動時の範囲選択",
                                         L"1: しない Shiftキーを押しながらフレーム移動した時",
                                         L"ダイアログをEnterキーで決定",
                                         L"0: 決定ボタンが無い時のみ する",
                                         L"Alt+左クリックドラックで右クリックドラック操作",
                                         L"0: しない する",
                                         L"ドラッグ時の自動スクロール速度",
                                         L"[50]",
                                         L"メディア移動量(ショートカットキー)",
                                         L"[1]",
                                         L"メディア拡大量(ショートカットキー)",
                                         L"[1]",
                                         L"メディア回転量(ショートカットキー)",
                                         L"[1]",
                                         L"カスタムフレーム移動A",
                                         L"[5f]",
                                         L"カスタムフレーム移動B",
                                         L"[1]",
                                         L"カスタムフレーム移動C",
                                         L"[30]",
                                         L"カスタムフレーム移動D",
                                         L"[60]",
                                         L"移動量は秒数もしくはフレーム数(\"5f\")で指定出来ます",
                                         L"スクリプトの実行時間の上限 [秒]"}));
    // Built in the form shownRows gives a list, position 0 and then each entry, from the dialog's
    // own entries, since their number is not fixed here.
    std::wstring spaces = L"0:";
    for (const std::wstring& entry : Dialog::OutputFileSettingDialog::colorSpaceEntries()) spaces += L" " + entry;
    EXPECT_EQ(shown[2], (std::vector<std::wstring>{L"ファイル出力の設定", L"ファイル出力完了時のサウンド", L"[]",
                                                   L"ファイル", L"YUV色空間", spaces, L"YUVレンジ", L"0: Limited Full",
                                                   L"ファイル出力時にYUVが利用される場合の設定です", L"OK"}));
    EXPECT_EQ(shown[3],
              (std::vector<std::wstring>{
                  L"ログの設定", L"ログウィンドウの表示対象レベル", L"2:" + levels, L"ログファイルの記録対象レベル",
                  L"4:" + levels, L"OutputDebugStringの出力対象レベル", L"0:" + levels, L"ログウィンドウの最大行数",
                  L"[200]", L"ログファイルの最大ファイル数", L"[5]", L"OK"}));
    EXPECT_EQ(states, (std::vector<std::string>{"unchanged", "unchanged", "changed"}));
    // The cache dialog was opened before Enter was allowed, and the general dialog was itself the
    // one allowing it, so both needed the OK button.
    EXPECT_EQ(closedByEnter,
              (std::vector<std::string>{System::wideToUtf8(L"ファイル出力の設定"), System::wideToUtf8(L"ログの設定")}));

    const std::string ini = savedIni();
    const auto holds = [&](const std::string& section, const std::vector<std::string>& lines) {
        const std::string body = iniSection(ini, section);
        // The line is searched with a line break on both sides, so that "ImageCacheSize=1000" does
        // not match inside a longer number such as 10000 or behind a longer key.
        for (const std::string& line : lines) EXPECT_NE(body.find("\n" + line + "\n"), std::string::npos) << line;
    };
    holds("Cache",
          {"ImageCacheSize=1000", "AudioCacheSize=20", "WaveformCacheSize=30", "ModelCacheSize=40", "VramCacheSize=0"});
    holds("Input", {"FileHandleMax=7"});
    holds("Player", {"BufferTime=2500"});
    holds("Edit", {"MoveFrameSelectRangeMode=0", "EnableEnterSubmit=1", "AltLeftClickToRightClick=1",
                   "DragAutoScrollRatio=77", "MediaMoveDelta=2", "MediaZoomDelta=3", "MediaRotateDelta=4",
                   "CustomMoveFrameA=1.5", "CustomMoveFrameB=2f", "CustomMoveFrameC=10", "CustomMoveFrameD=0",
                   "OutputCompleteSoundFile=" + (dir.path() / "done.wav").string()});
    holds("Direct3D", {"OutputYUVColorSpace=" + System::wideToUtf8(spaceName), "OutputYUVColorRange=1"});
    holds("Logger", {"ViewLogLevel=3", "FileLogLevel=3", "DebuggerLogLevel=1", "MaxViewLine=50", "MaxFileNum=9"});
}

// A colour space name that the user's system.conf lists twice is the first of them, as the export takes it:
// the file output dialog starts on that entry, and OK without a change keeps the name.
TEST_F(ProgramLifecycleTest, TheOutputDialogStartsOnTheFirstColourSettingOfItsName) {
    // The first and third RGB2YUV entries use the same name and the same matrix and differ in the
    // number after the name alone, so a choice by name has two candidates.
    const std::string matrix601 = "0.299,0.587,0.114,-0.168736,-0.331264,0.5,0.5,-0.418688,-0.081312";
    const std::string matrix709 = "0.2126,0.7152,0.0722,-0.114572,-0.385428,0.5,0.5,-0.454153,-0.045847";
    dir.write("data/system.conf",
              "[YUV2RGB]\n0=BT.601,0,1,0,1.402,1,-0.344136,-0.714136,1,1.772,0\n"
              "[RGB2YUV]\n0=BT.601,0," +
                  matrix601 + "\n1=BT.709,720," + matrix709 + "\n2=BT.601,2160," + matrix601 + "\n");
    std::vector<std::string> results;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Media::Direct3DService& gpu = *Media::Direct3DService::instance();
        const std::uint32_t id = barItemId(mainWindow, L"ファイル出力の設定");
        for (const std::wstring stored : {L"BT.601", L"BT.709"}) {
            // The name is set before each opening. Both names have to survive an OK without a
            // change: the doubled one and the one that is unique.
            gpu.outputYUVColorSpace = stored;
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                const Ui::ControlHandle spaces = controlsOf(dialog, Ui::ControlKind::ComboBox).at(0);
                results.push_back(System::wideToUtf8(stored) + ":" + std::to_string(Ui::comboSelection(spaces)) + ":" +
                                  std::to_string(Ui::comboItems(spaces).size()));
                EXPECT_TRUE(pressOk(dialog));
            });
            EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
            Ui::processPendingMessages();
            results.push_back("stored:" + System::wideToUtf8(gpu.outputYUVColorSpace.value()));
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    // The list has the automatic entry and the three from the file, four in all. BT.601 is found
    // at 1, the first of its two places and not at 3, and BT.709 at 2.
    EXPECT_EQ(results, (std::vector<std::string>{"BT.601:1:4", "stored:BT.601", "BT.709:2:4", "stored:BT.709"}));
}

// The cache items reach up to the installed memory as the machine's memory blocks add it up (at least
// 16384 MB), which is more than the kernel leaves to programs. One more, an empty field and letters (which
// the field does not take) are refused under the field with the range, for 3000 ms.
TEST_F(ProgramLifecycleTest, TheCacheDialogReachesUpToTheInstalledMemory) {
    std::int64_t limit = 0;
    std::vector<std::string> results;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        // The expected limit is worked out here from the system's own figures: kilobytes divided
        // by 1024 give megabytes. Where the memory blocks cannot be read, the size the program
        // itself has determined is taken.
        const auto blocks = Platform::Os::memoryBlocksKilobytes("/sys/devices/system/memory");
        const std::int64_t installed = blocks
                                           ? static_cast<std::int64_t>(*blocks / 1024)
                                           : System::Singleton<Setting::SettingService>::instance()->system.memorySize;
        limit = std::max<std::int64_t>(16384, installed);
        Cache::CacheService& caches = *Cache::CacheService::instance();
        const std::uint32_t id = barItemId(mainWindow, L"キャッシュサイズの設定");
        // The three refused texts come before the accepted one, so that the default of 768 is
        // still in place for each refusal.
        for (const std::wstring& typed :
             {std::to_wstring(limit + 1), std::wstring(), std::wstring(L"abc"), std::to_wstring(limit)}) {
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                const Ui::ControlHandle image = controlsOf(dialog, Ui::ControlKind::Edit).at(0);
                retype(image, typed);
                // Read back after typing, to see what the field let through: the letters "abc"
                // leave it empty, so that round ends with the same "[]" as the empty one.
                const std::wstring field = Ui::controlText(image);
                const bool closed = pressOk(dialog);
                std::string result = "[" + System::wideToUtf8(field) + "]:" + (closed ? "ok" : "refused");
                if (!closed) {
                    // The tip's text and duration are read before Escape, while the refusing
                    // dialog is still open.
                    result += ":" + System::wideToUtf8(Window::ToolTips::text()) + ":" +
                              std::to_string(Window::ToolTips::time());
                    Ui::Testing::pressKey(Ui::VirtualKey::Escape);
                }
                // This is read inside the answer, directly after the dialog has closed, and shows
                // 768 for the accepted text as well: the new size is applied after the answer has
                // returned. That it was applied is checked through the store's limit after the
                // loop.
                results.push_back(result + ":" + std::to_string(caches.image.cacheSize.value()));
            });
            EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
            Ui::processPendingMessages();
        }
        results.push_back("limit:" + std::to_string(caches.image.store.limitBytes() >> 20));
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    const std::string range = System::wideToUtf8(L"値が不正です") + " (100 - " + std::to_string(limit) + "):3000:768";
    EXPECT_EQ(results,
              (std::vector<std::string>{"[" + std::to_string(limit + 1) + "]:refused:" + range, "[]:refused:" + range,
                                        "[]:refused:" + range, "[" + std::to_string(limit) + "]:ok:768",
                                        "limit:" + std::to_string(limit)}));
}

// The audio cache holds a file's one-second blocks; lowering its size in the dialog, chosen from the menu
// bar, drops the least recently used at once (a block read again counts as recent), and raising it again
// drops nothing.
TEST_F(ProgramLifecycleTest, LoweringACacheInItsDialogDropsTheLeastRecentlyUsedAtOnce) {
    std::vector<std::string> results;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Cache::CacheService& caches = *Cache::CacheService::instance();
        // 30 seconds of 48 kHz stereo: each block is charged 2 x 48000 x 4 bytes, and 10 MB hold 27 of them.
        const std::string data(std::size_t(30) * 48000 * 4, '\1');
        dir.write("long.wav", Fixture::wave(Fixture::waveFormat(1, 2, 48000, 16), data));
        const std::wstring path = System::utf8ToWide((dir.path() / "long.wav").string());
        // Reading the blocks in order makes block 0 the least recently used and block 29 the
        // latest. Reading block 0 once more below turns it into the latest, so block 1 becomes the
        // first to go.
        for (int b = 0; b < 30; ++b)
            if (!caches.audio.getBlock({path, b})) results.push_back("no block " + std::to_string(b));
        if (!caches.audio.getBlock({path, 0})) results.push_back("block 0 lost");
        // One sign per block and then the bytes charged, so the result tells both which blocks
        // remain and that the store's own total agrees with them.
        const auto held = [&] {
            std::string blocks;
            for (int b = 0; b < 30; ++b) blocks += caches.audio.store.isHeld({path, b}) ? '+' : '-';
            return blocks + ":" + std::to_string(caches.audio.store.heldBytes());
        };
        results.push_back(held());
        const std::uint32_t id = barItemId(mainWindow, L"キャッシュサイズの設定");
        // First down to 10 MB, then up to 64 MB. The second round must show the same blocks as the
        // first, as a larger limit does not bring dropped ones back.
        for (const wchar_t* typed : {L"10", L"64"}) {
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                retype(controlsOf(dialog, Ui::ControlKind::Edit).at(1), typed);
                if (!pressOk(dialog)) {
                    results.push_back("refused");
                    Ui::Testing::pressKey(Ui::VirtualKey::Escape);
                }
            });
            EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
            Ui::processPendingMessages();
            results.push_back(System::wideToUtf8(typed) + ":" + std::to_string(caches.audio.store.limitBytes() >> 20) +
                              ":" + held());
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    // Each block is charged 384000 bytes, so 30 make 11520000. 10 MB are 10485760 bytes, which
    // hold 27 blocks or 10368000 bytes. Three have to go, and these are 1, 2 and 3, because block
    // 0 was read again.
    const std::string all(30, '+'), kept = "+---" + std::string(26, '+');
    EXPECT_EQ(results, (std::vector<std::string>{all + ":11520000", "10:10:" + kept + ":10368000",
                                                 "64:64:" + kept + ":10368000"}));
}

// Every whole-number row of the three dialogs that have them takes both ends of its range and refuses one
// beyond either end under the field with the range, keeping the value stored before.
TEST_F(ProgramLifecycleTest, EveryWholeNumberRowTakesBothEndsOfItsRangeAndRefusesOneBeyond) {
    // The two lists are filled side by side in the same loops, one from what happened and one from
    // the table of ranges, and compared at the end.
    std::vector<std::string> results, expected;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Cache::CacheService& caches = *Cache::CacheService::instance();
        Plugin::InputService& input = *Plugin::InputService::instance();
        Render::RenderService& render = *System::Singleton<Render::RenderService>::instance();
        Setting::SettingService& settings = *System::Singleton<Setting::SettingService>::instance();
        Edit::EditOptions& o = System::Singleton<Edit::EditService>::instance()->options();
        System::Log::Logger& logger = *System::Singleton<System::Log::Logger>::instance();
        // The upper ends depend on the machine and follow the rule of the dialog: the installed
        // memory but at least 16384, and for the VRAM row the graphics memory but at least 4096.
        const std::int32_t memory = std::max<std::int32_t>(16384, settings.system.memorySize);
        const std::int32_t vram =
            static_cast<std::int32_t>(std::max<std::uint32_t>(4096, Media::Direct3DService::instance()->gpuMemory));
        // The setting is held as a reference, so reading it after a dialog gives the value of that
        // moment. The rows must not outlive the services, which is no concern inside the probe.
        struct Row {
            const wchar_t* dialog;
            std::size_t field;  // among the dialog's edit boxes
            std::int32_t minimum, maximum;
            const System::Config::Int& stored;
        };
        const std::vector<Row> rows{
            {L"キャッシュサイズの設定", 0, 100, memory, caches.image.cacheSize},
            {L"キャッシュサイズの設定", 1, 10, memory, caches.audio.cacheSize},
            {L"キャッシュサイズの設定", 2, 10, memory, caches.waveform.cacheSize},
            {L"キャッシュサイズの設定", 3, 10, memory, caches.model.cacheSize},
            {L"キャッシュサイズの設定", 4, 0, vram, caches.vram.cacheSize},
            {L"キャッシュサイズの設定", 5, 5, 200, input.fileHandleMax},
            {L"キャッシュサイズの設定", 6, 100, 30000, render.player().bufferTime},
            {L"共通操作の設定", 0, 5, 500, settings.dragAutoScrollRatio},
            {L"共通操作の設定", 1, 1, 1000, o.mediaMoveDelta},
            {L"共通操作の設定", 2, 1, 1000, o.mediaZoomDelta},
            {L"共通操作の設定", 3, 1, 1000, o.mediaRotateDelta},
            {L"ログの設定", 0, 1, 10000, logger.maxViewLine},
            {L"ログの設定", 1, 1, 100, logger.maxFileNum},
        };
        // Opens the dialog from the Setting menu, puts the texts into the fields (a minus sign is pasted, the
        // field takes no typed one) and presses OK; on a refusal returns the tip and leaves with Escape.
        const auto confirm = [&](const wchar_t* dialog,
                                 const std::vector<std::pair<std::size_t, std::wstring>>& texts) {
            // The result is "ok" or the tip with its duration, so one comparison covers whether
            // the value was refused, with which range, and for how long the tip stands.
            std::string outcome;
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
                const auto edits = controlsOf(handle, Ui::ControlKind::Edit);
                for (const auto& [field, text] : texts) {
                    if (text.starts_with(L"-"))
                        Ui::setControlText(edits.at(field), text);
                    else
                        retype(edits.at(field), text);
                }
                if (pressOk(handle)) {
                    outcome = "ok";
                } else {
                    outcome =
                        System::wideToUtf8(Window::ToolTips::text()) + ":" + std::to_string(Window::ToolTips::time());
                    Ui::Testing::pressKey(Ui::VirtualKey::Escape);
                }
            });
            // The answer captures the outcome by reference, which holds because the dialog is
            // opened, answered and closed before this function returns.
            EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, barItemId(mainWindow, dialog)));
            Ui::processPendingMessages();
            return outcome;
        };
        for (const wchar_t* dialog : {L"キャッシュサイズの設定", L"共通操作の設定", L"ログの設定"}) {
            // Both ends at once for all the dialog's rows; then one beyond each end, one row at a time.
            for (const bool lower : {false, true}) {
                // All rows of the dialog are filled in one go, so that an "ok" vouches for every
                // row at that end.
                std::vector<std::pair<std::size_t, std::wstring>> texts;
                for (const Row& row : rows)
                    if (std::wstring_view(row.dialog) == dialog)
                        texts.emplace_back(row.field, std::to_wstring(lower ? row.minimum : row.maximum));
                const std::string outcome = confirm(dialog, texts);
                for (const Row& row : rows) {
                    if (std::wstring_view(row.dialog) != dialog) continue;
                    // The upper ends are confirmed first and the lower ones second. Every row is
                    // therefore left at its minimum, and that is the value the refusals further
                    // down must find unchanged.
                    const std::int32_t end = lower ? row.minimum : row.maximum;
                    results.push_back(System::wideToUtf8(dialog) + "#" + std::to_string(row.field) + ":" +
                                      std::to_string(end) + ":" + outcome + ":" + std::to_string(row.stored.value()));
                    expected.push_back(System::wideToUtf8(dialog) + "#" + std::to_string(row.field) + ":" +
                                       std::to_string(end) + ":ok:" + std::to_string(end));
                }
            }
            for (const Row& row : rows) {
                if (std::wstring_view(row.dialog) != dialog) continue;
                const std::string tip = System::wideToUtf8(L"値が不正です") + " (" + std::to_string(row.minimum) +
                                        " - " + std::to_string(row.maximum) + "):3000";
                // The numbers are widened to 64 bits before one is taken or added. For the file
                // handles, with 5 to 200, this gives 4 and 201; for VRAM, with a minimum of 0, it
                // gives -1, which is why the helper has to paste texts with a minus sign.
                for (const std::int64_t beyond : {std::int64_t{row.minimum} - 1, std::int64_t{row.maximum} + 1}) {
                    // One field is changed and the others keep their stored minimum, which is
                    // valid, so the refusal can come from this row alone.
                    const std::string outcome = confirm(dialog, {{row.field, std::to_wstring(beyond)}});
                    results.push_back(System::wideToUtf8(dialog) + "#" + std::to_string(row.field) + ":" +
                                      std::to_string(beyond) + ":" + outcome + ":" +
                                      std::to_string(row.stored.value()));
                    expected.push_back(System::wideToUtf8(dialog) + "#" + std::to_string(row.field) + ":" +
                                       std::to_string(beyond) + ":" + tip + ":" + std::to_string(row.minimum));
                }
            }
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    // Thirteen rows with four values each: both ends and one beyond either end. The count guards
    // against a dialog title that matches no row, which would leave values out of both lists
    // without a difference.
    EXPECT_EQ(expected.size(), 13u * 4u);
    EXPECT_EQ(results, expected);
}

}  // namespace

namespace {

// A menu as lines: each entry's text, a sub-menu as "label/" followed by its entries under "label/".
void menuLines(const Window::MenuModel& model, const std::wstring& prefix, std::vector<std::wstring>& out) {
    for (const Window::MenuEntry& entry : model.entries) {
        // Separators are skipped, so the lines hold entries alone and can be compared with a plain
        // list of names.
        if (entry.type == Window::MenuEntry::Type::kSeparator) continue;
        out.push_back(prefix + entry.text + (entry.subMenu ? L"/" : L""));
        // The path grows with the depth: an entry X in a sub-menu S becomes "S/X", behind the line
        // "S/" for the sub-menu itself.
        if (entry.subMenu) menuLines(*entry.subMenu, prefix + entry.text + L"/", out);
    }
}

// The preset colour menu's dialog, opened from the Setting menu, lists the colours in their menu order; a
// colour ticked off there and confirmed leaves the menu but keeps its place and label, and ticking it on
// again puts it back where it was.
TEST_F(ProgramLifecycleTest, AColourSwitchedOffInItsMenuDialogLeavesTheMenuAndComesBackInItsPlace) {
    std::vector<std::wstring> names, rows;
    std::vector<std::vector<std::wstring>> menus;
    std::vector<std::string> states;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Effect::PaletteManager& palettes = Effect::EffectService::instance()->palettes;
        const std::vector<const Effect::PresetColorDefine*> colours = palettes.getPresetColorList();
        // The test works on the second colour, and at least one on either side is needed to see
        // that it returns between them and not at an end.
        ASSERT_GE(colours.size(), 3u);
        for (const Effect::PresetColorDefine* colour : colours) names.push_back(colour->getDisplayName());
        // The list hands out pointers to const, while the definitions themselves belong to the
        // palette manager and can be changed. The cast is needed to set a label, which has to
        // survive the switching off and on.
        Effect::PresetColorDefine& second = const_cast<Effect::PresetColorDefine&>(*colours[1]);
        second.label = L"試験";
        // Builds the menu afresh on each call and notes the second colour's order, label and hide
        // with it, so each picture of the menu has the matching settings beside it.
        const auto readMenu = [&] {
            Window::RootMenu root;
            Menu::appendPresetColorMenu(root, [](Effect::PresetColorDefine*) {});
            std::vector<std::wstring> lines;
            menuLines(root.model(), L"", lines);
            menus.push_back(lines);
            states.push_back(std::to_string(second.order.value()) + ":" + System::wideToUtf8(second.label.value()) +
                             ":" + std::to_string(second.hide.value()));
        };
        readMenu();
        const std::uint32_t id = barItemId(mainWindow, L"プリセット色メニューの設定");
        ASSERT_NE(id, 0u);
        // Both rounds do the same click on the same row: the first takes the tick away and the
        // second sets it again. This works because the hidden colour keeps its row in the dialog.
        for (int round = 0; round < 2; ++round) {
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                const Ui::ControlHandle list = controlsOf(dialog, Ui::ControlKind::ListView).at(0);
                if (round == 0) {
                    rows.push_back(Ui::dialogTitle(dialog));
                    for (int row = 0; row < Ui::listRowCount(list); ++row)
                        rows.push_back(
                            reinterpret_cast<Dialog::DialogItemListViewBase::Item*>(Ui::listRowParam(list, row))
                                ->getText(0));
                }
                // The tick box sits at the left end of the first column.
                const Ui::Rect row = Ui::listRowRect(list, 1);
                // Row 1 is the second colour, as the dialog lists them in menu order. The click
                // lands 8 pixels from the left, half way down the row.
                Ui::Testing::clickControl(list, 8, row.y + row.height / 2);
                EXPECT_TRUE(pressOk(dialog));
            });
            EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
            Ui::processPendingMessages();
            readMenu();
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_GE(names.size(), 3u);
    std::vector<std::wstring> expectedRows{L"プリセット色メニューの設定"};
    expectedRows.insert(expectedRows.end(), names.begin(), names.end());
    EXPECT_EQ(rows, expectedRows);
    ASSERT_EQ(menus.size(), 3u);
    std::vector<std::wstring> withSecond(names.begin(), names.end()), withoutSecond(names.begin(), names.end());
    withSecond.erase(withSecond.begin() + 1);
    // A label makes a sub-menu: the colour is not listed directly but under "試験/", with its own
    // name inside. One entry is therefore replaced by two lines.
    withSecond.insert(withSecond.begin() + 1, {L"試験/", L"試験/" + names[1]});
    withoutSecond.erase(withoutSecond.begin() + 1);
    EXPECT_EQ(menus[0], withSecond);
    EXPECT_EQ(menus[1], withoutSecond);
    EXPECT_EQ(menus[2], withSecond);
    // The order stays 1 and the label stays in place throughout; hide alone goes from 0 to 1 and
    // back. A dialog that renumbered the entries without the hidden one would show up here.
    EXPECT_EQ(states, (std::vector<std::string>{"1:試験:0", "1:試験:1", "1:試験:0"}));
}

}  // namespace

namespace {

// The five menu definition dialogs of the Setting menu: each under its title, a search row above a list 640
// high in all, the columns "項目(表示順)" 400 and "ラベル" 240 wide, at least 600 wide, and one row per entry
// in menu order, ticked unless the entry is hidden. The object menu's rows are every effect and alias but
// the filter objects' entries.
TEST_F(ProgramLifecycleTest, TheMenuDefinitionDialogsListTheirEntriesInMenuOrderUnderTheirLayout) {
    // What one dialog shows while it is open. The widths keep their 0 when the list has no rows,
    // as they are measured on a cell.
    struct Seen {
        std::wstring title, cue, columns;
        int listHeight = 0, firstWidth = 0, secondWidth = 0, dialogWidth = 0;
        std::vector<std::wstring> rows;
    };
    std::vector<Seen> seen;
    std::vector<std::vector<std::wstring>> expected;
    int filterObjects = 0;
    const std::vector<const wchar_t*> titles{L"オブジェクト追加メニューの設定", L"トラックバー移動メニューの設定",
                                             L"時間制御メニューの設定", L"プリセット色メニューの設定",
                                             L"フォントメニューの設定"};
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Effect::EffectService& registry = *Effect::EffectService::instance();
        Media::FontManager& fonts = *System::Singleton<Media::FontManager>::instance();
        // Each kind's entries in menu order; the second of each is hidden beforehand.
        std::vector<Menu::MenuDefineBase*> effects;
        for (auto& [key, define] : registry.effects) {
            // Filter objects are counted as well as left out, so that the test can prove at the
            // end that there were some to leave out.
            if (define.isFilterObject()) ++filterObjects;
            if (!define.isFilterObject()) effects.push_back(&define);
        }
        for (auto& alias : registry.aliases)
            if (!alias->isFilterObject()) effects.push_back(alias.get());
        // Entries are compared by their order first and by the default order when that is equal.
        // The sort is stable, so entries equal in both keep the sequence in which they were
        // collected, effects before aliases.
        std::stable_sort(effects.begin(), effects.end(),
                         [](const Menu::MenuDefineBase* a, const Menu::MenuDefineBase* b) {
                             return std::pair(a->order.value(), a->order.defaultValue) <
                                    std::pair(b->order.value(), b->order.defaultValue);
                         });
        // The kinds stand in the same sequence as the titles. The last place stays empty at first
        // and is filled from the font manager further down.
        std::vector<std::vector<Menu::MenuDefineBase*>> kinds{effects, {}, {}, {}, {}};
        for (Menu::MenuDefineBase* define : registry.getMovementList()) kinds[1].push_back(define);
        for (const Menu::MenuDefineBase* define : registry.movementParams.getParamsList())
            kinds[2].push_back(const_cast<Menu::MenuDefineBase*>(define));
        for (const Menu::MenuDefineBase* define : registry.palettes.getPresetColorList())
            kinds[3].push_back(const_cast<Menu::MenuDefineBase*>(define));
        for (std::vector<Menu::MenuDefineBase*>& kind : kinds) {
            // Hiding the second entry makes sure that a list contains an unticked row. A kind with
            // fewer than two entries is left as it is.
            if (kind.size() > 1) kind[1]->hide = 1;
            std::vector<std::wstring> rows;
            for (const Menu::MenuDefineBase* define : kind)
                rows.push_back(define->getDisplayName() + (define->hide.value() ? L":off" : L":on"));
            expected.push_back(rows);
        }
        // The fonts come from the font manager in their menu order. Their rows go into the fifth
        // list, which the loop above has added as an empty one.
        const std::vector<Media::FontDefine*> fontList = fonts.getFontDefineList();
        if (fontList.size() > 1) fontList[1]->hide = 1;
        for (const Media::FontDefine* font : fontList)
            expected.back().push_back(font->getDisplayName() + (font->hide.value() ? L":off" : L":on"));

        for (const wchar_t* title : titles) {
            const std::uint32_t id = barItemId(mainWindow, title);
            ASSERT_NE(id, 0u) << System::wideToUtf8(title);
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                Seen s;
                s.title = Ui::dialogTitle(dialog);
                s.dialogWidth = Ui::dialogGeometry(dialog).width;
                const Ui::ControlHandle search = controlsOf(dialog, Ui::ControlKind::Edit).at(0);
                const Ui::ControlHandle list = controlsOf(dialog, Ui::ControlKind::ListView).at(0);
                s.cue = Ui::cueBanner(search);
                const Ui::Rect top = Ui::controlRect(search), body = Ui::controlRect(list);
                // Measured from the top of the search row to the bottom of the list, so the 640
                // include the search row and the gap between the two.
                s.listHeight = body.y + body.height - top.y;
                for (int column = 0; column < Ui::listColumnCount(list); ++column)
                    s.columns += Ui::listColumnText(list, column) + L";";
                if (Ui::listRowCount(list) > 0) {
                    // The second column begins where the first one ends, so its x position is the
                    // width of the first. At least one row is needed to have a cell to measure.
                    s.firstWidth = Ui::listCellRect(list, 0, 1).x;
                    s.secondWidth = Ui::listCellRect(list, 0, 1).width;
                }
                for (int row = 0; row < Ui::listRowCount(list); ++row)
                    s.rows.push_back(std::wstring(reinterpret_cast<Dialog::DialogItemListViewBase::Item*>(
                                                      Ui::listRowParam(list, row))
                                                      ->getText(0)) +
                                     (Ui::listTick(list, row) ? L":on" : L":off"));
                seen.push_back(s);
                // Escape leaves the definitions as they are, so the next dialog is compared with
                // the same expected state.
                Ui::Testing::pressKey(Ui::VirtualKey::Escape);
            });
            EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
            Ui::processPendingMessages();
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_EQ(seen.size(), titles.size());
    ASSERT_EQ(expected.size(), titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(System::wideToUtf8(titles[i]));
        EXPECT_EQ(seen[i].title, titles[i]);
        EXPECT_EQ(seen[i].cue, L"検索");
        EXPECT_EQ(seen[i].listHeight, 640);
        EXPECT_EQ(seen[i].columns, L"項目(表示順);ラベル;");
        EXPECT_GE(seen[i].dialogWidth, 600);
        EXPECT_EQ(seen[i].rows, expected[i]);
        // Widths were measured only where the list had rows, so they are compared under the same
        // condition.
        if (!expected[i].empty()) {
            EXPECT_EQ(seen[i].firstWidth, 400);
            EXPECT_EQ(seen[i].secondWidth, 240);
        }
    }
    // The object, movement, colour and font menus have entries wherever the program runs.
    for (const std::size_t kind : {0u, 1u, 3u, 4u}) EXPECT_GT(expected[kind].size(), 1u) << kind;
    // Without a filter object in the registry, leaving them out of the object menu would not have
    // been tested at all.
    EXPECT_GT(filterObjects, 0);
}

}  // namespace

namespace {

// The backup and display dialogs opened from the menu bar show their rows in order, with the defaults; the
// display dialog's note stands in the value column beside a blank label.
TEST_F(ProgramLifecycleTest, TheBackupAndDisplayDialogsShowTheirRowsWithTheDefaults) {
    std::vector<std::vector<std::wstring>> shown;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        // Both dialogs are opened through their items in the menu bar, so the labels there and the
        // connection of each item to its dialog are covered along with the rows.
        for (const wchar_t* label : {L"バックアップ履歴の設定", L"画面の設定"}) {
            const std::uint32_t id = barItemId(mainWindow, label);
            ASSERT_NE(id, 0u) << System::wideToUtf8(label);
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                // The rows are recorded before anything is touched, and Escape then closes the
                // dialog without storing.
                shown.push_back(shownRows(dialog));
                Ui::Testing::pressKey(Ui::VirtualKey::Escape);
            });
            EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, id));
            Ui::processPendingMessages();
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_EQ(shown.size(), 2u);
    // In the form of shownRows, "0: 無効 有効" means that the resume setting starts switched off, and
    // "1: 無効 有効" that the automatic backup starts switched on, with an interval of 5 minutes and
    // at most 20 files.
    EXPECT_EQ(shown[0], (std::vector<std::wstring>{L"バックアップ履歴の設定", L"編集レジューム", L"0: 無効 有効",
                                                   L"自動バックアップ", L"1: 無効 有効", L"バックアップの間隔(分)",
                                                   L"[5]", L"バックアップファイルの最大数", L"[20]",
                                                   L"ファイル履歴の最大数", L"[10]", L"OK"}));
    EXPECT_EQ(shown[1], (std::vector<std::wstring>{L"画面の設定", L"高DPI表示", L"1: 固定サイズ表示 拡大サイズ表示",
                                                   L" ", L"アプリケーションの再起動後に反映されます", L"OK"}));
}

}  // namespace
