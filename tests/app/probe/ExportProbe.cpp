// The program's own services with an export that runs for a long time, for a test that ends it with a
// termination signal.
// Usage: mobrix_export_probe <work folder> [avi|sequence]
// The work folder becomes the program's folder (the shipped system.conf and style.conf copied into it, its
// data folder "data" below it). Once the application has begun, the project is marked modified and an
// export of a small scene with many frames is started: an AVI into "<work>/out.avi", or a PNG sequence into
// "<work>/frames/frame*.png"; the file "<work>/started" then appears, and the program runs until a
// termination signal ends it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/undo/UndoService.h"
#include "platform/ui/TestHooks.h"
#include "plugin/OutputService.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "tests/app/probe/ProbeRun.h"

namespace {

namespace fs = std::filesystem;

fs::path workFolder;
bool sequence = false;

struct ExportStarter : Event::EventInstance {
    ExportStarter() {
        Event::EventService* events = eventService();
        events->addListener(events->applicationBeginHandlers, this, [] { start(); });
    }
    static void start() {
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
        if (!edit || !edit->currentScene || !output) return;
        // Small frames, so that the file stays small however long the export runs before the signal.
        Edit::Scene& scene = *edit->currentScene;
        scene.width = 16;
        scene.height = 16;
        scene.length = 200000;
        System::Singleton<Undo::UndoService>::instance()->setModified(true);
        // The built-in writers' registration indices: 0 AVI, 3 the numbered sequence.
        if (sequence) fs::create_directories(workFolder / "frames");
        const fs::path target = sequence ? workFolder / "frames" / "frame.png" : workFolder / "out.avi";
        Platform::Ui::Testing::scriptFileDialogAnswer(
            {Platform::Ui::FileDialogStatus::Chosen, System::utf8ToWide(target.string())});
        output->outputFile(sequence ? 3 : 0);
        if (output->isOutputting()) std::ofstream(workFolder / "started") << "started\n";
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <work folder>\n", argv[0]);
        return 2;
    }
    workFolder = fs::absolute(argv[1]);
    sequence = argc > 2 && std::string(argv[2]) == "sequence";
    return ProbeRun::runInWorkFolder<ExportStarter>(workFolder);
}
