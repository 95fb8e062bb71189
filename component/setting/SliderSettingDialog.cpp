/*
 * Opens a dialog preset from a setting window's slider fields and copies the edited values back
 * into that window only when create() succeeds. The item pointers are read after create(), while
 * the dialog is still on this stack.
 */
#include "component/setting/SliderSettingDialog.h"

#include "component/setting/SettingComponent.h"
#include "window/dialog/DialogItems.h"

namespace Dialog {

bool SliderSettingDialog::show(Component::SettingComponent& window) {
    SliderSettingDialog dialog;
    dialog.title = L"スライダーの移動量の設定";
    dialog.mode = Automatic;
    auto* basis = dialog.addItem<DialogItemListBox>(L"スライダーの移動量の基準", window.sliderMoveMode);
    // The stored mode is the index of the selected entry, so this order gives sliderMoveMode its
    // meaning.
    for (const wchar_t* entry : {L"固定の移動量", L"数値の範囲とスクリーンの幅", L"数値の範囲とスライダーの幅"})
        basis->addString(entry);
    auto* ratio = dialog.addItem<DialogItemInteger>(L"スライダーの移動量の感度", window.sliderMoveRatio, 1, 1000);
    auto* buttonStep = dialog.addItem<DialogItemNumber>(
        L"増減ボタンの移動単位", static_cast<double>(static_cast<float>(window.sliderButtonStep)), 0.001, 1000.0);
    auto* wheelStep = dialog.addItem<DialogItemNumber>(
        L"ホイール操作の移動単位", static_cast<double>(static_cast<float>(window.sliderWheelStep)), -1000.0, 1000.0);
    if (!dialog.create()) return false;
    window.sliderMoveMode = basis->selected;
    window.sliderMoveRatio = ratio->value;
    window.sliderButtonStep = static_cast<float>(buttonStep->value);
    window.sliderWheelStep = static_cast<float>(wheelStep->value);
    // Runs after all four assignments, so that the rebuild sees the new values.
    window.rebuild();
    window.shareSliderOptions();
    return true;
}

}  // namespace Dialog
