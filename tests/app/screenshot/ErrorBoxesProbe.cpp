// The program's own services showing one of the three error boxes that name the file and the reason, for
// screenshots on a real display: "save", a project saved under a name longer than a file name may be;
// "refusal", an empty AVI file made into a scene; "export", an export into a folder that does not exist.
// Each comes up through the program's own path (the save and the refusal post theirs, the export worker
// posts its failure).
// Usage: mobrix_error_boxes_probe <work folder> save|refusal|export
// The work folder becomes the program's folder; the file "<work>/started" appears once the command was
// started, and the program runs until a termination signal ends it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/commands/ProjectCommands.h"
#include "plugin/AviFileSave.h"
#include "plugin/OutputService.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "tests/app/probe/ProbeRun.h"

namespace {

namespace fs = std::filesystem;

fs::path workFolder;
std::string which;

std::wstring wide(const fs::path& path) { return System::utf8ToWide(path.string()); }

struct BoxStarter : Event::EventInstance {
    BoxStarter() {
        Event::EventService* events = eventService();
        events->addListener(events->applicationBeginHandlers, this, [] { start(); });
    }
    static void start() {
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        Edit::ProjectCommands* projects = System::Singleton<Edit::ProjectCommands>::instance();
        Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
        if (!edit || !edit->currentScene || !projects || !output) return;
        if (which == "save") {
            // A name of 256 characters, one more than a file name may have.
            projects->saveProject(wide(workFolder / (std::string(251, 'p') + ".mbp2")), false);
        } else if (which == "refusal") {
            std::ofstream(workFolder / "empty.avi");
            edit->createSceneFromMediaFile(wide(workFolder / "empty.avi"), 0);
        } else {
            startExport(*edit, *output);
        }
        std::ofstream(workFolder / "started") << "started\n";
    }
    static void startExport(Edit::EditService& edit, Plugin::OutputService& output) {
        Edit::Scene& scene = *edit.currentScene;
        scene.width = 16;
        scene.height = 16;
        scene.length = 10;
        const auto& writers = output.writers();
        const auto* avi = writers.empty() ? nullptr : dynamic_cast<const Plugin::AviFileSave*>(writers.front().get());
        if (avi)
            output.startRun(std::make_shared<Plugin::AviFileSaveFile>(wide(workFolder / "missing" / "out.avi"), *avi));
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <work folder> save|refusal|export\n", argv[0]);
        return 2;
    }
    workFolder = fs::absolute(argv[1]);
    which = argv[2];
    return ProbeRun::runInWorkFolder<BoxStarter>(workFolder);
}
