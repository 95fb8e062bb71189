/*
 * Builds and paints the strip at the top of an effect block: a fold button, the name, and a row of
 * toggles and menu buttons that grows leftward from the right edge. createButtons picks the
 * buttons from the effect's kind, media and items and from the block's output effect; each takes
 * the next slot through placeInSlot, so creation order is screen order. Clicks fold the block,
 * open a menu or run a setting command on the object in focus at that moment. A press on the strip
 * itself is handed to the block, whose highlight in turn decides the strip's brush.
 */
#include "component/setting/EffectSettingHeader.h"

#include "component/MenuDefineMenu.h"
#include "component/setting/EffectItemControl.h"
#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingDialogs.h"
#include "edit/Object.h"
#include "edit/commands/PresetAccess.h"
#include "edit/commands/SettingCommands.h"
#include "effect/EffectBase.h"
#include "window/IconShape.h"
#include "window/WindowMouseService.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

// Matched exactly against the effect's name in createButtons; if the two texts drift apart, this
// effect gains a lock check.
constexpr const wchar_t* kFilterObjectName = L"フィルタオブジェクト";

// Building a std::wstring makes == compare characters; two plain wide string pointers would
// compare addresses.
bool named(const Effect::EffectBase& effect, const wchar_t* name) { return std::wstring(effect.name) == name; }

}  // namespace

// Each control takes a pointer to the one that contains it (children, then rowArea, then
// rowArea.inner), and members are initialized in declaration order, so the class must keep
// declaring the containers first.
EffectSettingHeader::EffectSettingHeader(Window::WindowControlParent* container, EffectSetting* block,
                                         std::int32_t unit)
    // The top strip of the block only: a repaint of the header (its hover, the block's highlight) must not
    // fill over the block's rows below it.
    : WindowControlRenderTarget(container, 0, 2, 0, unit + 2),
      block(block),
      unit(unit),
      children(container->owner, &controlRect, &fullRect, order()),
      rowArea(&children, 0, 0, 0, unit),
      foldButton(&rowArea.inner, 0, 0, unit, unit, &Control::IconShape::TriangleDown),
      // Trimmed with an ellipsis where the buttons begin, so a long name is never cut mid-glyph.
      nameText(&rowArea.inner, unit + 2, 0, 0, 0, L"", 2),
      buttonRow(&rowArea.inner, 0, 4, 0, -2) {
    // this->block is needed because the constructor's parameter of the same name hides the member,
    // and the lambda captures only this.
    foldButton.clickCallback = [this](Control::ButtonControl&) { this->block->toggleFold(); };
}

// Null without a window or a focused object. Nothing is cached, so callbacks that call this follow
// a change of focus.
std::shared_ptr<Edit::Object> EffectSettingHeader::object() const {
    return block->settingComponent ? block->settingComponent->getFocusObject() : nullptr;
}

// Slots are one unit wide and counted from the right, with 6 left as a gap. With unit 24 the third
// button gets x = -72 and w = 18, and the name's width becomes -72. Calling this twice for one
// button would leave an empty slot.
void EffectSettingHeader::placeInSlot(Window::WindowControl& button) {
    ++buttonCount;
    button.x = -buttonCount * unit;
    button.y = 0;
    button.w = unit - 6;
    button.h = 0;
    // The name ends at the leftmost slot.
    nameText.w = -buttonCount * unit;
}

// The slot is taken here, so the place of the call in createButtons fixes the position. The caller
// owns the result and still has to set its state and callback.
std::unique_ptr<Control::CheckBitmapButtonControl> EffectSettingHeader::makeFlagCheck(Control::Bitmap* on,
                                                                                      Control::Bitmap* off,
                                                                                      const wchar_t* tooltip) {
    auto check = std::make_unique<Control::CheckBitmapButtonControl>(&buttonRow.inner, 0, 0, 0, 0, false);
    check->checkedBitmap = on;
    check->uncheckedBitmap = off;
    check->tooltipText = tooltip;
    placeInSlot(*check);
    return check;
}

void EffectSettingHeader::addEnableCheck() {
    const Effect::EffectBase& effect = *block->effect;
    enableCheck = std::make_unique<Control::CheckButtonControl>(&buttonRow.inner, 0, 0, 0, 0);
    placeInSlot(*enableCheck);
    // The effect stores a disable flag, so the check shows its inverse, while the command below
    // receives the enabled state.
    enableCheck->isChecked = effect.disable == 0;
    // An empty list stands for the first block, so this has to run before the block joins the
    // window's list; afterwards even the first block would get the filter tooltip.
    const bool firstBlock = block->settingComponent && block->settingComponent->blocks.empty();
    enableCheck->tooltipText = firstBlock && effect.kind != Effect::EffectBase::kFilter ? L"オブジェクトの表示・非表示"
                                                                                        : L"フィルタ効果の有効・無効";
    enableCheck->setCheckCallback([this](Control::CheckButtonControl& check) {
        Edit::SettingCommands::setEnableEffect(object(), block->effect, check.isChecked);
    });
}

