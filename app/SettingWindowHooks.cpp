#include "app/SettingWindowHooks.h"

#include "component/setting/EffectItemFileControls.h"
#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "effect/SettingBlockHooks.h"
#include "effects/AnchorEffects.h"
#include "effects/InputFileFilters.h"
#include "effects/InputMovieEffect.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "window/ToolTips.h"

namespace App {

void installSettingWindowHooks(Lifecycle&) {
    // Read at each call: a window re-created in place, or gone at shut-down, answers as it is then.
    Effect::AnchorEffects::settingWindowTarget = [] {
        Effect::AnchorEffects::SettingWindowTarget target;
        const Component::SettingComponent* window = System::Singleton<Component::SettingComponent>::instance();
        if (!window) return target;
        target.object = window->getFocusObject();
        target.sectionPoint = window->currentIndex;
        target.twoPoint = window->sectionViewMode == 2;  // "区間表示する": sections as point pairs
        return target;
    };
    Effect::AnchorEffects::moveSettingCursor = [](const std::shared_ptr<Edit::Object>& object, std::int32_t frame) {
        Component::SettingComponent* window = System::Singleton<Component::SettingComponent>::instance();
        if (window && object && window->getFocusObject() == object) window->setCursorFrame(frame);
    };
    Component::EffectItemFileControl::fileFilterOf = [](std::uint64_t filterId) {
        const std::shared_ptr<const Effect::InputFileLookup> lookup = Effect::InputFileLookup::current();
        return lookup ? lookup->fileFilter(filterId) : std::wstring();
    };
    // What the effects add to their blocks: information on hover, the movie input's "YUVの設定".
    Effect::SettingBlockHooks::installInformation = [](Component::EffectSetting& block, Effect::EffectItem& item) {
        if (Component::EffectItemBaseControl* row = block.findItemControl(&item)) row->setInformationHandler();
    };
    Effect::SettingBlockHooks::addFileButton = [](Component::EffectSetting& block, Effect::EffectItem& item,
                                                  const std::wstring& text, std::function<void()> action) {
        auto* row = dynamic_cast<Component::EffectItemFileControl*>(block.findItemControl(&item));
        if (!row) return false;
        row->setExtraButton(text, row->bitmapSet ? &row->bitmapSet->IconGear : nullptr, std::move(action));
        return true;
    };
    Component::EffectItemMediaFileControl::mediaFilterOf = [](bool video) {
        const std::shared_ptr<const Effect::InputFileLookup> lookup = Effect::InputFileLookup::current();
        return lookup ? lookup->fileFilter(video ? Effect::InputFileFilters::kVideoFile
                                                 : Effect::InputFileFilters::kImageFile)
                      : std::wstring();
    };
    Effect::InputMovieEffect::setInformationShower(
        [](const std::wstring& text) { Window::ToolTips::showAtCursor(text, -1); });
    // A chosen file that no reader opens: the error box the drops show, once the choice's edit is over.
    Effect::InputMovieEffect::setErrorPoster([](const std::wstring& text) { Dialog::postErrorText(text); });
}

}  // namespace App
