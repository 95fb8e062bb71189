/*
 * Connects the plug-in side to the dialogs, the timeline and the main window.
 * installModuleServiceHooks passes the module service's questions to dialogs and returns their
 * answers. acquireCommonPluginService builds up in a fixed order: first the hooks, then the
 * service that may call them while it loads, last the panels made from the service's window
 * requests. The hooks find the timeline and the window service at each call, so they cope with
 * either being absent.
 */
#include "app/PluginHooks.h"

#include <algorithm>
#include <cstdint>

#include "app/ServiceStack.h"
#include "component/CommonWindowClient.h"
#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/LaneScale.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ViewCommandHooks.h"
#include "menu/dialog/ConfirmTrustModule.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/Input.h"
#include "plugin/CommonEditHandle.h"
#include "plugin/CommonEditSection.h"
#include "plugin/CommonPluginService.h"
#include "plugin/ModuleService.h"
#include "system/EventService.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace App {

namespace {

// Translates the module service's file list into the dialogs' records, one for one and in the same
// order.
std::vector<Dialog::ConfirmTrustModule::FileRecord> fileRecords(
    const std::vector<Plugin::ModuleService::PackageFile>& files) {
    std::vector<Dialog::ConfirmTrustModule::FileRecord> records;
    records.reserve(files.size());
    for (const Plugin::ModuleService::PackageFile& file : files) {
        Dialog::ConfirmTrustModule::FileRecord record;
        record.path = file.path;
        // State 1 is shown as overwrite and 2 as delete; any other value, 0 included, gets no
        // marker.
        record.marker = file.state == 1   ? Dialog::ConfirmTrustModule::Overwrite
                        : file.state == 2 ? Dialog::ConfirmTrustModule::Delete
                                          : Dialog::ConfirmTrustModule::NoMarker;
        record.conflict = file.conflict ? 1 : 0;
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace

// These hooks capture nothing, so they depend on no object's lifetime. The install and uninstall
// questions share fileRecords, so both show file states alike.
void installModuleServiceHooks(Lifecycle&) {
    Plugin::ModuleService::Hooks& hooks = Plugin::ModuleService::hooks();
    hooks.askTrust = [](const std::wstring& key) { return Dialog::confirmTrustAddedFile(key); };
    hooks.confirmInstall = [](const std::wstring& key, bool exists) { return Dialog::confirmInstallFile(key, exists); };
    hooks.confirmPackageInstall = [](const std::vector<Plugin::ModuleService::PackageFile>& files,
                                     const std::wstring& name, const std::wstring& information,
                                     const std::wstring& text) {
        return Dialog::confirmInstallPackage(fileRecords(files), name, information, text);
    };
    hooks.confirmPackageUninstall = [](std::uintptr_t ownerDialog,
                                       const std::vector<Plugin::ModuleService::PackageFile>& files,
                                       const std::wstring& name, const std::wstring& information) {
        return Dialog::confirmUninstallPackage(ownerDialog, fileRecords(files), name, information);
    };
}

namespace {

// Null while the panel does not exist; each caller tests it.
Component::EditComponent* timeline() { return System::Singleton<Component::EditComponent>::instance(); }

void connectTimeline() {
    Plugin::CommonEditSection::Timeline& hooks = Plugin::CommonEditSection::timeline();
    hooks.setDisplayLayerFrame = [](std::int32_t layer, std::int32_t frame) {
        Component::EditComponent* component = timeline();
        if (!component) return;
        // Out-of-range requests are pulled to the nearest end: with 100 frames, 250 becomes 100
        // and -3 becomes 0. The inner max keeps the upper bound from falling below 0, which
        // std::clamp requires.
        component->setScrollPosition(std::clamp(layer, 0, std::max(component->getTotalLayers(), 0)),
                                     std::clamp(frame, 0, std::max(component->getTotalFrames(), 0)));
    };
    hooks.setSelectRange = [](std::int32_t start, std::int32_t end) {
        if (Component::EditComponent* component = timeline()) component->setSelectFrameRange(start, end);
    };
    // The layer and frame under a screen point, or under the pointer's last position over the timeline,
    // each at least 0; true inside the lane's area. The last position, not the pointer's position now: an
    // entry of the timeline's context menu is chosen with the pointer on the menu, and a plug-in that asks
    // where the mouse is means the place that was clicked.
    //     layer = top layer + (y - lane top) / layer height,  frame = left frame + (x - lane left) * 10000 / zoom
    // Counted in 64 bits and kept within the 32-bit range: a plug-in may hand in any point, however far off.
    hooks.layerFrameAt = [](bool screen, std::int32_t x, std::int32_t y, std::int32_t& layer, std::int32_t& frame) {
        Component::EditComponent* component = timeline();
        Component::EditLayerObjectControl* lane = component ? component->getLane() : nullptr;
        // Leaves layer and frame untouched, as do the other early returns; the caller may use them
        // only if it set them beforehand.
        if (!lane) return false;
        std::int64_t px = x, py = y;
        const Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
        // -1 stands for no remembered position. It is also chosen when the caller gives a screen
        // point, which sends both cases to the conversion below.
        const std::intptr_t last = mouse && !screen ? mouse->lastMovePositionIn(component->controlWindow()) : -1;
        if (last != -1) {
            // The remembered position is already relative to the timeline's window, so no offset
            // is added.
            px = Platform::Ui::pointX(last);
            py = Platform::Ui::pointY(last);
        } else {
            // Starts from the caller's point; cursorPos overwrites it when no screen point was
            // given.
            int cx = x, cy = y;
            if (!screen && !Platform::Ui::cursorPos(cx, cy)) return false;
            // The window's own offset, added here rather than by the conversion, which counts in 32 bits.
            int ox = 0, oy = 0;
            // Converting the point (0, 0) yields the window's offset: with the client area at
            // screen (300, 200) it gives (-300, -200), so a screen x of 500 becomes 200.
            if (!Platform::Ui::screenToClient(component->controlWindow(), ox, oy)) return false;
            // One operand is widened before the addition, so the sum itself is made in 64 bits.
            px = std::int64_t{cx} + ox;
            py = std::int64_t{cy} + oy;
        }
        const std::int64_t laneX = px - lane->controlRect.left;
        const std::int64_t laneY = py - lane->controlRect.top;
        const Edit::Scene* scene = component->scene();
        // Without a scene the default scale and top layer 0 still give a result.
        const Component::LaneScale scale = scene ? Component::LaneScale::of(*scene) : Component::LaneScale();
        const std::int64_t topLayer = scene ? scene->displayLayer : 0;
        const auto atLeastZero = [](std::int64_t value) {
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, INT32_MAX));
        };
        // With top layer 3, height 20 and laneY 45 this gives 3 + 2 = 5. Division cuts toward
        // zero, so laneY -10 still gives layer 3 and -30 gives 2. The max guards against a height
        // of 0.
        layer = atLeastZero(topLayer + laneY / std::max(1, lane->layerHeight));
        frame = atLeastZero(scale.leftFrame + scale.framesIn(laneX));
        // Layer and frame are set even for a point outside; the result tells the two apart. Right
        // and bottom edges are exclusive: at width 800, laneX 799 is inside and 800 is not.
        return laneX >= 0 && laneY >= 0 && laneX < lane->controlRect.width && laneY < lane->controlRect.height;
    };
    // Without a timeline both fields keep the values the caller put in.
    hooks.fillDisplay = [](EDIT_INFO& info) {
        if (const Component::EditComponent* component = timeline()) {
            info.display_frame_num = component->getVisibleFrames();
            info.display_layer_num = component->getVisibleLayers();
        }
    };
}

}  // namespace

namespace {

// The plug-ins' panels: made once the service has loaded its plug-ins, destroyed before it goes.
struct PluginPanels : ServiceStack::Guard {
    // Held by pointer so that a client keeps its address when the vector grows; remake identifies
    // a panel by that address.
    std::vector<std::unique_ptr<Plugin::CommonWindowClient>> panels;

