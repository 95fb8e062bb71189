// One factory for every row: the item's control kind chooses the row class.
#include "component/setting/EffectItemColorControl.h"
#include "component/setting/EffectItemControl.h"
#include "component/setting/EffectItemFileControls.h"
#include "component/setting/EffectItemNumberControl.h"
#include "component/setting/EffectItemSelectControls.h"
#include "component/setting/EffectItemTextControls.h"
#include "component/setting/EffectSetting.h"
#include "effect/EffectItem.h"

namespace Component {

// Turns a parameter item into its row control by switching on the item's control kind and
// returning the matching class through the common row base. The cases pass the same container,
// effect and item address, so a new kind needs a row class with that constructor and one more case
// here. The row gets the item as a plain address, so the item has to stay in place for as long as
// the row uses it. The result is null for kinds without a row, and a caller has to test for that
// before it uses the row.
std::shared_ptr<EffectItemBaseControl> createItemControl(Window::WindowControlParent* container,
                                                         std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItem& item) {
    switch (item.controlKind()) {
        case Effect::ControlKind::Check:
            return std::make_shared<EffectItemCheckControl>(container, effect, &item);
        case Effect::ControlKind::CheckButton:
            return std::make_shared<EffectItemCheckButtonControl>(container, effect, &item);
        case Effect::ControlKind::CheckSection:
            return std::make_shared<EffectItemCheckSectionControl>(container, effect, &item);
        case Effect::ControlKind::Number:
            return std::make_shared<EffectItemNumberControl>(container, effect, &item);
        // Both colour kinds build the same class with the same arguments, so a row that has to
        // tell them apart must ask the item for its kind.
        case Effect::ControlKind::Color:
        case Effect::ControlKind::ColorOrNone:
            return std::make_shared<EffectItemColorControl>(container, effect, &item);
        case Effect::ControlKind::Integer:
            return std::make_shared<EffectItemIntegerControl>(container, effect, &item);
        case Effect::ControlKind::LayerRange:
            return std::make_shared<EffectItemLayerRangeControl>(container, effect, &item);
        case Effect::ControlKind::Scene:
            return std::make_shared<EffectItemSceneControl>(container, effect, &item);
        case Effect::ControlKind::Select:
            return std::make_shared<EffectItemSelectControl>(container, effect, &item);
        case Effect::ControlKind::SelectButton:
            return std::make_shared<EffectItemSelectButtonControl>(container, effect, &item);
        case Effect::ControlKind::Text:
            return std::make_shared<EffectItemTextControl>(container, effect, &item);
        case Effect::ControlKind::String:
            return std::make_shared<EffectItemStringControl>(container, effect, &item);
        case Effect::ControlKind::Button:
            return std::make_shared<EffectItemButtonControl>(container, effect, &item);
        case Effect::ControlKind::File:
            return std::make_shared<EffectItemFileControl>(container, effect, &item);
        case Effect::ControlKind::Folder:
            return std::make_shared<EffectItemFolderControl>(container, effect, &item);
        case Effect::ControlKind::ComboFile:
            return std::make_shared<EffectItemComboFileControl>(container, effect, &item);
        case Effect::ControlKind::MediaFile:
            return std::make_shared<EffectItemMediaFileControl>(container, effect, &item);
        case Effect::ControlKind::MaskSelect:
            return std::make_shared<EffectItemMaskSelectControl>(container, effect, &item);
        case Effect::ControlKind::FontSelect:
            return std::make_shared<EffectItemFontSelectControl>(container, effect, &item);
        // The kinds without a row are listed by name and there is no default label. A compiler
        // that warns about unhandled enumerators can then point here when a kind is added.
        case Effect::ControlKind::None:
        case Effect::ControlKind::GroupLabel:
            break;
    }
    // Also reached by a value that matches no case, so an unknown kind gives null as well.
    return nullptr;
}

}  // namespace Component
