/*
 * Builds the dialogs that ask for a frame length, a text, a name, movement values or scene
 * settings, and hands the answers back to the caller. Each show function adds its items, calls
 * create and reads the items only when create returns true; otherwise the caller's data stays
 * untouched. FrameLengthDialog and SceneDialog also react to typing through hookProcedure, the
 * first to keep two fields in step, the second to refresh the colour swatch and the output size
 * hints.
 */
#include "window/dialog/CommandDialogViews.h"

#include <cmath>

#include "edit/FrameRate.h"
#include "system/NumberText.h"
#include "system/TextUtil.h"

namespace Dialog {

namespace Ui = Platform::Ui;

namespace {

// The notification code sits above the low 16 bits of wParam, so it is shifted down before the
// comparison.
bool isTextChange(Ui::DialogMessage message, std::uintptr_t wParam) {
    return message == Ui::DialogMessage::Command && (wParam >> 16) == Ui::NotifyTextChanged;
}

std::wstring trimmedText(ControlHandle control) {
    std::wstring text = Ui::controlText(control);
    System::trimSpaces(text);
    return text;
}

}  // namespace

// --- frame length ---

FrameLengthDialog::FrameLengthDialog(std::int32_t frameCount, std::int32_t videoRate, std::int32_t videoScale)
    : rate_(videoRate > 0 ? videoRate : 30), scale_(videoScale > 0 ? videoScale : 1) {
    // For example, a limit of 1000 frames at 30 per second is 33.3333... seconds, which becomes
    // 33.334 cut to six places upwards: 33.333334.
    const double maxFrames = Edit::FrameLengthRequest::kMaxFrames;
    // The frames field fills this one with six decimals, which may round the largest length up past its
    // exact seconds: the limit is rounded up the same way so that a valid frame count is never refused here.
    const double maxSeconds = std::ceil(maxFrames * scale_ / rate_ * 1e6) / 1e6;
    seconds = addNumber(L"秒数指定", 0.0, 0.0, maxSeconds);
    frames = addItem<DialogItemInteger>(L"フレーム数指定", frameCount, 0, Edit::FrameLengthRequest::kMaxFrames);
}

bool FrameLengthDialog::hookProcedure(ControlHandle, Ui::DialogMessage message, std::uintptr_t wParam, std::intptr_t) {
    if (isTextChange(message, wParam)) syncLength();
    return false;
}

// Finds the edited field by comparing both texts with those of the last call, then rewrites the
// other one. When both differ, as on a first call with both fields filled, the frames field wins
// and the seconds are computed from it.
void FrameLengthDialog::syncLength() {
    const std::wstring frameText = trimmedText(frames->control);
    const bool framesSame = frameText == lastFrames_;
    lastFrames_ = frameText;
    const std::wstring secondsText = trimmedText(seconds->control);
    const bool secondsSame = secondsText == lastSeconds_;
    lastSeconds_ = secondsText;
    if (framesSame && secondsSame) return;
    if (framesSame) {
        double value = 0.0;
        std::wstring written;
        if (parseWholeNumber(secondsText, value)) {
            // The small addend makes up for products that fall just short of a whole number: 0.29
            // seconds at rate 100 gives 28.999999999999996, which would otherwise be cut to 28
            // instead of 29.
            const double count = std::trunc(value * rate_ / scale_ + 0.000000001);
            // A count outside the 32-bit range, like a text that does not parse, leaves the result
            // empty and so blanks the frames field.
            if (count >= -2147483648.0 && count <= 2147483647.0) written = std::to_wstring(std::int64_t(count));
        }
        // Remembered before the control is written, so that a change notice caused by the write
        // finds both texts unchanged and stops. Otherwise the fields would go on rewriting each
        // other, over what the user is typing.
        lastFrames_ = written;
        Ui::setControlText(frames->control, written);
        return;
    }
    std::int32_t count = 0;
    std::wstring written;
    // The count becomes a double before the multiplication, so a large count cannot overflow. At
    // 30/1, 45 frames give 1.5 seconds.
    if (parseWholeInteger(frameText, count)) written = System::formatNumber(double(count) * scale_ / rate_);
    lastSeconds_ = written;
    Ui::setControlText(seconds->control, written);
}

bool FrameLengthDialog::show(Edit::FrameLengthRequest& request) {
    if (request.withCheck) return showInsertFrame(request);
    FrameLengthDialog dialog(request.frames, request.videoRate, request.videoScale);
    dialog.title = request.title.c_str();
    if (!dialog.create()) return false;
    request.frames = dialog.frames->value;
    return true;
}

bool FrameLengthDialog::showInsertFrame(Edit::FrameLengthRequest& request) {
    FrameLengthDialog dialog(request.frames, request.videoRate, request.videoScale);
    dialog.title = request.title.c_str();
    // Has to be added before create and read after it, while the dialog still exists.
    DialogItemCheckBox* stretch =
        dialog.addItem<DialogItemCheckBox>(L" ", L"基準フレーム上のオブジェクトを伸長する", request.checked);
    if (!dialog.create()) return false;
    request.frames = dialog.frames->value;
    request.checked = stretch->ticked != 0;
    return true;
}

// --- texts and names ---

bool showTextDialog(Edit::TextRequest& request) {
    DialogTemplate dialog;
    dialog.title = request.title.c_str();
    const std::wstring caption = request.caption.empty() ? std::wstring(L"名前") : request.caption;
    DialogItemText* text = dialog.addItem<DialogItemText>(caption.c_str(), request.text, request.required);
    if (!dialog.create()) return false;
    request.text = text->text;
    return true;
}

bool showNameDialog(const std::wstring& title, std::wstring& value) {
    DialogTemplate dialog;
    dialog.title = title.c_str();
    DialogItemText* text = dialog.addItem<DialogItemText>(L"名前", value, true);
    if (!dialog.create()) return false;
    value = text->text;
    return true;
}

// --- movement settings ---

bool showMovementSettingDialog(MovementSettingDialog& movement) {
    DialogTemplate dialog;
    dialog.title = movement.title.c_str();
    dialog.mode = movement.layoutMode;
    // Holds the items in row order, so that numbers[i] can be written back to rows[i] after the
    // dialog closes.
    std::vector<DialogItemNumber*> numbers;
    for (const MovementSettingDialog::Row& row : movement.rows)
        numbers.push_back(dialog.addNumber(row.label.c_str(), row.value, row.minimum, row.maximum));
    if (!dialog.create(0, movement.parent)) return false;
    for (std::size_t i = 0; i < numbers.size(); ++i) movement.rows[i].value = numbers[i]->value;
    return true;
}

// --- scene ---

SceneDialog::SceneDialog(const Edit::SceneSettings& values, bool withName, bool fixed)
    : sizeFixed(fixed), shownRate_(values.videoRate), shownScale_(values.videoScale) {
    // Stays null without a name field, so later uses have to test it.
    if (withName) name = addItem<DialogItemText>(L"名前", values.name, true);
    size = addItem<DialogItemImageSize>(L"解像度", values.width, values.height);
    const double fps = Edit::FrameRate::toFps(values.videoRate, values.videoScale);
    // Kept as text because readBack decides by the shown digits whether the rate was edited.
    shownFps_ = System::formatNumber(fps);
    frameRate = addNumber(L"フレームレート", fps, 0.001, 1000.0);
    audioRate = addItem<DialogItemInteger>(L"サンプリングレート", values.audioRate, 1, 3072000);
    background = addItem<DialogItemColor>(L"背景色", values.background);
    background->cueBanner = L"透明";
    if (sizeFixed) {
        for (DialogItem* fixedItem :
             {static_cast<DialogItem*>(name), static_cast<DialogItem*>(size), static_cast<DialogItem*>(frameRate),
              static_cast<DialogItem*>(audioRate), static_cast<DialogItem*>(background)})
            if (fixedItem) fixedItem->enabled = 0;
    }
    addSeparator();
    outputSize = addItem<DialogItemImageSize>(L"出力リサイズ", values.outputWidth, values.outputHeight);
    // The output size may be left empty; the hints then show the scene's own size in the fields.
    outputSize->required = 0;
    outputSize->widthCueBanner = std::to_wstring(values.width);
    outputSize->heightCueBanner = std::to_wstring(values.height);
    // The index follows the order of the strings added below, 0 for off and 1 for on, and readBack
    // relies on the same order.
    audioOutput = addListBox(L"音声出力", values.outputAudio ? 1 : 0);
    audioOutput->addString(L"しない");
    audioOutput->addString(L"する");
    message = L"出力設定はファイル出力時に適用されます";
}

void SceneDialog::showOutputCues() {
    std::int32_t w = 0;
    std::int32_t h = 0;
    // While the resolution cannot be read, for instance half typed, the previous hints stay.
    if (!size->readSize(w, h)) return;
    outputSize->widthCueBanner = std::to_wstring(w);
    outputSize->heightCueBanner = std::to_wstring(h);
    Ui::setCueBanner(outputSize->widthControl, outputSize->widthCueBanner);
    Ui::setCueBanner(outputSize->heightControl, outputSize->heightCueBanner);
}

bool SceneDialog::hookProcedure(ControlHandle, Ui::DialogMessage message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (message == Ui::DialogMessage::DrawItem) {
        auto* item = reinterpret_cast<Ui::DrawItem*>(lParam);
        // Only the colour swatch is drawn here; other drawn items are left alone.
        if (item->control != background->swatch) return false;
        const auto& c = background->color;
        if (c[3] > 0.0f) {
            const auto byte = [](float v) { return std::uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            // Packs the channels into one opaque value: 1.0, 0.5 and 0.0 become 255, 128 and 0, so
            // the fill is 0xFFFF8000. A partly transparent colour is also shown opaque.
            item->fill = 0xFF000000u | (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
        } else {
            // Transparent: a light grey box crossed by one diagonal.
            item->fill = 0xFFF0F0F0u;
            item->diagonal = true;
        }
        return true;
    }
    if (isTextChange(message, wParam)) {
        const auto from = static_cast<ControlHandle>(lParam);
        if (from == background->control && background->readColor(background->control))
            Ui::redrawControl(background->swatch);
        // showOutputCues works on these controls, so text changes that come before they exist are
        // passed over.
        if (size->widthControl && size->heightControl && outputSize->widthControl) showOutputCues();
    }
    return false;
}

void SceneDialog::readBack(Edit::SceneSettings& values) const {
    values.outputWidth = outputSize->sizeWidth;
    values.outputHeight = outputSize->sizeHeight;
    values.outputAudio = audioOutput->selected != 0 ? 1 : 0;
    // Size-fixed, the disabled fields only show the scene's values: those stay the caller's.
    if (sizeFixed) return;
    if (name) values.name = name->text;
    values.width = size->sizeWidth;
    values.height = size->sizeHeight;
    // Compares the texts, not the numbers. At six decimals 30000/1001 shows as 29.97003, which as
    // a number is no longer that exact ratio.
    if (System::formatNumber(frameRate->value) == shownFps_) {
        values.videoRate = shownRate_;
        values.videoScale = shownScale_;
    } else {
        const Edit::FrameRate rate = Edit::FrameRate::fromFps(frameRate->value);
        values.videoRate = rate.rate;
        values.videoScale = rate.scale;
    }
    values.audioRate = audioRate->value;
    values.background = background->color;
}

bool SceneDialog::show(const std::wstring& title, bool withName, Edit::SceneSettings& values) {
    SceneDialog dialog(values, withName);
    dialog.title = title.c_str();
    if (!dialog.create()) return false;
    dialog.readBack(values);
    return true;
}

}  // namespace Dialog

namespace Dialog {

bool SceneDialog::showOutput(const std::wstring& title, Edit::SceneSettings& values, ControlHandle saveDialog) {
    SceneDialog dialog(values, false, true);
    dialog.title = title.c_str();
    // The owner has to be set before create shows the dialog.
    dialog.ownerDialog = saveDialog;
    if (!dialog.create()) return false;
    dialog.readBack(values);
    return true;
}

}  // namespace Dialog
