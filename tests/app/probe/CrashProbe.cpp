// The program's own services for a test that kills them and starts them again: what a crash costs.
// Usage: mobrix_crash_probe <work folder> edit|yes|no
// The work folder becomes the program's folder (its data folder "data" below it).
//   edit: once the application has begun, one object is made on the root scene through an edit section,
//         one tick of the automatic backup's timer writes the backup (AutoBackupInterval is 1 minute in the
//         test's mobrix2.ini), and "<work>/edited" names the run mark; then the program runs until it is
//         killed.
//   yes, no: the start's question is answered with OK or Cancel; after the start "<work>/started" holds the
//         texts of the boxes shown ("box=" lines, line breaks written "\n"), the objects of the root scene ("objects=")
//         and whether the project is modified ("modified="); then the program runs until a termination signal ends it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/undo/UndoService.h"
#include "platform/ui/TestHooks.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "tests/app/probe/ProbeRun.h"

namespace {

namespace fs = std::filesystem;

fs::path workFolder;
std::string kind;

// Written whole under a temporary name, so the test never reads half of it.
void writeAtomically(const fs::path& file, const std::string& text) {
    const fs::path temporary = file.string() + ".part";
    std::ofstream(temporary, std::ios::binary) << text;
    fs::rename(temporary, file);
}

void editAndBackUp() {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance();
    if (!edit || !commands || !edit->currentScene) return;
    {
        edit->beginEdit();
        Edit::UpdateSection section = edit->beginUpdateSection();
        auto object = edit->currentScene->createObject(L"図形", 0, 0, 29);
        if (object) section.openUndoGroup().pushObjectCreate(object);
    }
    commands->backupHistory.onTimer();
    writeAtomically(workFolder / "edited", System::wideToUtf8(commands->start.runMarkPath()) + "\n");
}

void reportStart() {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    std::string text;
    for (const auto& record : Platform::Ui::Testing::takeMessageBoxes()) {
        std::string box = System::wideToUtf8(record.request.text);
        for (std::size_t at = box.find('\n'); at != std::string::npos; at = box.find('\n', at + 2))
            box.replace(at, 1, "\\n");
        text += "box=" + box + "\n";
    }
    std::size_t objects = 0;
    if (edit && edit->currentScene)
        for (std::int32_t layer = 0; layer < edit->currentScene->getLaneCount(); ++layer)
            objects += edit->currentScene->getLayerLane(layer).objects.size();
    text += "objects=" + std::to_string(objects) + "\n";
    const Undo::UndoService* undo = System::Singleton<Undo::UndoService>::instance();
    text += std::string("modified=") + (undo && undo->modified ? "1" : "0") + "\n";
    writeAtomically(workFolder / "started", text);
}

struct CrashStarter : Event::EventInstance {
    CrashStarter() {
        if (kind == "yes" || kind == "no")
            Platform::Ui::Testing::scriptMessageBoxAnswer(kind == "yes" ? Platform::Ui::MessageBoxResult::Ok
                                                                        : Platform::Ui::MessageBoxResult::Cancel);
        Event::EventService* events = eventService();
        // After the edit service's own begin handler, which asks the question.
        events->addListener(events->applicationBeginHandlers, this, [] {
            if (kind == "edit")
                editAndBackUp();
            else
                reportStart();
        });
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <work folder> edit|yes|no\n", argv[0]);
        return 2;
    }
    workFolder = fs::absolute(argv[1]);
    kind = argv[2];
    // Started again on the same folder: the shipped files are copied in anew.
    fs::remove(workFolder / "system.conf");
    fs::remove(workFolder / "style.conf");
    return ProbeRun::runInWorkFolder<CrashStarter>(workFolder);
}
