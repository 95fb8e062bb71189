#include "app/PluginHooks.h"

#include <algorithm>

#include "app/ServiceStack.h"
#include "component/EditComponent.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ViewCommandHooks.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "plugin/CommonEditHandle.h"
#include "plugin/CommonEditSection.h"
#include "plugin/CommonPluginService.h"
#include "plugin/ModuleService.h"
#include "system/EventService.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "window/dialog/DialogItems.h"
#include "window/dialog/DialogTemplate.h"

namespace App {

bool askTrustQuestion(const std::wstring& key) {
    Dialog::DialogTemplate dialog;
    dialog.title = L"スクリプト・プラグインの追加";
    dialog.mode = Dialog::DialogTemplate::Confirmation;
    dialog.addStatic(L"下記のプラグインまたはスクリプトのファイルが追加されています");
    dialog.addMargin(4);
    Dialog::DialogItemStatic* shown = dialog.addStatic(key);
    shown->extraStyle = Platform::Ui::StyleBorder;
    shown->bold = 1;
    dialog.addMargin(8);
    dialog.addStatic(L"プラグインやスクリプトは有用ですがマルウェア等のプログラムが含まれるリスクがあります");
    dialog.addStatic(L"信頼できる開発元から提供されていることを確認して使用してください");
    dialog.addMargin(4);
    dialog.addStatic(L"※使用しない場合はファイルを削除してください")->bold = 1;
    dialog.addMargin(8);
    dialog.addConfirmButton(L"このプラグイン・スクリプトを信頼して使用する", L"使用しない");
    return dialog.create();
}

void installModuleServiceHooks(Lifecycle&) { Plugin::ModuleService::hooks().askTrust = &askTrustQuestion; }

namespace {

Component::EditComponent* timeline() { return System::Singleton<Component::EditComponent>::instance(); }

void connectTimeline() {
    Plugin::CommonEditSection::Timeline& hooks = Plugin::CommonEditSection::timeline();
    hooks.setDisplayLayerFrame = [](std::int32_t layer, std::int32_t frame) {
        Component::EditComponent* component = timeline();
        if (!component) return;
        component->setScrollPosition(std::clamp(layer, 0, std::max(component->getTotalLayers(), 0)),
                                     std::clamp(frame, 0, std::max(component->getTotalFrames(), 0)));
    };
    hooks.setSelectRange = [](std::int32_t start, std::int32_t end) {
        if (Component::EditComponent* component = timeline()) component->setSelectFrameRange(start, end);
    };
    hooks.fillDisplay = [](EDIT_INFO& info) {
        if (const Component::EditComponent* component = timeline()) {
            info.display_frame_num = component->getVisibleFrames();
            info.display_layer_num = component->getVisibleLayers();
        }
    };
}

}  // namespace

void acquireCommonPluginService(ServiceStack& services) {
    struct Handover : ServiceStack::Guard {
        Handover() {
            Plugin::CommonPluginService::Hooks& hooks = Plugin::CommonPluginService::hooks();
            hooks.showError = [](const std::string& text) { Dialog::showErrorText(text); };
            hooks.processPendingMessages = [] { Platform::Ui::processPendingMessages(); };
            connectTimeline();
            if (Event::EventService* events = System::Singleton<Event::EventService>::instance())
                Plugin::CommonEditHandle::connect(*events);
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
    services.hold(std::make_unique<Handover>());
    services.acquire<Plugin::CommonPluginService>();
}

void saveTrustList(ServiceStack&) {
    if (Plugin::ModuleService* modules = System::Singleton<Plugin::ModuleService>::instance()) modules->saveTrustList();
}

}  // namespace App