    // The callback captures this, so the PluginPanels object must stay in place. It is made on the
    // heap and only its pointer is moved to the stack.
    void make(const Plugin::CommonWindowClientRequest& request) {
        panels.push_back(std::make_unique<Plugin::CommonWindowClient>(
            request, [this](Plugin::CommonWindowClient& old) { remake(old); }));
    }
    // Replaces one panel in its own slot, keeping the order. The client passed in is destroyed
    // here, so its caller must not touch it after the callback; an unknown client changes nothing.
    void remake(Plugin::CommonWindowClient& old) {
        for (auto& panel : panels) {
            if (panel.get() != &old) continue;
            // Copied by value, because the client that holds the request is destroyed on the next
            // line.
            const Plugin::CommonWindowClientRequest request = old.request();
            // Destroys the old client before its successor is built; assigning the new one
            // directly would have both alive for a while. If construction throws, the slot stays
            // empty and later searches pass over it.
            panel.reset();
            panel = std::make_unique<Plugin::CommonWindowClient>(
                request, [this](Plugin::CommonWindowClient& again) { remake(again); });
            // old refers to a destroyed object from here on, so the search must end.
            return;
        }
    }
    ~PluginPanels() override { panels.clear(); }
};

}  // namespace

void acquireCommonPluginService(ServiceStack& services) {
    struct Handover : ServiceStack::Guard {
        Handover() {
            Plugin::CommonPluginService::Hooks& hooks = Plugin::CommonPluginService::hooks();
            hooks.showError = [](const std::string& text) { Dialog::showErrorText(text); };
            hooks.processPendingMessages = [] { Platform::Ui::processPendingMessages(); };
            // Gives a zero handle while there is no window service.
            hooks.mainWindow = [] {
                const Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
                return windows ? Platform::Ui::ForeignWindow::nativeId(windows->mainWindow) : WINDOW_HANDLE{0};
            };
            connectTimeline();
            // Looked up once, here: the event service has to exist before this guard is made for
            // the edit handle to be connected.
            if (Event::EventService* events = System::Singleton<Event::EventService>::instance())
                Plugin::CommonEditHandle::connect(*events);
            // The lookup inside the lambda is needed because this slot is filled before the
            // plug-in service is acquired.
            Edit::ViewCommandHooks::instance().callClearCacheHandlers = [](Edit::UpdateSection& section) {
                if (Plugin::CommonPluginService* service = Plugin::CommonPluginService::instance())
                    service->callClearCacheHandlers(section);
            };
        }
        ~Handover() override {
            Edit::ViewCommandHooks::instance().callClearCacheHandlers = {};
            Plugin::CommonEditSection::timeline() = {};
            Plugin::CommonPluginService::hooks() = {};
        }
    };
    // Making the guard fills the hooks, so they are ready when the next line creates the service.
    services.hold(std::make_unique<Handover>());
    services.acquire<Plugin::CommonPluginService>();
    // Comes after the service because its window requests are read here. Without a service an
    // empty guard is held.
    auto panels = std::make_unique<PluginPanels>();
    if (Plugin::CommonPluginService* service = Plugin::CommonPluginService::instance())
        for (const Plugin::CommonWindowClientRequest& request : service->windowClients) panels->make(request);
    services.hold(std::move(panels));
}

}  // namespace App
