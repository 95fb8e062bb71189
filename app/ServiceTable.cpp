#include "app/ServiceTable.h"

#include "app/CommandHooks.h"
#include "app/InputHooks.h"
#include "edit/EditService.h"
#include "edit/EffectItemSourceService.h"
#include "edit/PresetAccess.h"
#include "edit/ViewCommandHooks.h"
#include "edit/ProjectCommands.h"
#include "edit/UndoService.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "effects/InputMovieEffect.h"
#include "media/Direct3DService.h"
#include "media/ImageService.h"
#include "media/YUVformat.h"
#include "system/EventService.h"
#include "system/Log.h"
#include "system/Logger.h"
#include "system/Process.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/MessageBox.h"
#include "window/WindowService.h"

namespace App {

namespace {

constexpr const char* kPlace = "wWinMain";
constexpr int kVersion = 2003800;

// The registry's catalogue lives above it (in the effects library), so it is handed over just before the
// registry is made; registration failures are shown in the error box.
void acquireEffectService(ServiceStack& services) {
    Effect::EffectCatalogue::install();
    Effect::EffectService::setErrorReporter([](const std::string& text) { Dialog::showErrorText(text); });
    Effect::EffectService::setPaletteUi(Edit::PresetAccess::paletteUi());
    // "Discard caches" makes the media effects read their files' information again.
    Edit::ViewCommandHooks::instance().advanceMediaInfoGeneration = &Effect::InputMovieEffect::advanceInformationGeneration;
    services.acquire<Effect::EffectService>();
}

void acquireItemSources(ServiceStack& services) {
    services.acquire<Edit::EffectItemSourceService>();
    installItemSources(*System::Singleton<Edit::EffectItemSourceService>::instance());
}

}  // namespace

void installItemSources(Edit::EffectItemSourceService& sources) {
    // The YUV-to-RGB settings of the colour tables (filled when the GPU service starts), in table order.
    sources.setYuvFormatNames([] {
        std::vector<std::wstring> names;
        const Media::YUVformat::Table& table = Media::YUVformat::yuvToRgbTable();
        names.reserve(table.size());
        for (const Media::YUVformat::ColorRecord& record : table) names.push_back(record.name);
        return names;
    });
}

const std::vector<ServiceRow>& serviceTable() {
    static const std::vector<ServiceRow> table = {
        service<Setting::SettingService>(setMainThreadPriority),
        service<System::Log::Logger>(logApplicationStart),
        service<Translate::TranslateService>(),
        service<Media::ImageService>(),
        service<Media::Direct3DService>(),
        service<Event::EventService>(),
        service<Window::WindowService>(),
        service<CommandHooks>(),
        ServiceRow{&acquireItemSources},
        ServiceRow{&acquireEffectService},
        ServiceRow{&acquireInputService},
        service<Undo::UndoService>(),
        service<Edit::EditService>(),
        service<Edit::ProjectCommands>(),
    };
    return table;
}

void setMainThreadPriority(Lifecycle&) {
    // A settings service made anew has its own keys.
    System::Process::forgetThreadPriorities();
    System::Process::SetThreadPriority("MainThreadPriority");
}

void logApplicationStart(Lifecycle&) {
    System::Log::info(kPlace, "Application Start: Mobrix Tavlek2 2.0beta38 (%d)", kVersion);
    const Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (!settings) return;
    System::Log::info(kPlace, L"CPU: %s", settings->system.cpuName);
    System::Log::info(kPlace, "Memory: %dMB", settings->system.memorySize);
}

}  // namespace App
