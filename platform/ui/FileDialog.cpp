#include "platform/ui/FileDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QStringList>
#include <QTimer>
#include <exception>

#include "platform/ui/Application.h"
#include "platform/ui/FileDialogPanel.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtSupport.h"
#include "platform/ui/Unattended.h"

namespace Platform::Ui {

namespace {

constexpr std::size_t kMaximumNameBytes = 255;

const char* kindName(FileDialogKind kind) {
    switch (kind) {
        case FileDialogKind::Open:
            return "open";
        case FileDialogKind::Save:
            return "save";
        case FileDialogKind::Folder:
            return "folder";
    }
    return "open";
}

// "Description (*.a *.b)": a description that already ends in a pattern list in parentheses loses it, so
// the list is shown once and is the one the dialog filters by. "*.*" means every file, as it always has in
// these filters; the toolkit reads it literally and would hide the names without a dot.
QString qtFilter(const FileFilter& filter) {
    QString description = Detail::toQString(filter.description).trimmed();
    if (description.endsWith(QLatin1Char(')'))) {
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open >= 0) description = description.left(open).trimmed();
    }
    QStringList patterns;
    for (const std::wstring& pattern : filter.patterns)
        patterns << (pattern == L"*.*" ? QStringLiteral("*") : Detail::toQString(pattern));
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    return description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The toolkit's dialog refuses a name in a folder that does not exist, as the desktop's own dialogs do; the
// toolkit would take it and leave the failure to whoever then writes or reads the file. The refusal is a
// box over the dialog, which stays open for another name.
class CheckedFileDialog : public QFileDialog {
public:
    explicit CheckedFileDialog(const FileDialogRequest& request)
        : QFileDialog(nullptr, Detail::toQString(request.title)), boxOwner_(request.owner) {}

    void accept() override {
        // Only the toolkit's own dialog on screen is checked. A native one (this dialog then stays hidden, or
        // is kept off the screen) has checked the name itself and is closed already: its answer stands.
        const bool ownOnScreen = isVisible() && !testAttribute(Qt::WA_DontShowOnScreen);
        if (ownOnScreen && fileMode() != QFileDialog::Directory) {
            const QStringList chosen = selectedFiles();
            if (!chosen.isEmpty()) {
                const QFileInfo file(chosen.front());
                if (!file.isDir() && !QFileInfo(file.absolutePath()).isDir()) {
                    MessageBoxRequest box;
                    box.text = Detail::fromQString(QDir::toNativeSeparators(file.absolutePath())) +
                               L"\nThe folder does not exist.\nCheck the path and try again.";
                    box.caption = Detail::fromQString(windowTitle());
                    box.icon = MessageBoxIcon::Warning;
                    box.owner = boxOwner_;
                    messageBox(box);
                    return;
                }
            }
        }
        QFileDialog::accept();
    }

private:
    WindowHandle boxOwner_;
};

void configure(QFileDialog& dialog, const FileDialogRequest& request) {
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!request.folder.empty()) dialog.setDirectory(Detail::toQString(request.folder));
    switch (request.kind) {
        case FileDialogKind::Open:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
            break;
        case FileDialogKind::Save:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
            break;
        case FileDialogKind::Folder:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly, true);
            break;
    }
    if (request.kind != FileDialogKind::Folder) {
        QStringList filters;
        for (const FileFilter& filter : request.filters) filters << qtFilter(filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            if (request.filterIndex >= 0 && request.filterIndex < filters.size())
                dialog.selectNameFilter(filters[request.filterIndex]);
        }
        if (!request.defaultSuffix.empty()) dialog.setDefaultSuffix(Detail::toQString(request.defaultSuffix));
        if (!request.fileName.empty()) dialog.selectFile(Detail::toQString(request.fileName));
    }
}

void logAnswer(const FileDialogRequest& request, const FileDialogResult& answer) {
    Detail::logLine(std::string(kindName(request.kind)) + " dialog [" + Detail::toQString(request.title).toStdString() +
                    "] folder \"" + Detail::toQString(request.folder).toStdString() + "\" name \"" +
                    Detail::toQString(request.fileName).toStdString() + "\" -> " +
                    (answer.status == FileDialogStatus::Chosen
                         ? "\"" + Detail::toQString(answer.path).toStdString() + "\""
                         : std::string("cancelled")));
}

