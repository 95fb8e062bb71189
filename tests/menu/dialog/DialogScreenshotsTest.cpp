// The scene, shortcut key, effect menu and install dialogs drawn as they open: each item's rectangle holds
// more than the background. With MOBRIX_SCREENSHOT_DIR set the pictures are written there as scene.png,
// shortcut.png, effect-menu.png and trust.png (scripts/dialog-screenshot.sh runs this under Xvfb).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "menu/DialogHelpers.h"
#include "menu/dialog/ConfirmTrustModule.h"
#include "menu/dialog/MenuDefineDialog.h"
#include "menu/dialog/ShortcutKeyDialog.h"
#include "platform/imaging/ImageCodec.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/dialog/CommandDialogViews.h"

namespace {

using namespace DialogTest;
namespace Vk = Ui::VirtualKey;

// Pixels lie row by row without padding, so the pixel at x, y has the index y * width + x. A width
// of 0 means that nothing was grabbed, which the tests use as their guard.
struct Picture {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
};

Picture grab(Ui::ControlHandle dialog) {
    Picture picture;
    picture.pixels = Ui::Testing::grabDialog(dialog, &picture.width, &picture.height);
    return picture;
}

// The distinct colours inside a control's rectangle.
std::size_t coloursIn(const Picture& picture, Ui::ControlHandle control) {
    // The rectangle is used directly as picture coordinates, so both must share the same origin.
    // The loops clip it to the picture: y = -3 with a height of 10 reads rows 0 to 6. A control
    // fully outside gives 0 colours and so fails the drawn check.
    const Ui::Rect r = Ui::controlRect(control);
    std::set<std::uint32_t> colours;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, picture.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, picture.width); ++x)
            colours.insert(picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)]);
    return colours.size();
}

// Without the environment variable nothing is written, and the tests are left with their checks
// alone. The folder must already exist, because opening a stream creates the file but no
// directories.
void write(const Picture& picture, const char* name) {
    const char* folder = std::getenv("MOBRIX_SCREENSHOT_DIR");
    if (!folder) return;
    // The encoder takes bytes, hence the cast and the row length of width * 4: a picture 100
    // pixels wide has rows of 400 bytes.
    const std::vector<std::uint8_t> png = Platform::Imaging::encodePng(
        reinterpret_cast<const std::uint8_t*>(picture.pixels.data()), std::uint32_t(picture.width),
        std::uint32_t(picture.height), std::size_t(picture.width) * 4, Platform::Imaging::PixelLayout::Bgrx);
    std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// Every edit, list and button of the dialog draws something of its own.
void expectDrawn(const Picture& picture, Ui::ControlHandle dialog) {
    for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
        const Ui::ControlKind kind = Ui::kindOf(control);
        // Hidden controls are not in the picture, and one at most 2 pixels wide has hardly any
        // room for content, so neither is held to the colour check.
        if (!Ui::isControlVisible(control) || Ui::controlRect(control).width <= 2) continue;
        if (kind == Ui::ControlKind::Edit || kind == Ui::ControlKind::ListView || kind == Ui::ControlKind::Button ||
            kind == Ui::ControlKind::Icon || kind == Ui::ControlKind::Swatch) {
            // A single colour means a blank rectangle. The kind and the y position go into the
            // message because the loop covers many controls and the failure alone would not tell
            // which one it was.
            EXPECT_GT(coloursIn(picture, control), 1u) << int(kind) << " at " << Ui::controlRect(control).y;
        }
    }
}

using DialogScreenshots = Fixture;

TEST_F(DialogScreenshots, TheSceneDialogWithATransparentBackground) {
    Edit::SceneSettings values;
    values.name = L"Root";
    // All four components are zero, which makes this the transparent case; the drawn check then
    // runs on the dialog with that value in it.
    values.background = {0, 0, 0, 0};
    Picture picture;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
        picture = grab(dialog);
        expectDrawn(picture, dialog);
    });
    Dialog::SceneDialog::show(L"シーンの設定", true, values);
    // The picture is filled only in the callback, so this also fails when the dialog never opened,
    // and it keeps an empty picture from reaching the encoder.
    ASSERT_GT(picture.width, 0);
    write(picture, "scene.png");
}

