// The toolkit's own file dialog as the layer sets it up: which files of a folder each filter entry lists,
// and which typed names it takes.
// The save dialog with an extension panel builds that dialog also in unattended runs, so the panel's
// scripted answer can read the dialog's own listing.

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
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

// A save request with a panel that handles nothing, so that the toolkit's dialog is built.
Ui::FileDialogRequest panelRequest(const std::wstring& folder) {
    Ui::FileDialogRequest request;
    request.kind = Ui::FileDialogKind::Save;
    request.folder = folder;
    request.filters = {{L"AllFile (*.*)", {L"*.*"}}, {L"Image", {L"*.png"}}};
    request.panel = std::make_shared<Ui::FileDialogPanel>();
    request.panel->procedure = [](Ui::ControlHandle, Ui::DialogMessage, std::uintptr_t, std::intptr_t) {
        return false;
    };
    return request;
}

QFileDialog* dialogOf(Ui::ControlHandle panel) {
    QWidget* widget = Ui::Detail::panelWidget(panel);
    return widget ? qobject_cast<QFileDialog*>(widget->window()) : nullptr;
}

// A key pressed and released on the focused widget, as the window system delivers it.
void key(int code, const QString& text = QString()) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, code, Qt::NoModifier, text);
        QApplication::sendEvent(focus, &event);
    }
    QApplication::processEvents();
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
        Ui::FileDialogRequest request = panelRequest(folder.path().wstring());
        request.filterIndex = c.filterIndex;
        std::vector<std::string> listed;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle panel) {
            QFileDialog* dialog = dialogOf(panel);
            ASSERT_NE(dialog, nullptr);
            listed = listing(*dialog, c.listed.size());
        });
        EXPECT_EQ(Ui::runFileDialog(request).status, Ui::FileDialogStatus::Cancelled);
        EXPECT_EQ(listed, c.listed);
    }
    Ui::Testing::reset();
}

// A name typed into the dialog and entered: one in a folder that does not exist is refused with a box and
// the dialog stays open; one in the dialog's folder is taken, with the default extension added.
TEST(ToolkitFileDialog, ATypedNameInAFolderThatDoesNotExistIsRefused) {
    ASSERT_TRUE(Ui::ensureApplication());
    Ui::Testing::reset();
    ::Test::TempDir folder;
    struct Case {
        QString typed;
        bool taken;
    };
    for (const Case& c : {Case{QStringLiteral("missing/out"), false}, Case{QStringLiteral("out"), true}}) {
        SCOPED_TRACE(c.typed.toStdString());
        Ui::FileDialogRequest request = panelRequest(folder.path().wstring());
        request.title = L"保存";
        request.filterIndex = 1;
        request.defaultSuffix = L"png";
        bool open = false;
        int result = -1;
        QString chosen;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle panel) {
            QFileDialog* dialog = dialogOf(panel);
            ASSERT_NE(dialog, nullptr);
            dialog->show();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setFocus();
            QApplication::processEvents();
            for (const QChar character : c.typed) key(0, QString(character));
            key(Qt::Key_Return);
            open = dialog->isVisible();
            result = dialog->result();
            chosen = dialog->selectedFiles().value(0);
            dialog->hide();
        });
        Ui::runFileDialog(request);
        const auto boxes = Ui::Testing::takeMessageBoxes();
        if (c.taken) {
            EXPECT_FALSE(open);
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(chosen.toStdString(), (folder.path() / "out.png").string());
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_TRUE(open);
            EXPECT_NE(result, QDialog::Accepted);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].request.buttons, Ui::MessageBoxButtons::Ok);
            EXPECT_EQ(boxes[0].request.icon, Ui::MessageBoxIcon::Warning);
            EXPECT_EQ(boxes[0].request.caption, L"保存");
            EXPECT_EQ(boxes[0].request.text, (folder.path() / "missing").wstring() +
                                                 L"\nThe folder does not exist.\nCheck the path and try again.");
        }
    }
    Ui::Testing::reset();
}

}  // namespace