FileDialogResult chosenOf(const QFileDialog& dialog) {
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return FileDialogResult{};
    return FileDialogResult{FileDialogStatus::Chosen, Detail::fromQString(QDir::toNativeSeparators(chosen.front()))};
}

QWidget* acceptButtonOf(const QFileDialog& dialog) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    if (!box) return nullptr;
    QPushButton* button = box->button(QDialogButtonBox::Save);
    return button ? button : box->button(QDialogButtonBox::Open);
}

// The window system's own save dialog with the caller's panel under its controls. The dialog is the
// toolkit's own (not the desktop's), since only that one can hold a widget of ours.
FileDialogResult runWithPanel(const FileDialogRequest& request) {
    CheckedFileDialog dialog(request);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    configure(dialog, request);
    Detail::setTransientOwner(&dialog, request.owner);
    const Detail::PanelHandles handles = Detail::attachPanel(&dialog, acceptButtonOf(dialog), request.panel->procedure);
    QWidget* panel = Detail::panelWidget(handles.panel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
    } else if (dialog.layout()) {
        dialog.layout()->addWidget(panel);
    }
    // Laid out as it opens, so that the panel sees the real place and size of the accept button.
    const auto layOut = [&dialog] {
        dialog.resize(dialog.sizeHint().expandedTo(dialog.size()));
        if (dialog.layout()) dialog.layout()->setGeometry(QRect(QPoint(0, 0), dialog.size()));
    };
    layOut();
    FileDialogResult result;
    std::exception_ptr thrown;
    try {
        if (request.panel->opened) request.panel->opened(handles.panel, handles.fileDialog, handles.acceptButton);
        if (isUnattended()) {
            // Never shown: the panel learns its size as it would when the dialog opens.
            layOut();
            QResizeEvent resized(panel->size(), QSize());
            QApplication::sendEvent(panel, &resized);
            Detail::runPanelScript(handles.panel);
            if (Detail::panelEnded(handles.panel)) {
                Detail::recordDialog(request, result);
            } else {
                result = Detail::takeScriptedDialogAnswer(request);
            }
            logAnswer(request, result);
        } else {
            // A queued answer drives the panel also on a real display (screenshots under a virtual one).
            if (Detail::hasScriptedAnswer()) {
                const ControlHandle panelHandle = handles.panel;
                QTimer::singleShot(0, &dialog, [panelHandle] {
                    QApplication::processEvents();
                    Detail::runPanelScript(panelHandle);
                });
            }
            int accepted = QDialog::Rejected;
            {
                Detail::ModalScope modal([&dialog] { dialog.reject(); });
                accepted = dialog.exec();
            }
            if (accepted == QDialog::Accepted) result = chosenOf(dialog);
        }
    } catch (...) {
        thrown = std::current_exception();
    }
    const std::exception_ptr handlerThrown = Detail::detachPanel(handles);
    if (thrown) std::rethrow_exception(thrown);
    if (handlerThrown) std::rethrow_exception(handlerThrown);
    return result;
}

}  // namespace

bool isValidFileName(const std::wstring& name) {
    for (wchar_t c : name) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return Detail::toQString(name).toUtf8().size() <= static_cast<qsizetype>(kMaximumNameBytes);
}

FileDialogResult runFileDialog(const FileDialogRequest& request) {
    if (!isMainThread()) return FileDialogResult{};
    if (request.kind != FileDialogKind::Folder && !isValidFileName(request.fileName)) {
        const FileDialogResult refused{FileDialogStatus::InvalidFileName, {}};
        if (isUnattended()) Detail::recordDialog(request, refused);
        return refused;
    }
    if (request.kind == FileDialogKind::Save && request.panel) return runWithPanel(request);
    if (isUnattended()) {
        const FileDialogResult answer = Detail::takeScriptedDialogAnswer(request);
        logAnswer(request, answer);
        return answer;
    }

    CheckedFileDialog dialog(request);
    configure(dialog, request);
    Detail::setTransientOwner(&dialog, request.owner);
    int accepted = QDialog::Rejected;
    {
        Detail::ModalScope modal([&dialog] { dialog.reject(); });
        accepted = dialog.exec();
    }
    if (accepted != QDialog::Accepted) return FileDialogResult{};
    return chosenOf(dialog);
}

void setPanelHeight(ControlHandle panel, int height) {
    if (QWidget* widget = Detail::panelWidget(panel)) widget->setFixedHeight(std::max(height, 0));
}

}  // namespace Platform::Ui
