#include "component/setting/EffectItemTextControls.h"

#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/IconShape.h"

namespace Component {

namespace {

constexpr std::uint8_t kGroupLabelType = 203;

Effect::EffectItem* labelItemOf(const Effect::EffectBase& effect, Effect::EffectItem* item) {
    if (item) return item;
    return effect.items.empty() ? nullptr : effect.items.front();
}

std::wstring labelText(const Effect::EffectBase& effect, const Effect::EffectItem* item) {
    std::wstring text = item && item->type == kGroupLabelType ? item->name : std::wstring(effect.name);
    if (!Translate::translationActive) return text;
    const auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? translate->translateSection(text, effect.name) : text;
}

}  // namespace

EffectItemGroupLabelControl::EffectItemGroupLabelControl(Window::WindowControlParent* container, EffectSetting* block,
                                                         std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItem* item)
    : EffectItemBaseControl(container, effect, Setting::SettingItemHeight + 2),
      block(block),
      labelItem(labelItemOf(*effect, item)),
      iconSize(Setting::SettingItemHeight),
      foldButton(&valueArea.inner, 0, 0, iconSize, 0,
                 labelItem && labelItem->folded ? &Control::IconShape::ChevronRight : &Control::IconShape::ChevronDown),
      label(&valueArea.inner, iconSize + 2, 0, 0, 0, labelText(*effect, labelItem), 0) {
    foldButton.clickCallback = [this](Control::ButtonControl&) { toggleCollapsed(); };
    clickAction = [this] { toggleCollapsed(); };
}

void EffectItemGroupLabelControl::toggleCollapsed() {
    if (!labelItem) return;
    SettingComponent* window = settingComponent;
    SettingComponent::HandlerScope scope(window);
    labelItem->folded = labelItem->folded ? 0 : 1;
    // Replaces every row of the block, this one among them: nothing of this row is used afterwards.
    EffectSetting* owner = block;
    owner->createItemControls();
    if (window) window->relayout();
}

}  // namespace Component
