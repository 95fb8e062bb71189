// A dialog with every item kind, drawn: each row paints something of its own, and with MOBRIX_SCREENSHOT_DIR
// set the picture is written there as dialog-items.png (scripts/dialog-screenshot.sh runs this under Xvfb).

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/imaging/ImageCodec.h"
#include "window/dialog/DialogItemListView.h"
#include "window/dialog/DialogItems.h"
#include "window/dialog/DialogTestSupport.h"

namespace {

using namespace DialogTest;

// Fills one dialog template with items, runs it and copies its pixels inside the run callback; the
// checks and the optional PNG then work on that copy alone. The row type here gives the list view
// two fixed text columns and a tick state, and its editor hooks are empty because neither column
// is added with an editor. Drawing is judged by how many sampled pixel lines hold a single colour,
// so no reference picture is needed.
class Row : public Dialog::DialogItemListViewBase::Item {
public:
    Row(std::wstring a, std::wstring b, bool ticked) : cells{std::move(a), std::move(b)}, ticked(ticked) {}
    // The column indexes a two-element array directly, so it must be 0 or 1, which the two
    // addColumn calls in the test match. The returned pointer holds only while the row lives and
    // its text stays unchanged.
    const wchar_t* getText(std::int32_t column) override { return cells[std::size_t(column)].c_str(); }
    void loadEditor(std::int32_t, Dialog::DialogItem&) override {}
    void storeEditor(std::int32_t, Dialog::DialogItem&) override {}
    bool getCheck() override { return ticked; }
    std::wstring cells[2];
    bool ticked;
};

using DialogGallery = Fixture;

TEST_F(DialogGallery, EveryItemKindDrawsItsRow) {
    Dialog::DialogTemplate dialog;
    dialog.title = L"すべての項目";
    dialog.message = L"メッセージ";
    auto* text = dialog.addItem<Dialog::DialogItemText>(L"テキスト", L"", false);
    text->cueBanner = L"入力してください";
    dialog.addItem<Dialog::DialogItemNameText>(L"名前", L"素材");
    dialog.addItem<Dialog::DialogItemMoveFrameText>(L"移動", L"30f");
    auto* file = dialog.addItem<Dialog::DialogItemFile>(L"ファイル", L"/tmp/a.png", false);
    file->buttonId = dialog.addButton(nullptr, [] {});
    auto* combo = dialog.addItem<Dialog::DialogItemComboBox>(L"コンボ", L"b");
    combo->list = {L"a", L"b"};
    dialog.addLabelComboBox(L"ラベル");
    dialog.addItem<Dialog::DialogItemNameFolderComboBox>(L"フォルダ", L"素材\\背景");
    dialog.addItem<Dialog::DialogItemInteger>(L"整数", 42, 0, 100);
    dialog.addNumber(L"数値", 2.5, 0.0, 10.0);
    auto* list = dialog.addListBox(L"リスト", 1);
    list->addString(L"しない");
    list->addString(L"する");
    dialog.addItem<Dialog::DialogItemCheckBox>(L" ", L"チェック", true);
    auto* bold = dialog.addStatic(L"太字の説明");
    bold->bold = 1;
    dialog.addItem<Dialog::DialogItemStaticText>(L"説明", L"読み取り専用\n二行目");
    dialog.addSeparator();
    dialog.addMargin(6);
    dialog.addItem<Dialog::DialogItemKeyCode>(L"キー", 0x4041);
    dialog.addItem<Dialog::DialogItemImageSize>(L"解像度", 1920, 1080);
    dialog.addItem<Dialog::DialogItemColor>(L"色", std::array<float, 4>{1.0f, 0.5f, 0.0f, 1.0f});
    auto* view = dialog.addItem<Dialog::DialogItemListView<Row>>(96, false, true);
    view->tickBoxes = 1;
    view->searchRow = 1;
    view->addColumn(L"項目", 160);
    view->addColumn(L"値", 160);
    view->addRow(std::make_unique<Row>(L"一", L"1", true));
    view->addRow(std::make_unique<Row>(L"二", L"2", false));
    dialog.addConfirmButton(L"決定", L"取消");

    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    // The grab sets the pixels and both sizes; had it not run, the zero sizes would end the test
    // at the asserts below, before any pixel is indexed.
    run(dialog, [&](Ui::ControlHandle handle) { pixels = Ui::Testing::grabDialog(handle, &width, &height); });
    ASSERT_GT(width, 300);
    ASSERT_GT(height, 400);
    // Every row of items holds more than the background's colour.
    std::size_t plainRows = 0;
    // Samples every fourth pixel line, leaving out 12 at the top and at the bottom.
    for (int y = 12; y < height - 12; y += 4) {
        std::set<std::uint32_t> colours;
        for (int x = 0; x < width; ++x) colours.insert(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
        // Adds 1 for a line of one colour. With a height of 480, 114 lines are sampled and the
        // limit below is 240, so 59 plain lines pass (236) and 60 fail (240).
        plainRows += colours.size() == 1;
    }
    // Only the gaps between rows are plain; most of the dialog is drawn.
    EXPECT_LT(plainRows * 4, std::size_t(height) / 2);

    if (const char* folder = std::getenv("MOBRIX_SCREENSHOT_DIR")) {
        const std::vector<std::uint8_t> png = Platform::Imaging::encodePng(
            reinterpret_cast<const std::uint8_t*>(pixels.data()), std::uint32_t(width), std::uint32_t(height),
            std::size_t(width) * 4, Platform::Imaging::PixelLayout::Bgrx);
        // The temporary stream is flushed and closed at the end of this statement; binary mode
        // keeps the PNG bytes free of newline translation.
        std::ofstream(std::string(folder) + "/dialog-items.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
}

}  // namespace
