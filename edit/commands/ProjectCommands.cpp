#include "edit/commands/ProjectCommands.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "edit/EditService.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/file/ProjectFile.h"
#include "edit/undo/UndoService.h"
#include "system/ApplicationFlags.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "system/TextUtil.h"
#include "system/Translation.h"
#include "system/Utf8.h"

namespace Edit {

namespace {

EditService& editInstance() {
    EditService* edit = System::Singleton<EditService>::instance();
    if (!edit)
        throw System::Exception::fromMessage("Edit::ProjectCommands::ProjectCommands", "edit service not created.",
                                             nullptr);
    return *edit;
}

}  // namespace

ProjectCommands::ProjectCommands() : ProjectCommands(editInstance()) {}

ProjectCommands::ProjectCommands(EditService& edit) : edit(edit), scenes(edit, dialogs, files), start(*this) {
    scenes.dialogFolder = [this] { return fileDialogFolder(); };
    projectHistory.load();
    backupHistory.host.edit = &edit;
    backupHistory.host.isExporting = [this] { return isExporting && isExporting(); };
    backupHistory.host.write = [this](const std::wstring& path) {
        if (!saveProject(path, true)) return false;
        // A crash from here on is offered this backup at the next start.
        start.noteBackup(path);
        return true;
    };
    backupHistory.load();
    if (Event::EventService* events = eventService()) {
        events->addListener(events->applicationBeginHandlers, this, [this] { start.applicationBegin(); });
        events->addListener(events->applicationEndHandlers, this, [this] { start.applicationEnd(); });
        events->setCommandHook(events->applicationRestartHook, this, [this] { start.applicationRestart(); });
    }
}

ProjectCommands::~ProjectCommands() {
    try {
        backupHistory.stopTimer();
        projectHistory.save();
        backupHistory.save();
    } catch (const std::exception& exception) {
        System::Log::error("Edit::EditService::~EditService", "%s", exception.what());
    }
}

void ProjectCommands::showStatus(const wchar_t* text) {
    if (setStatus) setStatus(text);
}

std::vector<std::wstring> ProjectCommands::callProjectHandlers(bool load) {
    std::vector<std::wstring> failed;
    Event::EventService* events = eventService();
    if (!events) return failed;
    // Each plug-in's handler runs in its own catch: one failing never keeps the others' data from the file.
    for (const Event::ListenerFailure& failure :
         events->callEachListener(load ? events->loadProjectHandlers : events->saveProjectHandlers))
        failed.push_back(failure.name.empty() ? System::utf8ToWide(failure.message) : failure.name);
    return failed;
}

void ProjectCommands::reportHandlerFailures(const std::vector<std::wstring>& failed, bool load, bool logOnly) {
    if (failed.empty()) return;
    std::wstring text =
        load ? L"次のプラグインのデータを読み込めませんでした" : L"次のプラグインのデータを保存できませんでした";
    for (const std::wstring& name : failed) text += L"\n" + name;
    // An automatic backup runs unattended: the log keeps the note, no box interrupts the user.
    if (logOnly)
        System::Log::error(load ? "Edit::EditService::loadProject" : "Edit::EditService::saveProject", L"%s", text);
    else
        EditDialogs::postError(text.c_str());
}

void ProjectCommands::rememberProject(const std::wstring& path) {
    projectHistory.add(path);
    // Written at once, so that a crash does not forget the projects of the run.
    try {
        projectHistory.save();
    } catch (const std::exception&) {
        // Logged by the file layer; the list is written again at the next change and at the end.
    }
}

void ProjectCommands::emptyProject() {
    // The last backup was of the project that goes now.
    start.forgetBackup();
    if (edit.undoService) edit.undoService->setModified(false);
    edit.objectClipboard.clear();
    edit.project.clear();
}

void ProjectCommands::showScene(UpdateSection& section, std::uint32_t id) {
    section.sceneId = id;
    edit.switchScene(id, true);
    System::Log::info("Edit::EditService::updateScene", L"set current scnene [%s](%d)", edit.currentScene->name,
                      static_cast<std::int32_t>(edit.currentScene->id));
}

void ProjectCommands::newProject() {
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    section.notifySceneChanged = 1;
    emptyProject();
    reportHandlerFailures(callProjectHandlers(true), true, false);
    showScene(section, 0);
}

bool ProjectCommands::createProject(SceneSettings values) {
    values.outputWidth = 0;
    values.outputHeight = 0;
    values.outputAudio = 1;
    if (!dialogs.askScene(L"プロジェクトを新規作成", false, values)) return false;
    newProject();
    System::Log::info("Edit::EditService::createProject", "create project file");
    {
        edit.beginEdit();
        UpdateSection section = edit.beginUpdateSection();
        section.notifySceneChanged = 1;
        showScene(section, 0);
        values.applyTo(*edit.currentScene, false);
    }
    backupHistory.updateTimer();
    return true;
}

bool ProjectCommands::loadProject(const std::wstring& path, bool confirm, bool fixPaths, bool backupFile) {
    const std::wstring opened = System::FileName::expanded(path);
    if (!System::File::exists(opened) || System::File::isDirectory(opened)) {
        // The box names the file: a recent entry or a typed path may not say which one went missing.
        const std::wstring text = Window::translateMessage(L"指定のファイルが存在しません") + L"\n\n" + opened;
        EditDialogs::showError(text.c_str());
        return false;
    }
    if (confirm && !confirmSaveModified()) return false;

    System::Log::info("Edit::EditService::loadProject", L"load project file : %s", opened);
    showStatus(L"Loading...");
    // The file is read into a project of its own first: the open project changes only once the whole file
    // was read, and no question about moved media is asked while the edit lock is held.
    Project staging;
    std::string reason;
    if (!readStaging(staging, opened, fixPaths, backupFile, reason)) {
        showStatus(L"");
        // The first line says what failed; the file and the reason follow it.
        std::wstring text = Window::translateMessage(L"プロジェクトの読み込みに失敗しました") + L"\n\n" + opened;
        const std::string readable = System::Exception::readableText(reason, System::wideToUtf8(opened));
        if (!readable.empty()) text += L"\n\n" + System::utf8ToWide(readable);
        EditDialogs::postError(text.c_str());
        return false;
    }

    // One section empties the open project, adopts the file and shows its scene: the listeners hear of the
    // load once, of the project as read.
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    section.notifySceneChanged = 1;
    emptyProject();
    Project& project = edit.project;
    ProjectFile::adopt(project, staging);
    // The root scene is always there, also when the file did not hold it.
    project.findOrCreateScene(0);
    const std::vector<std::wstring> failed = callProjectHandlers(true);
    showScene(section, project.displaySceneId);
    showStatus(L"");
    if (!backupFile) rememberProject(project.path);
    // The project is open by now; a listener that fails on the close is thrown to the caller.
    section.close();
    reportHandlerFailures(failed, true, false);
    return true;
}

bool ProjectCommands::readStaging(Project& staging, const std::wstring& opened, bool fixPaths, bool backupFile,
                                  std::string& reason) {
    try {
        files.loadFile(staging, opened);
    } catch (const std::exception& error) {
        reason = error.what();
        return false;
    }
    if (backupFile) {
        const std::wstring folder = System::FileName::getDirectory(staging.path);
        staging.path = folder.empty() ? std::wstring() : System::FileName::expanded(folder + L"/");
    } else if (fixPaths) {
        const std::wstring stored = staging.path;
        if (Project::namesFile(stored) && !System::equalsIgnoringCase(stored, opened))
            files.updateEffectItemFilePath(staging, opened, stored);
        staging.path = opened;
    }
    return true;
}

bool ProjectCommands::saveProject(const std::wstring& path, bool backupMode) {
    const std::wstring target = System::FileName::expanded(path);
    System::Log::info("Edit::EditService::saveProject", L"save project file : %s", target);
    if (!backupMode) showStatus(L"Saving...");
    const std::vector<std::wstring> failed = callProjectHandlers(false);
    try {
        files.saveFile(edit.project, target);
    } catch (const std::exception& error) {
        if (!backupMode) showStatus(L"");
        // The first line says what failed; the file and the reason follow it.
        const std::wstring text =
            Window::translateMessage(L"プロジェクトの保存に失敗しました") + L"\n\n" + target + L"\n\n" +
            System::utf8ToWide(System::Exception::readableText(error.what(), System::wideToUtf8(target)));
        EditDialogs::postError(text.c_str());
        return false;
    }
    reportHandlerFailures(failed, false, backupMode);
    if (backupMode) return true;
    if (edit.undoService) edit.undoService->setModified(false);
    showStatus(L"");
    // The file holds everything now: no backup of this run is worth offering after a crash.
    start.forgetBackup();
    rememberProject(edit.project.path);
    return true;
}

std::wstring ProjectCommands::projectDialogFolder() const {
    const auto withSeparator = [](std::wstring folder) {
        if (!folder.empty() && !System::FileName::isSeparator(folder.back())) folder += L'/';
        return folder;
    };
    // Only the newest project counts: an older one's folder is not where the user last worked.
    const std::vector<std::wstring_view> recent = projectHistory.getList();
    const std::size_t separator = recent.empty() ? std::wstring_view::npos : recent.front().find_last_of(L"\\/");
    if (separator != std::wstring_view::npos) {
        std::wstring folder(recent.front().substr(0, separator + 1));
        System::FileName::normalizeSeparators(folder);
        if (System::File::isDirectory(folder)) return withSeparator(std::move(folder));
    }
    return withSeparator(System::File::getHomeDirectory());
}

std::wstring ProjectCommands::fileDialogFolder() const {
    const std::wstring& path = edit.project.path;
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator != std::wstring::npos) {
        std::wstring folder = path.substr(0, separator + 1);
        System::FileName::normalizeSeparators(folder);
        if (System::File::isDirectory(folder)) return folder;
    }
    return projectDialogFolder();
}

