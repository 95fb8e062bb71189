/*
 * Finds effect items inside an object and describes, checks and records them for windows that edit
 * an item outside its row. A target bundles object, effect and a raw item pointer; the find
 * functions build it, and the live checks tell whether it still belongs to the scene before it is
 * used again. The label functions turn a target into a translated title, and pushColorTargetUndo
 * records the effects a colour edit touches. Two further helpers keep such a window on the focused
 * object and read its stored layout sizes.
 */
#include "component/setting/EffectItemTarget.h"

#include <algorithm>

#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "effect/ItemName.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/IniFile.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace Component {

namespace {

constexpr const wchar_t* kTextObject = L"テキスト";

// Null both when translation is off and when the service is missing, so callers need one test to
// fall back to the untranslated text.
const Translate::TranslateService* activeTranslation() {
    if (!Translate::translationActive) return nullptr;
    return System::Singleton<Translate::TranslateService>::instance();
}

std::wstring translatedSection(const std::wstring& text, const std::wstring& section) {
    const Translate::TranslateService* translate = activeTranslation();
    return translate ? translate->translateSection(text, section) : text;
}

// The effect part of both labels: an output effect is named after the object's first effect.
std::wstring effectLabel(const EffectItemTarget& target) {
    // Only the name shown is switched for an output effect; target.effect itself stays the one
    // being edited.
    const Effect::EffectBase* named = target.effect.get();
    if (named && named->kind == Effect::EffectBase::kOutput && target.object && !target.object->effects.empty())
        named = target.object->effects.front().get();
    const std::wstring name = named ? named->name : L"";
    // The name serves as both text and section: an effect's name is looked up in the section
    // called after that effect.
    return translatedSection(name, name);
}

// The section is the target's own effect, even where effectLabel shows the first effect's name,
// because the item's translation belongs to the effect that holds it.
std::wstring itemLabel(const EffectItemTarget& target, const std::wstring& itemName) {
    const std::wstring section = target.effect ? target.effect->name : L"";
    return translatedSection(Effect::shortItemName(itemName), section);
}

}  // namespace

// Looks at the object's first effect only, and returns its first item that has both the text type
// and the text class. Every failure gives an empty target.
EffectItemTarget findTextItem(const std::shared_ptr<Edit::Object>& object, const Effect::EffectDefine* textDefine) {
    if (!object || object->effects.empty() || !textDefine) return {};
    const std::shared_ptr<Effect::EffectBase>& effect = object->effects.front();
    // The definition decides: another effect that merely carries the same name is not the text object.
    if (!effect || !textDefine->isDefineOf(*effect)) return {};
    for (Effect::EffectItem* item : effect->items)
        if (item && item->type == Effect::EffectItemText::kType && dynamic_cast<Effect::EffectItemText*>(item))
            return {object, effect, item};
    return {};
}

// With no registry or no such definition, a null definition is passed on and the result is an
// empty target.
EffectItemTarget findTextItem(const std::shared_ptr<Edit::Object>& object) {
    Effect::EffectService* registry = Effect::EffectService::instance();
    return findTextItem(object, registry ? registry->tryFindEffect(kTextObject) : nullptr);
}

// Collects the number items whose movement is time-controlled, in the order of effects and items.
std::vector<EffectItemTarget> findTimeCurveTargets(const std::shared_ptr<Edit::Object>& object) {
    std::vector<EffectItemTarget> targets;
    if (!object) return targets;
    for (const std::shared_ptr<Effect::EffectBase>& effect : object->effects) {
        if (!effect) continue;
        for (Effect::EffectItem* item : effect->items) {
            if (!item || !Effect::EffectItemNumber::isNumberType(item->type)) continue;
            auto* number = dynamic_cast<Effect::EffectItemNumber*>(item);
            if (!number || !number->movement() || !number->movement()->isTimeControlled()) continue;
            const Effect::EffectItemNumberGroup* group = number->group;
            // A linked group is represented by its first member. With X, Y and Z all
            // time-controlled, a linked group yields one target, for X, and an unlinked one yields
            // three.
            if (group && group->linked && group->members.size() > 1 && group->members.front() != number) continue;
            targets.push_back({object, effect, item});
        }
    }
    return targets;
}

// Compares addresses and does not read through item, so a pointer that no longer belongs to the
// object simply gives null.
std::shared_ptr<Effect::EffectBase> findEffectOfItem(const Edit::Object& object, const Effect::EffectItem* item) {
    if (!item) return nullptr;
    for (const std::shared_ptr<Effect::EffectBase>& effect : object.effects)
        if (effect && std::find(effect->items.begin(), effect->items.end(), item) != effect->items.end()) return effect;
    return nullptr;
}

