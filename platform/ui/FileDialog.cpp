#include "platform/ui/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "platform/ui/Application.h"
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
// the list is shown once and is the one the dialog filters by.
QString qtFilter(const FileFilter& filter) {
    QString description = Detail::toQString(filter.description).trimmed();
    if (description.endsWith(QLatin1Char(')'))) {
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open >= 0) description = description.left(open).trimmed();
    }
    QStringList patterns;
    for (const std::wstring& pattern : filter.patterns) patterns << Detail::toQString(pattern);
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    return description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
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
    if (isUnattended()) {
        const FileDialogResult answer = Detail::takeScriptedDialogAnswer(request);
        Detail::logLine(
            std::string(kindName(request.kind)) + " dialog [" + Detail::toQString(request.title).toStdString() +
            "] folder \"" + Detail::toQString(request.folder).toStdString() + "\" name \"" +
            Detail::toQString(request.fileName).toStdString() + "\" -> " +
            (answer.status == FileDialogStatus::Chosen ? "\"" + Detail::toQString(answer.path).toStdString() + "\""
                                                       : std::string("cancelled")));
        return answer;
    }

    QFileDialog dialog(nullptr, Detail::toQString(request.title));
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
    Detail::setTransientOwner(&dialog, request.owner);
    int accepted = QDialog::Rejected;
    {
        Detail::ModalScope modal;
        accepted = dialog.exec();
    }
    if (accepted != QDialog::Accepted) return FileDialogResult{};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return FileDialogResult{};
    return FileDialogResult{FileDialogStatus::Chosen, Detail::fromQString(QDir::toNativeSeparators(chosen.front()))};
}

}  // namespace Platform::Ui