TEST_F(DialogScreenshots, TheShortcutDialogCapturingAKeyWithADuplicateMarked) {
    ::Test::TempDir dir;
    System::FileName::initializeVariableList(System::utf8ToWide(dir.path().string()),
                                             System::utf8ToWide((dir.path() / "data").string()));
    // Held in an optional so that the table can be destroyed at a chosen point, before the
    // variable list is cleared, and not only at the end of the scope. The reference t is valid
    // only until that reset.
    std::optional<System::Singleton<Window::ShortcutTable>> table;
    table.emplace();
    Window::ShortcutTable& t = *Window::ShortcutTable::instance();
    // The order of registration matters: the test later reaches the commands by index, with this
    // one at 0, the Space command at 2 and the last one at 3.
    t.registerCommand(
        L"プロジェクトを保存", Window::Shortcut::kCtrl | 'S', [] {}, nullptr, 0);
    t.registerCommand(
        L"プロジェクトを開く", Window::Shortcut::kCtrl | 'O', [] {}, nullptr, 0);
    t.registerCommand(
        L"再生/停止", Vk::Space, [] {}, nullptr, 0);
    t.registerCommand(
        L"元に戻す", Window::Shortcut::kCtrl | 'Z', [] {}, nullptr, 0);
    // Changes the fourth command from Ctrl+Z to Ctrl+S after registration, which collides with the
    // first command and gives the picture its duplicate.
    t.shortcuts[3].code = Window::Shortcut::kCtrl | 'S';
    Dialog::ShortcutKeyDialog dialog;
    dialog.title = Dialog::ShortcutKeyDialog::kTitle;
    Picture picture;
    std::wstring marked;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
        // Row 2, column 1 is the key cell of the third command. The click goes to its middle: a
        // cell at x = 100 with a width of 80 is hit at 140.
        const Ui::Rect cell = Ui::listCellRect(dialog.list->control, 2, 1);
        Ui::Testing::clickControl(dialog.list->control, cell.x + cell.width / 2, cell.y + cell.height / 2);
        // Copied while the dialog is open and compared after it returns. Row 0 was not edited
        // itself, so its marker shows that both sides of a collision are marked, not just the
        // changed one.
        marked = dialog.list->getItemList()[0]->keyText;
        picture = grab(handle);
        expectDrawn(picture, handle);
    });
    dialog.show();
    EXPECT_EQ(marked, L"Ctrl+S (重複)");
    ASSERT_GT(picture.width, 0);
    write(picture, "shortcut.png");
    // Undoes the setup in reverse order, the table first and then the variable list, so that
    // neither is left over for a later test.
    table.reset();
    System::FileName::clearVariableList();
}

// The item type given to the dialog template, with a display name and config-backed fields. The
// label is assigned in the constructor body because its initializer only sets the key and an empty
// default.
struct Entry {
    Entry(std::wstring name, std::wstring text) : name(std::move(name)) { label = text; }
    std::wstring getDisplayName() const { return name; }
    std::wstring name;
    // Has to stay above the three settings: members are built in the order of declaration, and
    // each setting takes the group in its initializer.
    System::Config::Group group{"Screenshot"};
    System::Config::String label{group, "label", L""};
    System::Config::Int order{group, "order", 0};
    System::Config::Int hide{group, "hide", 0};
};

// Keeps a reference to the caller's vector and hands out raw pointers from it, so the vector must
// outlive the dialog and keep its entries while the dialog is in use.
class EntryDialog : public Dialog::MenuDefineDialog<Entry> {
public:
    explicit EntryDialog(std::vector<std::unique_ptr<Entry>>& entries) : entries_(entries) {}
    void fillItems() override {
        for (auto& entry : entries_) addDefine(entry.get());
    }

private:
    std::vector<std::unique_ptr<Entry>>& entries_;
};

TEST_F(DialogScreenshots, TheEffectMenuDialogWithItsRowsGroupedByLabel) {
    std::vector<std::unique_ptr<Entry>> entries;
    // Each pair is a name and a label. The labels are mixed on purpose, and two are empty, so that
    // grouping has to move rows.
    const wchar_t* rows[][2] = {{L"図形", L"基本"},     {L"ぼかし", L"加工"}, {L"テキスト", L"基本"},
                                {L"縁取り", L"加工"},   {L"音声波形", L""},   {L"動画ファイル", L"基本"},
                                {L"色調補正", L"加工"}, {L"カメラ制御", L""}};
    for (const auto& row : rows) entries.push_back(std::make_unique<Entry>(row[0], row[1]));
    // Hides one of the two entries with an empty label. Eight labels are still expected below, so
    // a hidden entry stays in the list.
    entries[4]->hide = 1;
    EntryDialog dialog(entries);
    dialog.title = L"オブジェクト追加メニューの設定";
    Picture picture;
    std::vector<std::wstring> labels;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
        // Grouping comes before both the reading and the grab, so the labels and the picture show
        // the same arrangement.
        dialog.rearrange(&EntryDialog::groupByLabel);
        for (auto* row : dialog.list->getItemViewList()) labels.push_back(row->label);
        picture = grab(handle);
        expectDrawn(picture, handle);
    });
    dialog.show();
    // Three, three and two rows: the groups stand in the order in which their labels first occur
    // in the input, which puts the empty label last.
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"基本", L"基本", L"基本", L"加工", L"加工", L"加工", L"", L""}));
    ASSERT_GT(picture.width, 0);
    write(picture, "effect-menu.png");
}

TEST_F(DialogScreenshots, TheInstallDialogWithItsIconFileListAndConfirmRow) {
    Dialog::ConfirmTrustModule dialog;
    dialog.title = Dialog::ConfirmTrustModule::kInstallTitle;
    Picture picture;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
        picture = grab(handle);
        expectDrawn(picture, handle);
    });
    // The rows give the picture an overwrite with a conflict, a plain file and a deletion. The
    // empty description leaves out the text box, so the list and the confirm row are what fills
    // the dialog.
    dialog.showInstall({{L"Plugin\\blur.aui", Dialog::ConfirmTrustModule::Overwrite, 1},
                        {L"Script\\shadow.lua", Dialog::ConfirmTrustModule::NoMarker, 0},
                        {L"Script\\old.lua", Dialog::ConfirmTrustModule::Delete, 0}},
                       L"エフェクト集", L"v1.2 作者", L"");
    ASSERT_GT(picture.width, 0);
    write(picture, "trust.png");
}

}  // namespace
