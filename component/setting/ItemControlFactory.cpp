// One factory for every row: the item's control kind chooses the row class.
#include "component/setting/EffectItemColorControl.h"
#include "component/setting/EffectItemControl.h"
#include "component/setting/EffectItemNumberControl.h"
#include "component/setting/EffectSetting.h"
#include "effect/EffectItem.h"

namespace Component {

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
        case Effect::ControlKind::Color:
        case Effect::ControlKind::ColorOrNone:
            return std::make_shared<EffectItemColorControl>(container, effect, &item);
        case Effect::ControlKind::None:
        case Effect::ControlKind::Integer:
        case Effect::ControlKind::LayerRange:
        case Effect::ControlKind::Scene:
        case Effect::ControlKind::Text:
        case Effect::ControlKind::String:
        case Effect::ControlKind::File:
        case Effect::ControlKind::Folder:
        case Effect::ControlKind::Select:
        case Effect::ControlKind::SelectButton:
        case Effect::ControlKind::FontSelect:
        case Effect::ControlKind::ComboFile:
        case Effect::ControlKind::MaskSelect:
        case Effect::ControlKind::MediaFile:
        case Effect::ControlKind::Button:
        case Effect::ControlKind::GroupLabel:
            break;
    }
    return nullptr;
}

}  // namespace Component
