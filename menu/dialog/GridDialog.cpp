#include "menu/dialog/GridDialog.h"

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/dialog/DialogItems.h"

namespace Dialog {

std::wstring GridDialog::joinGridList(const std::vector<std::int32_t>& list) {
    std::wstring text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) text += L',';
        text += std::to_wstring(list[i]);
    }
    return text;
}

bool GridDialog::show() {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit || !edit->getCurrentScene()) return false;
    const Edit::Scene& current = *edit->getCurrentScene();
    auto* gridWidth = addItem<DialogItemInteger>(L"横幅", current.gridWidth, 8, 10000);
    auto* gridHeight = addItem<DialogItemInteger>(L"縦幅", current.gridHeight, 8, 10000);
    auto* axisX = addItem<DialogItemText>(L"任意X軸", joinGridList(current.gridX), false);
    auto* axisY = addItem<DialogItemText>(L"任意Y軸", joinGridList(current.gridY), false);
    if (!create()) return false;

    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.refreshSettingValues = 1;
    section.notifyObjectUpdated = 1;
    Edit::Scene& scene = *section.scene;
    // A piece that is no number ends the list: "16,-16,abc,32" keeps 16 and -16.
    Edit::Scene::parseGridList(scene.gridX, axisX->text);
    Edit::Scene::parseGridList(scene.gridY, axisY->text);
    scene.gridWidth = gridWidth->value;
    scene.gridHeight = gridHeight->value;
    if (Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance()) {
        settings->gridX = joinGridList(scene.gridX);
        settings->gridY = joinGridList(scene.gridY);
        settings->gridWidth = scene.gridWidth;
        settings->gridHeight = scene.gridHeight;
    }
    section.close();
    return true;
}

bool showGridDialog() {
    GridDialog dialog;
    dialog.title = GridDialog::kTitle;
    return dialog.show();
}

}  // namespace Dialog