void EffectSettingHeader::addGroupCheck(const wchar_t* tooltip) {
    Media::RenderTargetWindow::BitmapSet* bitmaps = bitmapSet;
    groupCheck =
        makeFlagCheck(bitmaps ? &bitmaps->IconLink : nullptr, bitmaps ? &bitmaps->IconUnlink : nullptr, tooltip);
    const std::shared_ptr<Edit::Object> shown = object();
    // The flag belongs to the object, not to the effect; with no object in focus the check starts
    // off.
    groupCheck->isChecked = shown && shown->groupControl != 0;
    groupCheck->setCheckCallback([this](Control::CheckButtonControl& check) {
        Edit::SettingCommands::setEnableGroupObject(object(), check.isChecked);
    });
}

void EffectSettingHeader::addSwitchButton(const wchar_t* tooltip) {
    switchButton = std::make_unique<Control::BitmapButtonControl>(&buttonRow.inner, 0, 0, 0, 0,
                                                                  bitmapSet ? &bitmapSet->IconSwitch : nullptr);
    switchButton->tooltipText = tooltip;
    placeInSlot(*switchButton);
    switchButton->clickCallback = [this](Control::ButtonControl&) { showSwitchMenu(); };
}

// The menu is built anew at each click. The filter test comes first, then an input and output pair
// gets the tree that takes both effects, and a lone effect gets the checked tree.
void EffectSettingHeader::showSwitchMenu() {
    const std::shared_ptr<Edit::Object> shown = object();
    if (!shown) return;
    Effect::EffectBase* effect = block->effect.get();
    Window::PopupMenu menu;
    if (effect->kind == Effect::EffectBase::kFilter)
        Menu::appendFilterObjectMenu(menu, shown, effect);
    else if (block->outputEffect)
        Menu::appendEffectMenuTree(menu, shown, effect, block->outputEffect.get());
    else
        Menu::appendEffectMenuTreeChecked(menu, shown, effect);
    menu.show();
}

// Runs from right to left on screen. For example, a non-audio input effect with items, paired with
// a video output other than the basic one, gets enable, lock, switch, preset, clipping, group and
// camera: seven slots, so with unit 24 the name's width ends at -168.
void EffectSettingHeader::createButtons() {
    const Effect::EffectBase& effect = *block->effect;
    const Effect::EffectBase* output = block->outputEffect.get();
    Media::RenderTargetWindow::BitmapSet* bitmaps = bitmapSet;
    addEnableCheck();
    if (effect.media != Effect::EffectBase::kAudio && !named(effect, kFilterObjectName)) {
        lockCheck = makeFlagCheck(bitmaps ? &bitmaps->IconLock : nullptr, bitmaps ? &bitmaps->IconUnlock : nullptr,
                                  L"プレビュー編集の操作をロック");
        lockCheck->isChecked = effect.displayLock != 0;
        lockCheck->setCheckCallback([this](Control::CheckButtonControl& check) {
            Edit::SettingCommands::setLockEffect(object(), block->effect, check.isChecked);
        });
    }
    if (effect.kind == Effect::EffectBase::kFilter) {
        addSwitchButton(L"フィルタ効果を切替\n同じラベルのフィルタに切り替えます");
    } else if (output ||
               (effect.kind == Effect::EffectBase::kControl && effect.subMedia == 5 && effect.filterObjectUsable)) {
        addSwitchButton(L"オブジェクトの切替\n同じラベルのオブジェクトに切り替えます");
    }
    // An effect without items has no values for a preset to set, so it gets no button and uses no
    // slot.
    if (!effect.items.empty()) {
        presetButton =
            std::make_unique<Control::IconButtonControl>(&buttonRow.inner, 0, 0, 0, 0, &Control::IconShape::List);
        presetButton->tooltipText = L"プリセットを適用";
        placeInSlot(*presetButton);
        presetButton->clickCallback = [this](Control::ButtonControl&) {
            if (const std::shared_ptr<Edit::Object> shown = object())
                Edit::PresetAccess::showPresetMenu(shown, block->effect, false,
                                                   SettingDialogs::instance().presetDialog);
        };
    }
    if (!output) {
        // The two group control effects are told apart by name alone and get no group check of
        // their own.
        if (!named(effect, L"グループ制御") && !named(effect, L"グループ制御(音声)"))
            addGroupCheck(L"上位のグループ制御の対象");
    } else if ((output->media == Effect::EffectBase::kVideo || output->media == Effect::EffectBase::kVideoAudio) &&
               !named(*output, L"基本出力")) {
        clippingCheck =
            makeFlagCheck(bitmaps ? &bitmaps->IconClipping : nullptr, bitmaps ? &bitmaps->IconClippingDim : nullptr,
                          L"クリッピングオブジェクトの有効・無効\n下位レイヤーのオブジェクトを切り抜きする");
        const std::shared_ptr<Edit::Object> shown = object();
        clippingCheck->isChecked = shown && shown->clipping != 0;
        clippingCheck->setCheckCallback([this](Control::CheckButtonControl& check) {
            Edit::SettingCommands::setEnableClippingObject(object(), check.isChecked);
        });
        addGroupCheck(L"グループ制御の対象");
        cameraCheck = makeFlagCheck(bitmaps ? &bitmaps->IconCamera : nullptr,
                                    bitmaps ? &bitmaps->IconCameraDim : nullptr, L"カメラ制御の対象");
        cameraCheck->isChecked = shown && shown->camera != 0;
        cameraCheck->setCheckCallback([this](Control::CheckButtonControl& check) {
            Edit::SettingCommands::setEnableCameraObject(object(), check.isChecked);
        });
    } else {
        addGroupCheck(L"グループ制御の対象");
    }
    updateName();
    // Entries are null where the block did not get that check. The casts bring the pointers to one
    // type, which the braced list needs.
    for (Control::CheckButtonControl* check :
         {enableCheck.get(), static_cast<Control::CheckButtonControl*>(lockCheck.get()),
          static_cast<Control::CheckButtonControl*>(cameraCheck.get()),
          static_cast<Control::CheckButtonControl*>(clippingCheck.get())}) {
        if (check) check->backgroundProvider = [this] { return buttonBackground(); };
    }
    followButtonBackground();
    // Slots and the name's width were changed after the controls were constructed, so the layout
    // is passed down once the last button exists.
    children.procMove();
}

