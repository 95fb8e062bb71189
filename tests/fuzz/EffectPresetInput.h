#pragma once
// The body shared by the effect preset reader's fuzz target and its corpus replay. The first byte picks the
// effect the preset is applied to (the input effect with its output, or the filter after them) and the
// range ("self" or "all"); the rest is the preset file. The reader may refuse the file, but only with the
// system's exception; what it accepts keeps the effect it was applied to (and an input's output) and,
// written as a preset and read into a fresh object, writes the same file again ("all" also brings back as
// many effects).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemText.h"
#include "effect/EffectPresetManager.h"
#include "effect/EffectService.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Utf8.h"

namespace EffectPresetFuzzInput {

using Effect::EffectBase;
using FuzzCheck::check;

// An effect with one item of each kind a preset section stores as text of its own.
class PresetEffect : public EffectBase {
public:
    PresetEffect(const wchar_t* key, std::uint8_t effectKind) : key_(key), kind_(effectKind) {
        name = key;
        kind = effectKind;
        media = kVideo;
        subMedia = kVideo;
    }
    std::shared_ptr<EffectBase> newInstance() const override { return std::make_shared<PresetEffect>(key_, kind_); }

    Effect::EffectItemNumber amount{items, L"値", 10, -100, 100, 100};
    Effect::EffectItemCheck flag{items, L"有効", false};
    Effect::EffectItemColor colour{items, L"色", 0xffffff};
    Effect::EffectItemText text{items, L"テキスト"};

private:
    const wchar_t* key_;
    std::uint8_t kind_;
};

inline void registerEffects(Effect::EffectService& service) {
    const std::pair<const wchar_t*, std::uint8_t> declarations[] = {
        {L"図形", EffectBase::kInput},
        {L"標準描画", EffectBase::kOutput},
        {L"ぼかし", EffectBase::kFilter},
        {L"色調補正", EffectBase::kFilter},
    };
    for (const auto& [key, effectKind] : declarations) {
        service.registerEffect(
            [key = key, effectKind = effectKind] {
                return std::shared_ptr<EffectBase>(std::make_shared<PresetEffect>(key, effectKind));
            },
            "class EffectPresetFuzzInput::PresetEffect");
    }
}

// An object of the edit model as the preset reader sees it: a new output replaces the present one, a
// filter is appended, and an input cannot be set after the first effect.
class PresetObject : public Effect::PresetObject {
public:
    explicit PresetObject(Effect::EffectService& registry) {
        for (const wchar_t* key : {L"図形", L"標準描画", L"ぼかし"}) list.push_back(registry.createEffect(key));
    }

    std::vector<std::shared_ptr<EffectBase>> effects() const override { return list; }
    std::uint32_t sectionCount() const override { return 2; }
    void recordEffectList() override {}
    void recordEffectValues(const std::shared_ptr<EffectBase>&) override {}
    void removeLastEffect() override { list.pop_back(); }
    std::shared_ptr<EffectBase> setEffect(Effect::EffectDefine& define) override {
        std::shared_ptr<EffectBase> effect = define.createEffect();
        if (effect->kind == EffectBase::kInput || effect->kind == EffectBase::kControl) return nullptr;
        if (effect->kind == EffectBase::kOutput && list.size() >= 2 && list[1]->kind == EffectBase::kOutput) {
            list[1] = effect;
        } else {
            list.push_back(effect);
        }
        return effect;
    }
    void tidyEffects() override {}

    std::vector<std::shared_ptr<EffectBase>> list;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the object's preset of the effect at index (every item included) and gives the file's text.
inline std::string writePreset(const Effect::EffectPresetManager& manager, PresetObject& object, std::size_t index,
                               bool all, const std::filesystem::path& path) {
    const std::shared_ptr<EffectBase> effect = object.list.at(index);
    Effect::EffectPresetTargetList targets = manager.makeTargetList(object, effect);
    manager.saveEffectPresetFile(System::utf8ToWide(path.string()), object, effect, all, targets);
    return readFile(path);
}

// Reads the preset into the object as applying it to the effect at index does; false when refused.
inline bool readPreset(const Effect::EffectPresetManager& manager, System::IniFile& document, PresetObject& object,
                       std::size_t index, bool all) {
    const std::size_t end = index + 1 + (object.list.at(index)->kind == EffectBase::kInput ? 1 : 0);
    try {
        manager.loadEffectPresetFile(document, object, index, end, all);
    } catch (const System::Exception::Error&) {
        return false;
    }
    return true;
}

inline void run(const std::uint8_t* data, std::size_t size) {
    static const FuzzScratch::Folder scratch("preset");
    static Effect::EffectService* const registry = [] {
        const std::wstring folder = System::utf8ToWide(scratch.path.string());
        System::FileName::initializeVariableList(folder, folder);
        FuzzCheck::silenceLog();
        Effect::EffectService::setErrorReporter([](const std::string&) {});
        Effect::EffectService::setCatalogue(
            {[](Effect::EffectService& service) { service.registerBuiltinMovements(); }, &registerEffects});
        return new Effect::EffectService();
    }();
    static const Effect::EffectPresetManager manager(*registry);
    if (size == 0) return;

    const bool all = (data[0] & 1) != 0;
    const std::size_t index = (data[0] & 2) ? 2 : 0;
    System::IniFile document;
    document.loadMemory(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    PresetObject object(*registry);
    const std::shared_ptr<EffectBase> focus = object.list[index];
    if (!readPreset(manager, document, object, index, all)) return;

    for (const auto& effect : object.list) check(effect != nullptr, "every effect exists");
    check(object.list.size() > index && object.list[index] == focus, "the effect the preset is applied to stays");
    if (index == 0) check(object.list.size() >= 2 && object.list[1], "the input keeps an output");

    const std::string first = writePreset(manager, object, index, all, scratch.path / "first.preset");
    System::IniFile written;
    written.loadFile(System::utf8ToWide((scratch.path / "first.preset").string()), false, false);
    PresetObject again(*registry);
    check(readPreset(manager, written, again, index, all), "a written preset reads back");
    if (all) check(again.list.size() == object.list.size(), "a written preset brings back the effects");
    check(writePreset(manager, again, index, all, scratch.path / "second.preset") == first,
          "a written preset brings back the values");
}

}  // namespace EffectPresetFuzzInput
