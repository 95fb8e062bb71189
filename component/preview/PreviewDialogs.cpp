/*
 * Runs two settings dialogs on one pattern: the items start from the current values, create()
 * reports whether the user confirmed, and only then is anything written. The level meter's values
 * go straight to the player, the grid's through an edit section into the scene and from there into
 * the settings. Both return false on cancel or when the service they need is absent.
 */
#include "component/preview/PreviewDialogs.h"

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "render/RenderService.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/dialog/DialogItems.h"

namespace Dialog {

bool LevelMeterDialog::open() {
    Render::RenderService* render = System::Singleton<Render::RenderService>::instance();
    if (!render) return false;
    Render::MoviePlayer& player = render->player();
    LevelMeterDialog dialog;
    dialog.title = L"音量レベルメーターの設定";
    dialog.mode = Automatic;
    auto* red =
        dialog.addItem<DialogItemInteger>(L"音量レベル(赤)のしきい値 [dB]", player.levelMeterThresholdRed, -60, 0);
    auto* yellow =
        dialog.addItem<DialogItemInteger>(L"音量レベル(黄)のしきい値 [dB]", player.levelMeterThresholdYellow, -60, 0);
    if (!dialog.create()) return false;
    // Storing the thresholds redraws nothing; the caller lays out and paints the meters after a
    // true result.
    player.levelMeterThresholdRed = red->value;
    player.levelMeterThresholdYellow = yellow->value;
    return true;
}

bool GridCameraDialog::open() {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit || !edit->getCurrentScene()) return false;
    const Edit::Scene& current = *edit->getCurrentScene();
    GridCameraDialog dialog;
    dialog.title = L"グリッド(カメラ制御)の設定";
    dialog.mode = Automatic;
    auto* step = dialog.addItem<DialogItemNumber>(L"表示間隔", static_cast<double>(current.gridStep), 1.0, 10000.0);
    auto* range = dialog.addItem<DialogItemNumber>(L"表示範囲", static_cast<double>(current.gridRange), 10.0, 100000.0);
    if (!dialog.create()) return false;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    // Written through the section's scene; `current` served just for the starting values. The
    // settings below copy the narrowed float, so both hold the same number.
    section.scene->gridStep = static_cast<float>(step->value);
    section.scene->gridRange = static_cast<float>(range->value);
    if (Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance()) {
        settings->gridStep = section.scene->gridStep;
        settings->gridRange = section.scene->gridRange;
    }
    section.close();
    return true;
}

}  // namespace Dialog
