// The toolkit's own file dialog as the layer sets it up: which files of a folder each filter entry lists.
// The save dialog with an extension panel builds that dialog also in unattended runs, so the panel's
// scripted answer can read the dialog's own listing.

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QListView>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FileDialogPanel.h"
#include "platform/ui/TestHooks.h"
#include "support/TempDir.h"

namespace {

namespace Ui = Platform::Ui;

// The names the dialog lists in its folder once the folder has been read (sorted), waiting at most 20 s for
// the expected number of entries.
std::vector<std::string> listing(QFileDialog& dialog, std::size_t expected) {
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!view || !view->model()) return {};
    std::vector<std::string> names;
    QElapsedTimer waited;
    waited.start();
    do {
        QApplication::processEvents();
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names.push_back(view->model()->index(row, 0, root).data().toString().toStdString());
    } while (names.size() < expected && waited.elapsed() < 20000);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ToolkitFileDialog, EachFilterEntryListsTheFilesItsPatternsMeanOnTheDesktop) {
    ASSERT_TRUE(Ui::ensureApplication());
    Ui::Testing::reset();
    ::Test::TempDir folder;
    for (const char* name : {"clip", "shot.png", "SHOT2.PNG", "notes.txt"}) folder.write(name, "x");

    struct Case {
        int filterIndex;
        std::vector<std::string> listed;
    };
    // "*.*" is every file, also one without an extension; a pattern matches whatever the case of the name.
    const Case cases[] = {
        {0, {"SHOT2.PNG", "clip", "notes.txt", "shot.png"}},
        {1, {"SHOT2.PNG", "shot.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterIndex);
        Ui::FileDialogRequest request;
        request.kind = Ui::FileDialogKind::Save;
        request.folder = folder.path().wstring();
        request.filters = {{L"AllFile (*.*)", {L"*.*"}}, {L"Image", {L"*.png"}}};
        request.filterIndex = c.filterIndex;
        request.panel = std::make_shared<Ui::FileDialogPanel>();
        request.panel->procedure = [](Ui::ControlHandle, Ui::DialogMessage, std::uintptr_t, std::intptr_t) {
            return false;
        };
        std::vector<std::string> listed;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle panel) {
            QWidget* widget = Ui::Detail::panelWidget(panel);
            auto* dialog = widget ? qobject_cast<QFileDialog*>(widget->window()) : nullptr;
            ASSERT_NE(dialog, nullptr);
            listed = listing(*dialog, c.listed.size());
        });
        EXPECT_EQ(Ui::runFileDialog(request).status, Ui::FileDialogStatus::Cancelled);
        EXPECT_EQ(listed, c.listed);
    }
    Ui::Testing::reset();
}

}  // namespace
