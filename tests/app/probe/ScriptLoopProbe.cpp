// The program's own services with a looping script control on the scene, for tests that end the program
// while the script runs, or wait for the frame.
// Usage: mobrix_script_loop_probe <work folder> <mode>
// The work folder becomes the program's folder (as in the export probe). Once the application has begun, an
// object whose script control runs "while true do end" is put on the scene and its frame is asked for;
// "<work>/started" then appears, and "<work>/drawn" once the frame has arrived. Modes: "limit" keeps the
// run time limit at 1 second (the frame arrives), "signal" sets it to 60 seconds (the test ends the
// program with a termination signal), "exit" also sets 60 seconds and chooses 終了 a second after
// "started" (the close the menu item posts). "stuck" runs no script: the project is marked modified and a
// task on the video object thread sleeps for ever outside the script engine (holding the script lock, as a
// run does) while the walk thread holds the model for reading and waits for it, so only the bounded stop
// at the program's end gets past it (the test signals the program); the script run time limit is set to
// 7 seconds, to be found in the settings. "stuck-exit" does the same on an unmodified project and
// chooses 終了 once "started" is there.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "edit/EditReadSection.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "effects/ScriptEdit.h"
#include "effects/ScriptLock.h"
#include "platform/ui/Window.h"
#include "render/RenderService.h"
#include "script/ScriptService.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/Singleton.h"
#include "tests/app/probe/ProbeRun.h"
#include "window/WindowService.h"

namespace {

namespace fs = std::filesystem;

fs::path workFolder;
std::string mode;
std::thread closer;

struct LoopStarter : Event::EventInstance {
    LoopStarter() {
        Event::EventService* events = eventService();
        events->addListener(events->applicationBeginHandlers, this, [] { start(); });
    }
    ~LoopStarter() {
        if (closer.joinable()) closer.join();
    }
    static void start() {
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        Render::RenderService* render = System::Singleton<Render::RenderService>::instance();
        Plugin::ScriptService* scripts = System::Singleton<Plugin::ScriptService>::instance();
        if (!edit || !edit->currentScene || !render || !scripts) return;
        if (mode.rfind("stuck", 0) == 0) {
            if (mode == "stuck") System::Singleton<Undo::UndoService>::instance()->setModified(true);
            // A setting of a service that stays with the stuck thread, to be found in mobrix2.ini.
            scripts->runTimeLimit = 7;
            // As a frame's walk does: the model held for reading while an object task runs, here one that
            // never returns (a module's native loop, inside a run that holds the script lock), and the walk
            // waiting for it.
            Render::RenderVideoWorker& video = render->video();
            video.walkThread().postUntagged([edit, &video] {
                Edit::EditReadSection read = edit->beginReadSection();
                video.objectThread().postUntagged([] {
                    Plugin::ScriptLockHold script;
                    std::ofstream(workFolder / "started") << "started\n";
                    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
                });
                video.objectThread().flush();
            });
            if (mode == "stuck-exit") closeWhenStarted(std::chrono::milliseconds(0));
            return;
        }
        scripts->runTimeLimit = mode == "limit" ? 1 : 60;
        Edit::Scene& scene = *edit->currentScene;
        {
            // A figure with the script control as its filter, made under the model's write lock: a frame
            // drawn meanwhile (the preview's first paint) must not meet it half made.
            Edit::UpdateSection section = edit->beginUpdateSection();
            std::shared_ptr<Edit::Object> object = scene.createObject(L"図形", 0, 0, 99);
            Effect::EffectService* registry = Effect::EffectService::instance();
            if (!object || !registry) return;
            auto* control = dynamic_cast<Effect::ScriptEdit*>(
                object->setFilterEffect(registry->findEffect(L"スクリプト制御")).get());
            if (!control) return;
            control->script.text = L"while true do end";
            section.refreshLanes = 1;
        }
        render->video().requestRenderingFrame(Render::kTaskEditPreview, scene.id, 0,
                                              [](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                                  std::ofstream(workFolder / "drawn") << "drawn\n";
                                              });
        std::ofstream(workFolder / "started") << "started\n";
        if (mode == "exit") closeWhenStarted(std::chrono::seconds(1));
    }
    // Chooses 終了 (the close the menu item posts) the delay after "started" appears.
    static void closeWhenStarted(std::chrono::milliseconds delay) {
        closer = std::thread([main = Window::WindowService::mainWindowHandle(), delay] {
            while (!fs::exists(workFolder / "started")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(delay);
            Platform::Ui::postMessage(main, Platform::Ui::Message::Close, Platform::Ui::CloseByUser, 0);
        });
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <work folder> <mode>\n", argv[0]);
        return 2;
    }
    workFolder = fs::absolute(argv[1]);
    mode = argv[2];
    return ProbeRun::runInWorkFolder<LoopStarter>(workFolder);
}
