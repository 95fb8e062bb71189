#include "app/ServiceTable.h"

#include <cerrno>

#include "app/CacheServiceHooks.h"
#include "app/CommandHooks.h"
#include "app/InputHooks.h"
#include "app/MainWindowClose.h"
#include "app/MenuDisplayHooks.h"
#include "app/MenuHooks.h"
#include "app/OutputHooks.h"
#include "app/PlayerHooks.h"
#include "app/PluginHooks.h"
#include "app/PluginTableHooks.h"
#include "app/PresetColors.h"
#include "app/ScriptHooks.h"
#include "app/SettingWindowHooks.h"
#include "app/ToolWindowHooks.h"
#include "app/WavePresetMenu.h"
#include "app/WindowInputHooks.h"
#include "component/EditComponent.h"
#include "component/LayerSettingComponent.h"
#include "component/ObjectListComponent.h"
#include "component/SceneListComponent.h"
#include "component/info/ExplorerComponent.h"
#include "component/info/HistogramComponent.h"
#include "component/info/LogComponent.h"
#include "component/info/StatusComponent.h"
#include "component/info/SystemInfoComponent.h"
#include "component/preview/PreviewEditComponent.h"
#include "component/preview/ScenePreviewComponent.h"
#include "component/setting/EffectColorSettingComponent.h"
#include "component/setting/EffectTextSettingComponent.h"
#include "component/setting/EffectTimeSettingComponent.h"
#include "component/setting/SettingComponent.h"
#include "edit/EditService.h"
#include "edit/EffectItemSourceService.h"
#include "edit/commands/PresetAccess.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/commands/ViewCommandHooks.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "effects/InputMovieEffect.h"
#include "effects/SceneChange.h"
#include "effects/WipeFilter.h"
#include "media/Direct2DService.h"
#include "media/Direct3DService.h"
#include "media/FontManager.h"
#include "media/ImageService.h"
#include "media/YUVformat.h"
#include "media/resource/ResourceService.h"
#include "menu/MainMenu.h"
#include "platform/ui/TerminationSignals.h"
#include "plugin/CommonEditHandle.h"
#include "plugin/ModuleService.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHandleList.h"
#include "render/RenderService.h"
#include "render/XAudio2Service.h"
#include "script/ScriptModuleService.h"
#include "system/EventService.h"
#include "system/Log.h"
#include "system/Logger.h"
#include "system/MessageBox.h"
#include "system/Process.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/IconResources.h"
#include "window/Shortcut.h"
#include "window/WindowFooter.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/dialog/DialogFonts.h"

