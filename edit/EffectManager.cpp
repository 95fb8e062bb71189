/*
 * Builds and reshapes an object's ordered list of effects, checking changes against the media
 * bytes of the effect at the front. A name enters through setEffectByName, which finds the
 * definition and passes it to setEffectByDefine; that picks the setter for its kind, and the
 * default values, section count and position are applied afterwards. The setters on their own
 * leave those to the caller, and setInputEffect relies on a later validateEffects to drop what the
 * new input cannot carry. setInputEffect and setControlEffect also work out controlsLayers again
 * when they put a new effect at the front.
 */
#include "edit/EffectManager.h"

#include <algorithm>
#include <cwchar>

#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/MediaFit.h"
#include "system/Exception.h"

namespace Edit {

namespace {

using Effect::EffectBase;

constexpr const wchar_t* kFilterObject = L"フィルタオブジェクト";

// Equal pointers skip the text comparison; otherwise the text must match exactly, case included.
bool sameName(const wchar_t* a, const wchar_t* b) { return a == b || std::wcscmp(a, b) == 0; }

// The noreturn mark lets setEffectByDefine and getObjectType end in a call to this without
// returning a value.
[[noreturn]] void fail(const char* place, const char* message) {
    throw System::Exception::fromMessage(place, message, nullptr);
}

}  // namespace

EffectRegistry& EffectManager::registry() const {
    // effectService is taken when the manager is constructed, so installing a registry later does
    // not by itself reach an object that began with null.
    if (!effectService) fail("Edit::EffectManager::registry", "effect registry not created.");
    return *effectService;
}

bool EffectManager::fitsSetting(std::uint8_t c, std::uint8_t m) { return Effect::mediaFitsSetting(c, m); }

// The order of the tests matters: both tests for 5 come before the equality test, so 5 behind 5 is
// refused, while c = 0 admits every m. After them a class admits itself, 3 goes with 1 and 2 in
// both directions, and 1 and 2 exclude each other: (1, 3) and (3, 2) hold, (1, 2) does not.
bool EffectManager::fitsKeeping(std::uint8_t c, std::uint8_t m) {
    if (m == 5) return c == 0;
    if (c == 5) return false;
    if (m == c) return true;
    if (m == 0) return false;
    if (c == 0) return true;
    if (c == 1 || c == 2) return m == 3;
    if (c == 3) return m == 1 || m == 2;
    return false;
}

bool EffectManager::isDefineOf(const Effect::EffectDefine& define, const EffectBase& effect) const {
    return sameName(registry().getPrototype(define).name, effect.name);
}

// The kind is tested before the name, so a filter or an output gives false whatever it is called.
bool EffectManager::isLayerControlEffect(const Effect::EffectDefine& define) const {
    const EffectBase& prototype = registry().getPrototype(define);
    if (prototype.kind == EffectBase::kInput) return sameName(prototype.name, L"画像合成(オブジェクト)");
    if (prototype.kind == EffectBase::kControl) {
        for (const wchar_t* name : {L"グループ制御", L"カメラ制御", L"グループ制御(音声)", L"時間制御(オブジェクト)"})
            if (sameName(prototype.name, name)) return true;
    }
    return false;
}

void EffectManager::applySectionCount(EffectBase& effect) const {
    const std::uint32_t sections = effectSectionCount();
    for (Effect::EffectItem* item : effect.items) item->setSectionCount(sections);
}

// Finds the entry by identity, not by name, so two effects of one class stay distinct. Callers
// must test for -1 before using the result as an index.
std::ptrdiff_t EffectManager::indexOf(const EffectPtr& effect) const {
    const auto found = std::find(effects.begin(), effects.end(), effect);
    return found == effects.end() ? -1 : found - effects.begin();
}

EffectManager::EffectPtr EffectManager::setEffectByDefine(const Effect::EffectDefine& define) {
    switch (registry().getPrototype(define).kind) {
        case EffectBase::kInput:
            return setInputEffect(define);
        case EffectBase::kOutput:
            return setOutputEffect(define);
        case EffectBase::kFilter:
            return setFilterEffect(define);
        case EffectBase::kControl:
            return setControlEffect(define);
        default:
            fail("Edit::EffectManager::setEffectByDefine", "invalid effect type.");
    }
}

EffectManager::EffectPtr EffectManager::setInputEffect(const Effect::EffectDefine& define) {
    constexpr const char* kPlace = "Edit::EffectManager::setInputEffect";
    EffectRegistry& effectRegistry = registry();
    if (effects.empty()) {
        controlsLayers = isLayerControlEffect(define) ? 1 : 0;
        effects.push_back(effectRegistry.createEffect(define));
        // The input has to be in the list already: setOutputEffect then sees a size of 1 and
        // appends the output at [1], instead of looking for a default input.
        setOutputEffect(effectRegistry.getOutputEffect(define));
        return effects[0];
    }
    if (effects[0]->kind != EffectBase::kInput) fail(kPlace, "different effect type.");
    // Asking for the class that already stands at [0] keeps the instance and its current values.
    if (isDefineOf(define, *effects[0])) return effects[0];
    // The filters are checked against the input that stands now: a list that already breaks its own rule
    // is refused. Filters that only the new input cannot carry go in the caller's validateEffects, so
    // switching a video object to a sound file drops its video filters instead of failing.
    const std::uint8_t subMedia = effects[0]->subMedia;
    for (std::size_t i = 2; i < effects.size(); ++i)
        if (!fitsSetting(subMedia, effects[i]->media)) fail(kPlace, "different filter effect type.");
    // Only [0] is exchanged here; the old output and the filters stay in place until
    // validateEffects runs.
    effects[0] = effectRegistry.createEffect(define);
    controlsLayers = isLayerControlEffect(define) ? 1 : 0;
    return effects[0];
}

EffectManager::EffectPtr EffectManager::setOutputEffect(const Effect::EffectDefine& define) {
    constexpr const char* kPlace = "Edit::EffectManager::setOutputEffect";
    EffectRegistry& effectRegistry = registry();
    const EffectBase& prototype = effectRegistry.getPrototype(define);
    // An output cannot open a list, so a video output first brings in its default input; an output
    // of other media throws.
    if (effects.empty()) {
        const Effect::EffectDefine* input =
            prototype.media == EffectBase::kVideo ? prototype.getDefaultInputEffect() : nullptr;
        if (!input) fail(kPlace, "not exist input effect.");
        effects.push_back(effectRegistry.createEffect(*input));
    }
    if (effects[0]->kind != EffectBase::kInput || !fitsSetting(effects[0]->subMedia, prototype.media))
        fail(kPlace, "different effect type.");
    if (effects.size() == 1) {
        effects.push_back(effectRegistry.createEffect(define));
    } else if (effects[1]->kind != EffectBase::kOutput) {
        // The list lost its output (validateEffects dropped one that no longer fitted): the new output
        // goes in front of the filters instead of replacing the first of them.
        effects.insert(effects.begin() + 1, effectRegistry.createEffect(define));
    } else if (!isDefineOf(define, *effects[1])) {
        // An output of another class takes over the slot, while one of the same class is left
        // standing with its values.
        effects[1] = effectRegistry.createEffect(define);
    }
    return effects[1];
}

EffectManager::EffectPtr EffectManager::setFilterEffect(const Effect::EffectDefine& define) {
    EffectRegistry& effectRegistry = registry();
    // An empty list has no first effect to fit, so the filter is accepted unchecked and becomes
    // the first effect itself.
    if (!effects.empty() && !fitsSetting(effects[0]->subMedia, effectRegistry.getPrototype(define).media))
        fail("Edit::EffectManager::setFilterEffect", "different effect type.");
    effects.push_back(effectRegistry.createEffect(define));
    return effects.back();
}

EffectManager::EffectPtr EffectManager::setControlEffect(const Effect::EffectDefine& define) {
    EffectRegistry& effectRegistry = registry();
    if (!effects.empty()) {
        // Only a control effect whose subMedia is 5 can be replaced, and the whole list goes with
        // it, not just [0].
        if (effects[0]->kind != EffectBase::kControl || effects[0]->subMedia != 5)
            fail("Edit::EffectManager::setControlEffect", "can not change control effect.");
        effects.clear();
    }
    controlsLayers = isLayerControlEffect(define) ? 1 : 0;
    effects.push_back(effectRegistry.createEffect(define));
    return effects.back();
}

void EffectManager::setEffectByName(const std::wstring& name, const EffectPtr& beforeRef) {
    // The caller may pass an entry of this very list, which adding the effect can reallocate.
    const EffectPtr before = beforeRef;
    EffectRegistry& effectRegistry = registry();
    const bool wasEmpty = effects.empty();
    const Effect::EffectDefine& define = effectRegistry.findEffect(name);
    // The default file is read before the list changes: a hand-edited one that cannot be read fails the
    // command and leaves the object as it was, instead of a new effect with none of its values.
    if (effectRegistry.getPrototype(define).kind != EffectBase::kOutput) effectRegistry.loadDefaultFile(define);
    const EffectPtr effect = setEffectByDefine(define);
    if (effect->kind != EffectBase::kOutput) {
        // When the named input already stood at [0], effect is that same instance, so this puts
        // its values back to the defaults.
        effect->setItemData(effectRegistry.getPrototype(define));
        if (wasEmpty && effect->kind == EffectBase::kInput && effects.size() >= 2) {
            EffectBase& output = *effects[1];
            // The input's default file may carry values for a different output class than the one
            // now at [1]. They are used only when the names match; otherwise the output's own
            // prototype supplies them.
            const EffectBase* source = effectRegistry.getOutputDefault(define);
            if (!source || !sameName(source->name, output.name))
                source = &effectRegistry.getPrototype(effectRegistry.findEffect(output.name));
            output.setItemData(*source);
            applySectionCount(output);
        }
    }
    applySectionCount(*effect);
    // moveEffectBefore expects the effect at the end of the list, where setFilterEffect has just
    // put it; for other kinds it returns at once.
    if (before) moveEffectBefore(effect, before);
}

void EffectManager::resetEffectDefault(const EffectPtr& effect) {
    if (!effect) return;
    EffectRegistry& effectRegistry = registry();
    const EffectBase* source = nullptr;
    if (effect->kind != EffectBase::kOutput || effects.empty()) {
        const Effect::EffectDefine& define = effectRegistry.findEffect(effect->name);
        effectRegistry.loadDefaultFile(define);
        source = &effectRegistry.getPrototype(define);
    } else {
        // An output's defaults depend on the effect at [0], so that class's file is read, with the
        // output's own prototype as the fallback.
        const Effect::EffectDefine& input = effectRegistry.findEffect(effects[0]->name);
        effectRegistry.loadDefaultFile(input);
        source = effectRegistry.getOutputDefault(input);
        if (!source || !sameName(source->name, effect->name))
            source = &effectRegistry.getPrototype(effectRegistry.findEffect(effect->name));
    }
    effect->setItemData(*source);
    applySectionCount(*effect);
}

void EffectManager::validateEffects() {
    if (effects.empty()) return;
    const std::uint8_t a = effects[0]->subMedia;
    // b is the media of the output as it stands before the erase. After a switch from an input of
    // subMedia 1 to one of 2, a = 2 and b = 1: the output of media 1 fails against a, a filter of
    // media 2 fails against b, and a filter of media 3 passes both and stays.
    const std::uint8_t b = effects.size() >= 2 && effects[1]->kind == EffectBase::kOutput ? effects[1]->media : a;
    effects.erase(std::remove_if(effects.begin() + 1, effects.end(),
                                 [a, b](const EffectPtr& effect) {
                                     return !fitsKeeping(a, effect->media) || !fitsKeeping(b, effect->media);
                                 }),
                  effects.end());
    // This must follow the erase, which can remove the output. setOutputEffect then inserts the
    // new one at [1], ahead of the filters that are left.
    if (effects[0]->kind == EffectBase::kInput && (effects.size() < 2 || effects[1]->kind != EffectBase::kOutput)) {
        EffectRegistry& effectRegistry = registry();
        setOutputEffect(effectRegistry.getOutputEffect(effectRegistry.findEffect(effects[0]->name)));
    }
}

void EffectManager::removeEffect(const EffectPtr& effect) {
    const std::ptrdiff_t index = indexOf(effect);
    if (index < 0) return;
    if (index > 0) {
        effects.erase(std::remove(effects.begin() + 1, effects.end(), effect), effects.end());
        return;
    }
    // [f1] [f2] [f3] becomes [f2] [f1] [f3] by the swap and [f2] [f3] by the erase. A filter
    // standing alone is not removed, so this method never empties the list.
    if (effects[0]->kind == EffectBase::kFilter && effects.size() >= 2 && effects[1]->kind == EffectBase::kFilter) {
        std::swap(effects[0], effects[1]);
        effects.erase(effects.begin() + 1);
    }
}

void EffectManager::moveEffectUp(const EffectPtr& effect) {
    const std::ptrdiff_t i = indexOf(effect);
    // i >= 1 rules out both an absent effect (-1) and the first one, which has nothing above it.
    if (i >= 1 && effects[i]->kind == EffectBase::kFilter && effects[i - 1]->kind == EffectBase::kFilter)
        std::swap(effects[i], effects[i - 1]);
}

void EffectManager::moveEffectDown(const EffectPtr& effect) {
    const std::ptrdiff_t i = indexOf(effect);
    // The test i >= 0 has to come first: with -1, i + 1 is 0 and would pass the size test.
    if (i >= 0 && i + 1 < static_cast<std::ptrdiff_t>(effects.size()) && effects[i]->kind == EffectBase::kFilter &&
        effects[i + 1]->kind == EffectBase::kFilter)
        std::swap(effects[i], effects[i + 1]);
}

// Before:  [in] [out] [f1] [f2] [new]      moveEffectBefore(new, f1)
// After:   [in] [out] [new] [f1] [f2]
void EffectManager::moveEffectBefore(const EffectPtr& effect, const EffectPtr& before) {
    if (effects.empty() || !effect || effects.back() != effect || effect->kind != EffectBase::kFilter) return;
    // Bubbles the new filter up one place per turn. With five entries and f1 at [2], j = 3 swaps
    // it with f2, then j = 2 swaps it with f1, which now stands at [3] and ends the loop. Without
    // a match it stops below the first entry that is not a filter, or at [0].
    for (std::ptrdiff_t j = static_cast<std::ptrdiff_t>(effects.size()) - 2; j >= 0; --j) {
        if (effects[j]->kind != EffectBase::kFilter) break;
        std::swap(effects[j], effects[j + 1]);
        if (effects[j + 1] == before) break;
    }
}

void EffectManager::copyEffects(const EffectManager& source, EffectManager& target) {
    EffectRegistry& effectRegistry = target.registry();
    // The copies are collected apart from the target, so a name its registry does not know throws
    // while the target's list is still unchanged.
    std::vector<EffectPtr> copies;
    copies.reserve(source.effects.size());
    for (const EffectPtr& effect : source.effects) {
        EffectPtr copy = effectRegistry.createEffect(effectRegistry.findEffect(effect->name));
        copy->setItemData(*effect);
        copy->disable = effect->disable;
        copy->displayHide = effect->displayHide;
        copy->displayLock = effect->displayLock;
        copies.push_back(std::move(copy));
    }
    target.effects = std::move(copies);
    target.controlsLayers = source.controlsLayers;
}

EffectManager::EffectPtr EffectManager::getPlacementEffect() const {
    if (effects.empty()) return nullptr;
    // An input without anything behind it yields null, not the input itself.
    if (effects[0]->kind == EffectBase::kInput) return effects.size() >= 2 ? effects[1] : nullptr;
    return effects[0];
}

Effect::EffectItem* EffectManager::findEffectItem(const std::wstring& itemName, const std::wstring& effectName,
                                                  std::int32_t n) const {
    std::int32_t count = 0;
    for (const EffectPtr& effect : effects) {
        if (effectName != effect->name) continue;
        for (Effect::EffectItem* item : effect->items) {
            // Skipped items do not advance count, which runs on across effects of the same name:
            // with two such effects holding one match each, n = 1 gives the second effect's item.
            if (item->type >= 199 || item->name != itemName) continue;
            if (count == n) return item;
            ++count;
        }
    }
    return nullptr;
}

std::int32_t EffectManager::getObjectType() const {
    constexpr const char* kPlace = "Edit::EffectManager::getObjectType";
    if (effects.empty()) fail(kPlace, "not exist effect.");
    const EffectBase& first = *effects[0];
    // Maps media to three consecutive numbers starting at the one for video: with 4 as the base,
    // audio gives 5 and other media 6.
    const auto byMedia = [](std::uint8_t media, std::int32_t video) {
        return media == EffectBase::kVideo ? video : media == EffectBase::kAudio ? video + 1 : video + 2;
    };
    // The name is tested before the kinds, so this object gets 4 to 6 whatever kind its first
    // effect has. The filter at [1] decides the media, or the first effect when it stands alone.
    if (sameName(first.name, kFilterObject)) return byMedia(effects.size() >= 2 ? effects[1]->media : first.media, 4);
    if (first.kind == EffectBase::kInput) {
        const std::uint8_t output = effects.size() >= 2 ? effects[1]->media : 0;
        if (output == EffectBase::kVideo) return 1;
        if (output == EffectBase::kAudio) return 2;
        return first.media == EffectBase::kAudio ? 2 : 3;
    }
    if (first.kind == EffectBase::kFilter) return byMedia(first.media, 7);
    if (first.kind == EffectBase::kControl) return 10;
    fail(kPlace, "illegal top effect.");
}

}  // namespace Edit