// Returns whether the text changed, leaving any repaint to the caller. An input "A" with output
// "B" shows as "A [B]".
bool EffectSettingHeader::updateName() {
    // A text object's name is its text, a file input's the file's: an edit of the effect can change it.
    std::wstring name = block->effect->getDisplayName();
    if (block->outputEffect) name += L" [" + block->outputEffect->getDisplayName() + L"]";
    if (name == nameText.text) return false;
    nameText.text = std::move(name);
    return true;
}

// The highlight wins over the hover. The result is null while there is no brush set, which callers
// must allow for.
Control::Brush* EffectSettingHeader::buttonBackground() const {
    if (!brushSet) return nullptr;
    if (block->highlighted) return &brushSet->GroupingSelect;
    return hovered ? &brushSet->GroupingHover : &brushSet->Grouping;
}

void EffectSettingHeader::followButtonBackground() {
    // The plain buttons keep a brush of their own rather than asking at each paint; the header sets it
    // before they paint with it, so that a button repainting alone on its own hover keeps the header's.
    Control::Brush* background = buttonBackground();
    // Without a brush the buttons keep the one they have.
    if (!background) return;
    if (switchButton) switchButton->backgroundBrush = background;
    if (presetButton) presetButton->backgroundBrush = background;
}

void EffectSettingHeader::procLeftDown(int x, int y) {
    // A press on the header is the block's press: highlight and drag.
    Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
    // Goes on only while the mouse service still holds this header as the pressed control, so a
    // press owned by another control is not taken over.
    if (!dispatcher || dispatcher->pressed() != this) return;
    // The press changes hands before the block handles it, so that the block is already its owner
    // when its own handler runs.
    dispatcher->passPress(block);
    // Converts from header to block coordinates. With the header's top at 102 and the block's at
    // 100, y = 5 becomes 7.
    block->procLeftDown(x + fullRect.left - block->fullRect.left, y + fullRect.top - block->fullRect.top);
}

// Hover alters both the strip's background and the button brushes, so entering and leaving repaint
// the whole header.
void EffectSettingHeader::procMouseEnter() { procPaint(); }
void EffectSettingHeader::procMouseLeave() { procPaint(); }

void EffectSettingHeader::procPaint() {
    if (!visible || controlRect.width < 1 || controlRect.height < 1 || !target) return;
    {
        // The braces end this draw scope before the children paint, and the background goes first
        // so that the buttons land on top of it.
        Media::RenderTarget::DrawScope scope(*this, controlRect.left, controlRect.top,
                                             controlRect.left + controlRect.width, controlRect.top + controlRect.height,
                                             true);
        origin = {fullRect.left, fullRect.top};
        EffectItemBaseControl::paintRowBackground(*this, block->effect.get(), hovered);
    }
    followButtonBackground();
    for (Window::WindowControl* child : children.children) child->procPaint();
}

// The children were given the addresses of this header's rectangles, so they read the new position
// without it being copied to them.
void EffectSettingHeader::procMove() { children.procMove(); }

}  // namespace Component
