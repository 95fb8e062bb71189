/*
 * Edits the grid of the current scene and stores it in two places. The fields start from the
 * scene's values; after OK the new values are written to the scene within an update section and
 * then copied from the scene to the settings, if that service exists.
 */
#include "menu/dialog/GridDialog.h"

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/dialog/DialogItems.h"

namespace Dialog {

bool GridDialog::show() {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit || !edit->getCurrentScene()) return false;
    const Edit::Scene& current = *edit->getCurrentScene();
    auto* gridWidth = addItem<DialogItemInteger>(L"横幅", current.gridWidth, 8, 10000);
    auto* gridHeight = addItem<DialogItemInteger>(L"縦幅", current.gridHeight, 8, 10000);
    auto* axisX = addItem<DialogItemText>(L"任意X軸", Edit::Scene::formatIntList(current.gridX), false);
    auto* axisY = addItem<DialogItemText>(L"任意Y軸", Edit::Scene::formatIntList(current.gridY), false);
    // Cancel leaves before beginEdit, so neither the scene nor the settings are touched.
    if (!create()) return false;

    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    // These flags are set before close ends the section.
    section.refreshSettingValues = 1;
    section.notifyObjectUpdated = 1;
    Edit::Scene& scene = *section.scene;
    // A piece that is no number ends the list: "16,-16,abc,32" keeps 16 and -16.
    Edit::Scene::parseGridList(scene.gridX, axisX->text);
    Edit::Scene::parseGridList(scene.gridY, axisY->text);
    scene.gridWidth = gridWidth->value;
    scene.gridHeight = gridHeight->value;
    if (Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance()) {
        // The lists are formatted from the parsed scene values, not from the typed text, so pieces
        // the parser dropped do not reach the settings.
        settings->gridX = Edit::Scene::formatIntList(scene.gridX);
        settings->gridY = Edit::Scene::formatIntList(scene.gridY);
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
