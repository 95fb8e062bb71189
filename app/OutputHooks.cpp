#include "app/OutputHooks.h"

#include <memory>

#include "edit/EditService.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "plugin/SoundFilePlayer.h"
#include "render/CacheHooks.h"
#include "render/RenderService.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "system/Timer.h"
#include "system/Utf8.h"
#include "window/TrayBalloon.h"
#include "window/WindowFooter.h"
#include "window/WindowService.h"
#include "window/dialog/CommandDialogViews.h"
#include "window/dialog/OutputSettingDialogs.h"
#include "window/model/PopupMenu.h"

namespace App {

namespace {

constexpr const char* kStartPlace = "Plugin::OutputService::outputFile";
constexpr const char* kEndPlace = "Plugin::OutputService::outputFileEnd";
constexpr std::uint32_t kProgressInterval = 500;

}  // namespace

void acquireOutputService(ServiceStack& services) {
    services.acquire<Plugin::OutputService>();
    Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
    struct ExportingHook : ServiceStack::Guard {
        explicit ExportingHook(Plugin::OutputService* output) {
            Cache::CacheHooks::instance().setIsExporting([output] { return output->isOutputting(); });
        }
        ~ExportingHook() override { Cache::CacheHooks::instance().setIsExporting({}); }
    };
    services.hold(std::make_unique<ExportingHook>(output));
}

void installOutputHooks(Lifecycle&) {
    Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
    if (!output) return;
    connectOutputService(*output);
    Event::EventService* events = System::Singleton<Event::EventService>::instance();
    if (!events) return;
    // The hook looks the service up each time, so a command that arrives after its release does nothing.
    events->setCommandHook(events->outputFileEndHook, nullptr, [] {
        if (Plugin::OutputService* service = System::Singleton<Plugin::OutputService>::instance())
            service->outputFileEnd();
    });
}

void connectOutputService(Plugin::OutputService& output) {
    connectOutputSettingDialogs();
    // The service is made before the render service; the audio worker is found when a run asks.
    Plugin::OutputService* exporting = &output;
    output.audioRenderer = [exporting](std::uint32_t sceneId,
                                       std::int32_t frame) -> std::unique_ptr<Media::AudioBuffer> {
        Render::RenderService* render = exporting->render();
        if (!render) return nullptr;
        return Plugin::OutputService::renderAudioWith(render->audio())(sceneId, frame);
    };

    output.ui.showBalloon = [](const std::wstring&) { Window::TrayBalloon::show(); };
    output.ui.completeSoundFile = [] {
        const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        return edit ? edit->options().outputCompleteSoundFile.value() : std::wstring();
    };
    // The player lives as long as the hook, that is as long as the service: a sound still playing when the
    // service goes is stopped then.
    auto player = std::make_shared<Plugin::SoundFilePlayer>();
    output.ui.playSound = [player](const std::wstring& file) {
        if (!player->play(file))
            throw System::Exception::fromMessage(kEndPlace, "PlaySound failed.", System::wideToUtf8(file));
    };

    // Main thread only, like the service's start and end of a run that call these.
    auto timer = std::make_shared<System::Timer>();
    // Without a timer the export still runs; only its progress display stands still.
    output.ui.startProgressTimer = [timer](std::function<void()> tick) {
        try {
            timer->set(kProgressInterval, std::move(tick));
        } catch (const std::exception& error) {
            System::Log::error(kStartPlace, "%s", error.what());
        }
    };
    output.ui.stopProgressTimer = [timer] { timer->clear(); };

    // The input lock of the run: while it is on, closing the window or Escape asks whether to stop the
    // export, and a right click offers "ファイル出力を中断"; everything else of the user's input is dropped
    // by the window service. The filter never consumes a message.
    Plugin::OutputService* service = &output;
    output.ui.setInputEnabled = [service](bool enabled) {
        Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
        if (!windows) return;
        if (enabled) {
            windows->setInputEnabled(true, {});
            return;
        }
        windows->setInputEnabled(false, [service](Platform::Ui::WindowHandle, Platform::Ui::Message message,
                                                  std::uintptr_t wParam, std::intptr_t) {
            using Platform::Ui::Message;
            if (message == Message::Close ||
                (message == Message::KeyDown &&
                 wParam == static_cast<std::uintptr_t>(Platform::Ui::VirtualKey::Escape))) {
                service->requestCancel();
            } else if (message == Message::RButtonUp) {
                Window::PopupMenu menu;
                menu.insertItem(L"ファイル出力を中断", [service] { service->requestCancel(); });
                menu.show();
            }
            return false;
        });
    };
    connectOutputFooter(output, [](const std::wstring& label, const std::wstring& detail, float fraction) {
        Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
        if (Window::WindowFooter* footer = windows ? windows->footer() : nullptr)
            footer->setStatus(label.c_str(), detail.c_str(), fraction);
    });
}

void connectOutputSettingDialogs() {
    Plugin::OutputPlugin::SettingDialogs& dialogs = Plugin::OutputPlugin::settingDialogs;
    // The scene button changes the output size and audio only; the scene's own settings stay as they are.
    dialogs.scene = [](const std::wstring& title, Edit::SceneSettings& values, std::uintptr_t saveDialog) {
        return Dialog::SceneDialog::showOutput(title, values, saveDialog);
    };
    dialogs.aviFormat = &Dialog::AviFileSaveDialog::show;
    dialogs.integer = [](const std::wstring& title, std::uintptr_t saveDialog, const wchar_t* label,
                         std::int32_t& value, std::int32_t minimum, std::int32_t maximum) {
        return Dialog::InputIntegerDialog::show(title, label, value, minimum, maximum, saveDialog);
    };
    dialogs.imageSequence = &Dialog::ImageSaveSettingDialog::show;
    dialogs.choice = &Dialog::showChoiceMenu;
    // Plug-in writers open their dialogs over the save dialog's X11 window. The handle is one of the save
    // dialog's controls (its panel or the dialog), not a window of ours.
    dialogs.nativeWindow = [](std::uintptr_t control) {
        return Platform::Ui::ForeignWindow::nativeIdOfControl(control);
    };
}

void connectOutputFooter(Plugin::OutputService& output, OutputFooterProgress footer) {
    output.ui.showFooterProgress = std::move(footer);
}

}  // namespace App
