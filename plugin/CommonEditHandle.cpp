#include "plugin/CommonEditHandle.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "edit/EditReadSection.h"
#include "edit/EditSection.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "effects/SceneChange.h"
#include "effects/ScriptEffectKinds.h"
#include "plugin/CommonEditSection.h"
#include "plugin/CommonPlugin.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPluginService.h"
#include "plugin/InputService.h"
#include "plugin/ModuleInfoLists.h"
#include "plugin/ModuleService.h"
#include "plugin/OutputService.h"
#include "plugin/PluginText.h"
#include "system/EventCommandType.h"
#include "system/EventService.h"
#include "system/Log.h"
#include "system/Singleton.h"

namespace Plugin {

namespace {

constexpr const char* kPlace = "Plugin::CommonEditHandle::call_edit_section";

// Requests are refused until start-up is over and again once the host shuts down; the two are told apart
// in the refusal's text, since a plug-in asking while it registers is not seeing a shutdown.
enum class Accepting { kNotYet, kYes, kNoMore };
std::atomic<Accepting> gAccepting{Accepting::kNotYet};
// Requests between their check and their answer; the release waits for them.
std::atomic<int> gInFlight{0};
// Set once every service exists; cleared again when a service is made or released.
std::atomic<bool> gListsSettled{false};
// Set when the program's release begins; cleared when a service is made.
std::atomic<bool> gClosed{false};
// Summaries and listings that are reading the services now; the release waits for them.
std::atomic<int> gReading{0};

// Counts a read of the services and tells whether it may go on. Counted before the flags are read, so
// that closeForRelease, which sets the flags before it waits, never misses one.
struct Reading {
    explicit Reading(bool needsSettledLists) {
        ++gReading;
        allowed = !gClosed.load() && (!needsSettledLists || gListsSettled.load());
    }
    ~Reading() { --gReading; }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    bool allowed = false;
};
// The main window's handle as the main thread last read it: the window system answers on that thread
// only, and a plug-in's own thread must be given the same window. Kept past the service's release, for
// the threads that plug-ins end while they are unloaded (the main window outlives the plug-ins).
std::atomic<WINDOW_HANDLE> gMainWindow{0};

// Main thread only.
WINDOW_HANDLE readMainWindow() {
    const auto& window = CommonPluginService::hooks().mainWindow;
    const WINDOW_HANDLE handle = window ? window() : 0;
    gMainWindow.store(handle);
    return handle;
}

struct InFlight {
    InFlight() { ++gInFlight; }
    ~InFlight() { --gInFlight; }
};

// Why a request cannot run now; null when it can.
const char* refusal() {
    switch (gAccepting.load()) {
        case Accepting::kNotYet:
            return "start-up is not over";
        case Accepting::kNoMore:
            return "the host is shutting down";
        case Accepting::kYes:
            break;
    }
    if (gClosed.load()) return "the host is shutting down";
    if (const auto* output = System::Singleton<OutputService>::instance(); output && output->isOutputting())
        return "an export runs";
    if (Edit::heldSectionCount() > 0) return "this thread holds an edit section";
    if (CommonEditSection::onMainThread()) {
        // A callback without a section (a user-pointer entry or drop, a project handler) may ask for one.
        if (CommonEditSection::insideSectionCallback()) return "called inside a plug-in callback";
    } else if (CommonEditSection::runningCallbacks() > 0) {
        return "the main thread runs a plug-in callback";
    }
    return nullptr;
}

bool request(CommonEditHandle::Request& r, Event::EventCommandType code) noexcept {
    InFlight counted;
    try {
        if (const char* why = refusal()) {
            System::Log::warn(kPlace, "refused (%s)", why);
            return false;
        }
        if (CommonEditSection::onMainThread()) {
            CommonEditHandle::run(r);
            return r.result;
        }
        if (!Event::sendEventCommand(code, reinterpret_cast<std::intptr_t>(&r))) return false;
        return r.result;
    } catch (...) {
        return false;
    }
}

// One row of enum_effect_name: the name's copy for the plug-in, its type and flag.
struct EffectNameRow {
    std::u16string name;
    std::int32_t type, flag;
};

// Type 1 filter, 2 input, 3 scene change (the built-in one or a script's); 0 for the kinds not reported.
std::int32_t effectNameType(Effect::EffectDefine& define) {
    switch (define.getKind()) {
        case Effect::EffectBase::kFilter:
            return 1;
        case Effect::EffectBase::kInput:
            return 2;
        case Effect::EffectBase::kControl: {
            // By the class: a script scene change keeps its kind whatever menu group its folder or its
            // --label gives it.
            const Effect::EffectBase* prototype = define.prototype.get();
            const bool sceneChange = dynamic_cast<const Effect::SceneChange*>(prototype) != nullptr ||
                                     dynamic_cast<const Effect::SceneChangeScript*>(prototype) != nullptr;
            return sceneChange ? 3 : 0;
        }
        default:
            return 0;
    }
}

// The registry's rows in its menu order. The registry does not change once start-up is over, so they
// are made once per run, on whichever thread asks first.
std::vector<EffectNameRow> makeEffectNameRows(Effect::EffectService& registry) {
    std::vector<EffectNameRow> rows;
    for (Effect::EffectDefine* define : registry.getSortedEffectDefines()) {
        const std::int32_t type = effectNameType(*define);
        const std::int32_t media = define->getMedia();
        if (type == 0 || media < 1 || media > 3) continue;
        const std::int32_t flag = media | (type == 1 && define->isFilterObjectUsable() ? 4 : 0);
        rows.push_back({toUtf16(define->getName()), type, flag});
    }
    return rows;
}

// The rows of the current run. The names handed out point into them, so the rows of a run stay for the
// process: a plug-in may keep a name as long as the program runs.
std::mutex gRowsMutex;
std::vector<std::unique_ptr<const std::vector<EffectNameRow>>> gRowsOfRuns;
const std::vector<EffectNameRow>* gRows = nullptr;

const std::vector<EffectNameRow>& effectNameRows(Effect::EffectService& registry) {
    std::lock_guard lock(gRowsMutex);
    if (!gRows)
        gRows =
            gRowsOfRuns.emplace_back(std::make_unique<const std::vector<EffectNameRow>>(makeEffectNameRows(registry)))
                .get();
    return *gRows;
}

void unsettleLists() {
    gListsSettled.store(false);
    std::lock_guard lock(gRowsMutex);
    gRows = nullptr;
}

}  // namespace

void CommonEditHandle::refuseUntilStarted() {
    gAccepting.store(Accepting::kNotYet);
    gClosed.store(false);
    unsettleLists();
}

void CommonEditHandle::settleLists() { gListsSettled.store(true); }

void CommonEditHandle::closeForRelease() {
    gClosed.store(true);
    gListsSettled.store(false);
    while (gReading.load() > 0) std::this_thread::yield();
}

void CommonEditHandle::startAccepting() {
    try {
        readMainWindow();
    } catch (...) {
        // Read again by the next request on the main thread.
        gMainWindow.store(0);
    }
    gAccepting.store(Accepting::kYes);
}

void CommonEditHandle::stopAccepting(const std::function<void()>& pump) {
    gAccepting.store(Accepting::kNoMore);
    gListsSettled.store(false);
    while (gInFlight.load() > 0) {
        if (pump) pump();
        std::this_thread::yield();
    }
}

void CommonEditHandle::run(Request& r) {
    r.result = false;
    CommonPluginService* service = CommonPluginService::instance();
    if (!service || refusal()) return;
    try {
        r.result =
            r.callbackParam ? service->callEditSection(r.param, r.callbackParam) : service->callEditSection(r.callback);
    } catch (const std::exception& error) {
        r.result = false;
        Event::postExceptionCommand(Event::EventCommandType::ShowException, error);
    }
}

void CommonEditHandle::connect(Event::EventService& events) {
    events.setCommandHook(events.callEditSectionHook, nullptr, [](std::intptr_t payload) {
        if (payload) run(*reinterpret_cast<Request*>(payload));
    });
    events.setCommandHook(events.callEditSectionWithParamHook, nullptr, [](std::intptr_t payload) {
        if (payload) run(*reinterpret_cast<Request*>(payload));
    });
}

namespace {

bool callEditSection(void (*callback)(EDIT_SECTION*)) noexcept {
    if (!callback) return false;
    CommonEditHandle::Request r;
    r.callback = callback;
    return request(r, Event::EventCommandType::CallEditSection);
}

bool callEditSectionParam(void* param, void (*callback)(void*, EDIT_SECTION*)) noexcept {
    if (!callback) return false;
    CommonEditHandle::Request r;
    r.param = param;
    r.callbackParam = callback;
    return request(r, Event::EventCommandType::CallEditSectionWithParam);
}

void getEditInfo(EDIT_INFO* info, std::int32_t size) noexcept {
    try {
        if (!info || size == 0) return;
        const Reading reading(false);
        if (!reading.allowed) return;
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        if (!edit) return;
        EDIT_INFO filled{};
        if (Edit::heldSectionCount() > 0) {
            if (!edit->getCurrentScene()) return;
            CommonEditSection::fillEditInfo(*edit->getCurrentScene(), filled);
        } else {
            Edit::EditReadSection section = edit->beginReadSection();
            if (!section.scene) return;
            CommonEditSection::fillEditInfo(*section.scene, filled);
        }
        const std::size_t bytes = size < 0 || static_cast<std::size_t>(size) >= sizeof filled
                                      ? sizeof filled
                                      : static_cast<std::size_t>(size);
        std::memcpy(info, &filled, bytes);
    } catch (const std::exception& error) {
        System::Log::warn("Plugin::CommonEditHandle::get_edit_info", "%s", error.what());
    } catch (...) {
    }
}

// A fault of the plug-in's enumeration callback cannot travel on through the plug-in's own frames: it is
// logged and shown by the main thread, as the fault of a section callback is. Inside a catch block only.
void showEnumerationFailure(const char* place) noexcept {
    try {
        throw;
    } catch (const std::exception& error) {
        try {
            System::Log::warn(place, "%s", error.what());
            Event::postExceptionCommand(Event::EventCommandType::ShowException, error);
        } catch (...) {
        }
    } catch (...) {
    }
}

void restartHostApp() noexcept { Event::postEventCommand(Event::EventCommandType::ApplicationRestart); }

void enumEffectName(void* param, void (*callback)(void*, const char16_t*, std::int32_t, std::int32_t)) noexcept {
    constexpr const char* kEnumPlace = "Plugin::CommonEditSection::enum_effect_name";
    try {
        if (!callback || !CommonPluginService::initializationOver()) return;
        // The rows stay for the process; only making them reads the registry. The plug-in's callback runs
        // after the read, so that one that waits cannot hold up the release.
        const std::vector<EffectNameRow>* made = nullptr;
        {
            const Reading reading(true);
            if (!reading.allowed) return;
            Effect::EffectService* registry = Effect::EffectService::instance();
            if (!registry) return;
            made = &effectNameRows(*registry);
        }
        const std::vector<EffectNameRow>& rows = *made;
        const std::wstring module = CommonPluginService::resolveModuleName(reinterpret_cast<const void*>(callback));
        CommonPluginService::callPluginProc(
            [&] {
                for (const EffectNameRow& row : rows) callback(param, row.name.c_str(), row.type, row.flag);
            },
            "enum_effect_name_callback", kEnumPlace, module);
    } catch (...) {
        showEnumerationFailure(kEnumPlace);
    }
}

void enumModuleInfo(void* param, void (*callback)(void*, MODULE_INFO*)) noexcept {
    constexpr const char* kEnumPlace = "Plugin::CommonEditSection::enum_module_info";
    try {
        if (!callback || !CommonPluginService::initializationOver()) return;
        struct Row {
            std::int32_t kind;
            std::u16string name, information;
        };
        // Copied while the services are read; the plug-in's callback runs after the read.
        std::vector<Row> rows;
        {
            const Reading reading(true);
            if (!reading.allowed) return;
            const ModuleLists lists = installedModuleLists();  // the rows point into its texts
            for (const ModuleListEntry& entry : lists.inReportOrder())
                rows.push_back({entry.kind, toUtf16(entry.name ? entry.name : L""),
                                toUtf16(entry.information ? entry.information : L"")});
        }
        const std::wstring module = CommonPluginService::resolveModuleName(reinterpret_cast<const void*>(callback));
        MODULE_INFO info{};
        CommonPluginService::callPluginProc(
            [&] {
                for (const Row& row : rows) {
                    info.type = row.kind;
                    info.name = row.name.c_str();
                    info.information = row.information.c_str();
                    callback(param, &info);
                }
            },
            "enum_module_info_callback", kEnumPlace, module);
    } catch (...) {
        showEnumerationFailure(kEnumPlace);
    }
}

WINDOW_HANDLE getHostAppWindow() noexcept {
    if (!CommonEditSection::onMainThread()) return gMainWindow.load();
    try {
        return readMainWindow();
    } catch (...) {
        return 0;
    }
}

// Which function serves each slot of a plug-in's edit handle; the owner is set per handle.
constexpr EDIT_HANDLE kHandleTable{
    .call_edit_section = &callEditSection,
    .call_edit_section_param = &callEditSectionParam,
    .get_edit_info = &getEditInfo,
    .restart_host_app = &restartHostApp,
    .enum_effect_name = &enumEffectName,
    .enum_module_info = &enumModuleInfo,
    .get_host_app_window = &getHostAppWindow,
    .owner = nullptr,
};

}  // namespace

void CommonEditHandle::fill(EDIT_HANDLE& h) { h = kHandleTable; }

EDIT_HANDLE* CommonPluginService::makeEditHandle(const std::shared_ptr<CommonPlugin>& owner) {
    auto record = std::make_unique<EditHandleRecord>();
    CommonEditHandle::fill(record->abi);
    record->owner = owner;
    record->abi.owner = record.get();
    editHandles.push_back(std::move(record));
    return &editHandles.back()->abi;
}

CommonPlugin* CommonPluginService::pluginOfEditHandle(const EDIT_HANDLE* handle) {
    CommonPluginService* service = instance();
    if (!service || !handle) return nullptr;
    // The owner field, not the handle's address: a plug-in may hand in a copy of its handle. The field is
    // only trusted when it names one of the records this service made.
    const void* owner = handle->owner;
    for (const auto& record : service->editHandles)
        if (record.get() == owner) return record->owner.get();
    return nullptr;
}

}  // namespace Plugin
