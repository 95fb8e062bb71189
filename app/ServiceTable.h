#pragma once
// The program's services in the order of their creation. The entry function acquires them row by row and
// releases them in the reverse order. A row names the service and, where the program's life needs them,
// the step that follows its creation and the stop of its worker threads, which runs before any service is
// released (so that no worker reaches a freed service), on the normal path and on the failure path alike.
// Main thread only.

#include <vector>

#include "app/ServiceStack.h"

namespace Edit {
class EffectItemSourceService;
}

namespace App {

class Lifecycle;

struct ServiceRow {
    void (*acquire)(ServiceStack& services) = nullptr;
    void (*started)(Lifecycle& lifecycle) = nullptr;
    void (*stopThreads)() = nullptr;
    // Work that must not go on while the application-end handlers run (file reads behind their back): stopped
    // once the message loop is over, before those handlers, and on the failure path before stopThreads.
    void (*stopBeforeEnd)() = nullptr;
};

template <typename T>
void acquireService(ServiceStack& services) {
    services.acquire<T>();
}

template <typename T>
constexpr ServiceRow service(void (*started)(Lifecycle&) = nullptr, void (*stopThreads)() = nullptr) {
    return ServiceRow{&acquireService<T>, started, stopThreads};
}

// The rows of the program, first created first.
const std::vector<ServiceRow>& serviceTable();

// Hands the item sources what the program has beside the edit model (the YUV names of the colour tables).
void installItemSources(Edit::EffectItemSourceService& sources);

// The steps after the last row, once every service exists (the menus too): the plug-ins' trust list is
// written (a start-up that fails before here leaves module.ini as it was), the docked panels get their
// places and the start-up's status leaves the footer.
void finishStartUp();

// The steps between the rows.
void setMainThreadPriority(Lifecycle& lifecycle);
// After the window service: the popup menus are shown, and the footer shows the start-up's status.
void windowServiceStarted(Lifecycle& lifecycle);
void logApplicationStart(Lifecycle& lifecycle);
// The program's icon pictures go to the image service as soon as it exists.
void installIconResources(Lifecycle& lifecycle);
// The dialogs take the shared resources' dialog fonts as soon as the resources exist.
void installDialogFonts(Lifecycle& lifecycle);

}  // namespace App