// A held shared_ptr keeps an object or effect alive after it was removed, so a non-null pointer
// does not prove that it is still in use. The object must be found in the lane of its own layer,
// and the effect in that object's list.
bool isObjectEffectLive(Edit::Scene* scene, const std::shared_ptr<Edit::Object>& object,
                        const std::shared_ptr<Effect::EffectBase>& effect) {
    if (!scene || !object || !effect || object->layer < 0) return false;
    const Edit::LayerLane* lane = scene->findLayerLane(object->layer);
    if (!lane || std::find(lane->objects.begin(), lane->objects.end(), object) == lane->objects.end()) return false;
    return std::find(object->effects.begin(), object->effects.end(), effect) != object->effects.end();
}

// The effect is confirmed first, then the item is searched for by address in that effect's items.
bool isTargetLive(Edit::Scene* scene, const EffectItemTarget& target) {
    if (!target || !isObjectEffectLive(scene, target.object, target.effect)) return false;
    const auto& items = target.effect->items;
    return std::find(items.begin(), items.end(), target.item) != items.end();
}

// For effect A and item B the label is "A [B]", followed by the word for several in round brackets
// when the edit also reaches the same item of other effects.
std::wstring colorTargetLabel(const ColorTarget& target) {
    if (!target) return {};
    std::wstring label = effectLabel(target) + L" [" + itemLabel(target, target.item->name) + L"]";
    if (!target.sameItemEffects.empty()) {
        const Translate::TranslateService* translate = activeTranslation();
        label += L" (";
        label += translate ? translate->translateMessage(L"複数") : L"複数";
        label += L")";
    }
    return label;
}

std::wstring timeTargetLabel(const EffectItemTarget& target) {
    if (!target) return {};
    std::wstring label = effectLabel(target) + L" [";
    const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(target.item);
    const Effect::EffectItemNumberGroup* group = number ? number->group : nullptr;
    const std::int32_t own = group ? group->indexOf(number) : -1;
    // A linked group is listed whole, starting at the target and wrapping round: for members X, Y,
    // Z and target Y, own is 1 and the indices run 1, 2, 0, giving "Y,Z,X". An unlinked item, or
    // one its group does not list, shows its own name alone.
    if (group && group->linked && own >= 0) {
        const auto count = static_cast<std::int32_t>(group->members.size());
        for (std::int32_t k = 0; k < count; ++k) {
            if (k > 0) label += L",";
            label += itemLabel(target, group->members[static_cast<std::size_t>((own + k) % count)]->name);
        }
    } else {
        label += itemLabel(target, target.item->name);
    }
    return label + L"]";
}

// Call it before the colour is written. It opens no undo group, so a caller that wants one step
// for all these records has to hold a group open around it.
void pushColorTargetUndo(const ColorTarget& target) {
    Undo::UndoService* undo = System::Singleton<Undo::UndoService>::instance();
    if (!undo || !target.effect) return;
    undo->pushEffectUpdate(target.effect);
    for (const Edit::ObjectEffectPair& pair : target.sameItemEffects)
        if (pair.second) undo->pushEffectUpdate(pair.second);
}

// Registers two listeners under owner and does not call follow itself, so the caller handles the
// object focused at the start. follow may receive null. The edit pointer is kept in the scene
// listener and must stay valid as long as that is registered.
void followFocusObject(Event::EventInstance& owner, Edit::EditService* edit,
                       std::function<void(const std::shared_ptr<Edit::Object>&)> follow) {
    Event::EventService* events = owner.eventService();
    if (!events) return;
    events->addListener(events->changeFocusObjectHandlers, &owner,
                        [follow](const std::shared_ptr<Edit::Object>& object) { follow(object); });
    // Another scene brings its own focused object, so a scene change is passed on as a focus
    // change, with the scene looked up when the event arrives.
    events->addListener(events->changeSceneHandlers, &owner, [follow, edit](int) {
        follow(edit && edit->currentScene ? edit->currentScene->getFocusObject() : nullptr);
    });
}

// Empty, unreadable and negative entries give the fallback, which is returned as it stands. A
// stored 0 or more goes through heldLayoutSize, so the result can differ from the number in the
// settings.
std::int32_t layoutValue(const char* key, std::int32_t fallback) {
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (!settings) return fallback;
    const System::IniFile::VALUE& value = settings->layout.findOrAddValue(key);
    std::int32_t result = 0;
    if (value.text.empty() || !System::IniFile::parseInt(value.text.view(), result) || result < 0) return fallback;
    return Setting::heldLayoutSize(key, result);
}

}  // namespace Component