namespace App {

namespace {

constexpr const char* kPlace = "wWinMain";
constexpr int kVersion = 2003800;

// A termination signal ends the program in order from the start on: the first boxes of the start-up (the
// GPU service's warning) come long before the main window, and a signal while one is open must end it with
// its cancel and let the start-up and the shut-down run, not end the process where it stands.
void installTerminationHandling(ServiceStack&) {
    if (!Platform::Ui::installTerminationSignals())
        System::Log::warn(kPlace, "termination signals not handled (errno %d).", errno);
}

// The registry's catalogue lives above it (in the effects library), so it is handed over just before the
// registry is made; registration failures are shown in the error box.
void acquireEffectService(ServiceStack& services) {
    Effect::EffectCatalogue::install();
    Effect::EffectService::setErrorReporter([](const std::string& text) { Dialog::showErrorText(text); });
    Effect::EffectService::setPaletteUi(PresetColors::renewingAfterEdits(Edit::PresetAccess::paletteUi()));
    // "Discard caches" makes the media effects read their files' information again.
    Edit::ViewCommandHooks::instance().advanceMediaInfoGeneration =
        &Effect::InputMovieEffect::advanceInformationGeneration;
    services.acquire<Effect::EffectService>();
    // Colour tags of texts name the registry's preset colours; the lookup is taken back before it goes.
    struct PresetColorHandover : ServiceStack::Guard {
        PresetColorHandover() { PresetColors::install(); }
        ~PresetColorHandover() override { PresetColors::remove(); }
    };
    services.hold(std::make_unique<PresetColorHandover>());
    // The waveform input's preset button opens its menu while the registry lives.
    struct WavePresetHandover : ServiceStack::Guard {
        WavePresetHandover() { installWavePresetMenu(); }
        ~WavePresetHandover() override { removeWavePresetMenu(); }
    };
    services.hold(std::make_unique<WavePresetHandover>());
}

void acquireItemSources(ServiceStack& services) {
    services.acquire<Edit::EffectItemSourceService>();
    installItemSources(*System::Singleton<Edit::EffectItemSourceService>::instance());
}

// The font registry hands its family names to the font pick lists while it lives; the hand-over is
// taken back before the registry goes.
void acquireFontManager(ServiceStack& services) {
    services.acquire<Media::FontManager>();
    struct Handover : ServiceStack::Guard {
        Handover() {
            sources().setFontFamilies([] {
                const Media::FontManager* fonts = System::Singleton<Media::FontManager>::instance();
                return fonts ? fonts->sortedFamilyNames() : std::vector<std::wstring>();
            });
            sources().setDefaultFontFamily([] {
                const Media::FontManager* fonts = System::Singleton<Media::FontManager>::instance();
                return fonts ? fonts->defaultFamilyName() : std::wstring();
            });
        }
        ~Handover() override {
            sources().setFontFamilies({});
            sources().setDefaultFontFamily({});
        }
        static Edit::EffectItemSourceService& sources() {
            return *System::Singleton<Edit::EffectItemSourceService>::instance();
        }
    };
    services.hold(std::make_unique<Handover>());
}

// The figure items list the shared resources' figures (built-ins, then the figure files) while the
// resources live; the list is made once, its names point into the resources' own entries.
void handOverFigureList(ServiceStack& services) {
    struct Handover : ServiceStack::Guard {
        Handover() {
            const Resource::ResourceService* resources = System::Singleton<Resource::ResourceService>::instance();
            if (!resources) return;
            auto list = Edit::EffectItemSourceService::SharedList::create();
            const std::vector<Resource::FigureData>& entries = resources->figures.entries();
            for (std::size_t i = 0; i < entries.size(); ++i)
                list->add(static_cast<std::int32_t>(i), entries[i].name.c_str());
            std::shared_ptr<const Edit::EffectItemSourceService::SharedList> figures = std::move(list);
            sources().setFigureList([figures] { return figures; });
        }
        ~Handover() override { sources().setFigureList({}); }
        static Edit::EffectItemSourceService& sources() {
            return *System::Singleton<Edit::EffectItemSourceService>::instance();
        }
    };
    services.hold(std::make_unique<Handover>());
}

// The wipe and scene-change type lists name the shared resources' transitions (built-ins, then the
// transition images); they are set before the registry makes its prototypes, which keep their list.
void handOverTransitionList(ServiceStack& services) {
    struct Handover : ServiceStack::Guard {
        Handover() {
            const Resource::ResourceService* resources = System::Singleton<Resource::ResourceService>::instance();
            if (!resources) return;
            const std::vector<std::wstring> names = resources->transitions.names();
            Effect::WipeFilter::setTransitionNames(names);
            Effect::SceneChange::setTransitionNames(names);
        }
        ~Handover() override {
            Effect::WipeFilter::setTransitionNames({});
            Effect::SceneChange::setTransitionNames({});
        }
    };
    services.hold(std::make_unique<Handover>());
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
        ServiceRow{&installTerminationHandling},
        service<Setting::SettingService>(setMainThreadPriority),
        service<System::Log::Logger>(logApplicationStart),
        service<Translate::TranslateService>(),
        service<Plugin::ModuleService>(installModuleServiceHooks),
        service<Media::ImageService>(installIconResources),
        service<Media::Direct2DService>(),
        service<Media::Direct3DService>(),
        service<Media::XAudio2Service>(),
        service<Resource::ResourceService>(installDialogFonts),
        service<Event::EventService>(),
        service<Window::ShortcutTable>(),
        service<Window::WindowMouseService>(),
        service<Window::WindowService>(windowServiceStarted),
        ServiceRow{&connectMainWindowInput},
        service<Plugin::LogHandleList>(),
        service<Plugin::ConfigHandleList>(),
        service<CommandHooks>(),
        ServiceRow{&acquireItemSources},
        ServiceRow{&acquireFontManager},
        ServiceRow{&handOverFigureList},
        ServiceRow{&handOverTransitionList},
        ServiceRow{&acquireInputReaders},
        ServiceRow{&acquireOutputService, installOutputHooks},
        ServiceRow{&acquireScriptService},
        ServiceRow{&acquireFilterPluginService},
        service<Plugin::ScriptModuleService>(),
        ServiceRow{&acquireCommonPluginService, nullptr, &Plugin::CommonEditHandle::closeForRelease},
        // Before the registry, so that the effects it makes find the caches.
        ServiceRow{&acquireCacheService, nullptr, nullptr, &stopCacheThreads},
        ServiceRow{&acquireEffectService},
        ServiceRow{&registerLayerDropReaders},
        service<Undo::UndoService>(),
        service<Edit::EditService>(installCacheSceneSwitch),
        ServiceRow{&installSelectionInput},
        service<Render::RenderService>(installRenderCacheHooks, &stopPlayerAndRenderThreads),
        service<Component::EditComponent>(),
        service<Component::StatusComponent>(),
        ServiceRow{&connectPlayer},
        service<Edit::ProjectCommands>(installProjectCommandHooks),
        service<Component::SettingComponent>(installSettingWindowHooks),
        service<Component::PreviewEditComponent>(),
        service<Component::ScenePreviewComponent>(),
        service<Component::EffectColorSettingComponent>(installToolWindowHooks),
        service<Component::EffectTimeSettingComponent>(),
        service<Component::EffectTextSettingComponent>(),
        service<Component::LayerSettingComponent>(),
        service<Component::SceneListComponent>(),
        service<Component::ObjectListComponent>(),
        service<Component::HistogramComponent>(),
        service<Component::ExplorerWindows>(),
        service<Component::LogComponent>(),
        service<Component::SystemInfoComponent>(),
        ServiceRow{&acquireMenuHooks},
        service<Menu::MainMenu>(),
    };
    return table;
}

void finishStartUp() {
    if (Plugin::ModuleService* modules = System::Singleton<Plugin::ModuleService>::instance()) modules->saveTrustList();
    // The plug-ins may list the effects and modules from now on: no list changes any more.
    Plugin::CommonEditHandle::settleLists();
    if (Window::WindowService* windows = System::Singleton<Window::WindowService>::instance()) {
        windows->updateLayout();
        if (Window::WindowFooter* footer = windows->footer()) footer->setStatus(L"", nullptr, 0.0f);
    }
}

void windowServiceStarted(Lifecycle& lifecycle) {
    installMenuDisplay(lifecycle);
    // The rest of the start-up (plug-ins, scripts, caches, panels) can take a while: the footer says so
    // until the panels are laid out.
    if (Window::WindowService* windows = System::Singleton<Window::WindowService>::instance())
        if (Window::WindowFooter* footer = windows->footer()) footer->setStatus(L"Initializing...", nullptr, 0.0f);
}

void setMainThreadPriority(Lifecycle&) {
    // A settings service made anew has its own keys.
    System::Process::forgetThreadPriorities();
    System::Process::SetThreadPriority("MainThreadPriority");
}

void installDialogFonts(Lifecycle&) {
    if (const Resource::ResourceService* resources = System::Singleton<Resource::ResourceService>::instance())
        Dialog::applyDialogFonts(resources->gdiFonts);
}

void installIconResources(Lifecycle&) {
    if (Media::ImageService* images = System::Singleton<Media::ImageService>::instance())
        Window::IconResources::install(*images);
}

void logApplicationStart(Lifecycle&) {
    System::Log::info(kPlace, "Application Start: Mobrix Tavlek2 2.0beta38 (%d)", kVersion);
    const Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (!settings) return;
    System::Log::info(kPlace, L"CPU: %s", settings->system.cpuName);
    System::Log::info(kPlace, "Memory: %dMB", settings->system.memorySize);
}

}  // namespace App
