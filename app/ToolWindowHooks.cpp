/*
 * Fills the callback slots through which the setting components reach dialogs and tool windows, so
 * that those components call a stored function and need not know the classes behind it. One call
 * fills two groups: the questions on the shared SettingDialogs object, and the static slots of the
 * colour and number controls. The lambdas capture nothing, so no dialog, window or object is held
 * between calls.
 */
#include "app/ToolWindowHooks.h"

#include "component/setting/EffectColorSettingComponent.h"
#include "component/setting/EffectItemColorControl.h"
#include "component/setting/EffectItemNumberControl.h"
#include "component/setting/EffectTimeSettingComponent.h"
#include "component/setting/SettingDialogs.h"
#include "menu/dialog/EffectPresetDialog.h"
#include "menu/dialog/InputNameLabelDialog.h"
#include "system/Singleton.h"

namespace App {

void installToolWindowHooks(Lifecycle&) {
    Component::SettingDialogs& dialogs = Component::SettingDialogs::instance();
    dialogs.nameLabel = [](const std::wstring& title, std::wstring& name, std::wstring& label,
                           const std::vector<std::wstring>& labels) {
        Dialog::InputNameLabelDialog dialog;
        // The caller's string outlives the local dialog, so the pointer from c_str stays valid for
        // as long as the dialog can use it.
        dialog.title = title.c_str();
        return dialog.input(name, label, labels);
    };
    dialogs.nameLabelFolder = [](const std::wstring& title, const wchar_t* caption, std::wstring& name,
                                 std::wstring& label, const std::vector<std::wstring>& labels) {
        Dialog::InputNameLabelFolderDialog dialog;
        dialog.title = title.c_str();
        return dialog.input(caption, name, label, labels);
    };
    dialogs.presetDialog = Dialog::showEffectPresetDialog;
    // The setting window's colour row edits its item in the colour window, on every selected object
    // as the row itself does; its number row's time icon opens the time window on that item.
    Component::EffectItemColorControl::showColorSetting = [](const std::shared_ptr<Edit::Object>& object,
                                                             Effect::EffectItemColor& item) {
        Component::openColorSetting(object, &item, true);
    };
    Component::EffectItemColorControl::reloadColorSetting = [] {
        // Looked up at each call, so a reload asked for while no colour window exists does
        // nothing.
        if (auto* window = System::Singleton<Component::EffectColorSettingComponent>::instance())
            window->reloadTargetColor();
    };
    Component::EffectItemNumberBase::showTimeSetting = [](const std::shared_ptr<Edit::Object>& object,
                                                          Effect::EffectItemNumber& item) {
        Component::openTimeSetting(object, &item);
    };
}

}  // namespace App
