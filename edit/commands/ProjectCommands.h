#pragma once
// Edit::ProjectCommands: the edit service's project commands (new, create, open, save, save as, the save
// prompt) with the scene commands, the two file histories and the start-up, restart and crash-recovery
// handling. Created by the entry function right after the edit service and released before it.
//
// Construction loads the project and backup histories and registers the application-begin and -end
// handlers on the event service; release writes the project history (history.ini).
//
// The project is never replaced: opening a file reads it into a staging project first and only a file
// that was read completely replaces the open project's contents, so a missing, unreadable or broken file
// leaves the open project as it was. A save that fails says so and returns false; the modified flag then
// stays set. Main thread only, except for the crash-recovery save (Edit::ApplicationStart).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "edit/commands/EditDialogs.h"
#include "edit/commands/SceneCommands.h"
#include "edit/file/ApplicationStart.h"
#include "edit/file/FileHistory.h"
#include "edit/file/ProjectFiles.h"
#include "system/EventInstance.h"

namespace Edit {

class EditService;
class Project;
class UpdateSection;

class ProjectCommands : public Event::EventInstance {
public:
    // On the edit service's instance.
    ProjectCommands();
    explicit ProjectCommands(EditService& edit);
    ~ProjectCommands();
    ProjectCommands(const ProjectCommands&) = delete;
    ProjectCommands& operator=(const ProjectCommands&) = delete;

    // Empties the project to one empty root scene; the modified flag clears and the object clipboard goes.
    void newProject();
    // The scene dialog "プロジェクトを新規作成" (no name field); on OK a new project with those settings.
    bool createProject(SceneSettings values);
    // Opens a project file. confirm: the save prompt first; fixPaths: media paths stored for another
    // folder move along with the file; backupFile: the project keeps only the folder of its stored path, so
    // the next save asks for a name. False when the file is missing or unreadable (the open project stays
    // as it was, the error shown) or the prompt was cancelled. The listeners hear of the load once; one that
    // fails is thrown after the project was opened.
    bool loadProject(const std::wstring& path, bool confirm, bool fixPaths, bool backupFile);
    // Writes the project to the path. Not in backup mode the modified flag clears and the project's path
    // goes to the project history. False when writing failed (the error is posted).
    bool saveProject(const std::wstring& path, bool backupMode);
    // The save dialog, starting with the project's path (for a project without a folder, in
    // projectDialogFolder); the project takes the chosen path.
    bool saveProjectAs();
    // Where the project file dialogs open for a project without a folder: the folder of the newest recent
    // project while it is there, else the user's home folder; ends with a separator, empty when there is
    // neither.
    std::wstring projectDialogFolder() const;
    // Where the other file dialogs of the project (scene files, exports) open: the project's own folder
    // while it is there, else projectDialogFolder; ends with a separator, empty when there is none.
    std::wstring fileDialogFolder() const;
    // A dialog's starting path: the path itself when it names a folder, else (nothing chosen yet) the name
    // in fileDialogFolder, so that the dialog does not open wherever the process happens to run.
    std::wstring withDialogFolder(const std::wstring& path) const;
    // Saves under the project's path, or asks for one when it names no file.
    bool saveProjectOrAs();
    // The prompt "save the modified project?": false when the user cancelled or the save failed, so the
    // caller keeps the project open. True at once while a restart is pending or nothing was modified.
    bool confirmSaveModified();

    EditService& edit;
    EditDialogs dialogs;
    ProjectFiles files;
    SceneCommands scenes;
    ProjectHistory projectHistory;
    BackupHistory backupHistory;
    ApplicationStart start;

    // Hooks of later services: whether a file export runs, the footer text.
    std::function<bool()> isExporting;
    std::function<void(const std::wstring& text)> setStatus;

private:
    // The plug-ins' load or save handlers, each on its own; the names of those that failed.
    std::vector<std::wstring> callProjectHandlers(bool load);
    // One error naming every plug-in whose data was not saved or loaded; logOnly writes the ERROR line only.
    static void reportHandlerFailures(const std::vector<std::wstring>& failed, bool load, bool logOnly);
    // Inside the caller's section: the modified flag clears, the object clipboard and every scene go.
    void emptyProject();
    // Inside the caller's section: the scene becomes the one on display (recorded in the scene history).
    void showScene(UpdateSection& section, std::uint32_t id);
    // Reads the file into the staging project and settles its path (backup file, moved project); false
    // when the file could not be read, with what the reader gave as the reason.
    bool readStaging(Project& staging, const std::wstring& opened, bool fixPaths, bool backupFile, std::string& reason);
    void showStatus(const wchar_t* text);
    // Puts the path at the front of the recent projects and writes history.ini.
    void rememberProject(const std::wstring& path);
};

}  // namespace Edit