std::wstring ProjectCommands::withDialogFolder(const std::wstring& path) const {
    return path.find_first_of(L"\\/") != std::wstring::npos ? path : fileDialogFolder() + path;
}

bool ProjectCommands::saveProjectAs() {
    std::wstring chosen = edit.project.path;
    // A project that was never saved has no folder: without one the dialog would open wherever the
    // process happens to run, often the file system's root.
    if (chosen.find_first_of(L"\\/") == std::wstring::npos) chosen = projectDialogFolder() + chosen;
    if (!EditDialogs::saveFile(chosen, kProjectFileFilter)) return false;
    const std::wstring previous = edit.project.path;
    const auto setPath = [this](const std::wstring& value) {
        edit.beginEdit();
        UpdateSection section = edit.beginUpdateSection();
        // The title and the footer show the project's path: they hear of the new one.
        section.notifySceneChanged = 1;
        section.sceneId = edit.currentScene->id;
        edit.project.path = System::FileName::expanded(value);
    };
    if (chosen != previous) setPath(chosen);
    if (saveProject(chosen, false)) return true;
    // Nothing was written under the new name: the project keeps the path it can be saved to again.
    if (chosen != previous) setPath(previous);
    return false;
}

bool ProjectCommands::saveProjectOrAs() {
    if (edit.project.hasFilePath()) return saveProject(edit.project.path, false);
    return saveProjectAs();
}

bool ProjectCommands::confirmSaveModified() {
    if (System::ApplicationFlags::restart.load()) return true;
    if (!edit.undoService || !edit.undoService->modified) return true;
    switch (EditDialogs::askYesNoCancel(L"現在の編集データは更新されています\nプロジェクトを保存しますか？")) {
        case SaveAnswer::Yes:
            return saveProjectOrAs();
        case SaveAnswer::No:
            return true;
        case SaveAnswer::Cancel:
            break;
    }
    return false;
}

}  // namespace Edit
