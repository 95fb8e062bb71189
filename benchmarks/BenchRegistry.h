/*
 * Answers the edit model's registry calls from a map with one prototype effect for each key. A
 * lookup by name returns the prototype itself, seen as an EffectDefine; getPrototype and
 * createEffect turn such a reference back into the effect and return it or a new instance. They
 * therefore rely on definitions that came from findEffect. The registry installs itself on
 * construction and uninstalls on destruction, so it must outlive the work done with it.
 */
#pragma once
// A small effect registry for the edit-model benchmarks: effects that hold a few number items and render
// nothing, registered under the keys the benchmark names, installed as the edit model's registry while the
// object exists.

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "edit/EffectRegistry.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "system/Exception.h"

namespace Bench {

class BenchEffect : public Effect::EffectBase {
public:
    BenchEffect(const wchar_t* key, std::uint8_t effectKind, int itemCount) : itemCount_(itemCount) {
        name = key;
        kind = effectKind;
        media = kVideo;
        subMedia = kVideo;
        static const wchar_t* names[] = {L"X", L"Y", L"Z"};
        // itemCount must not exceed 3, the number of names; 2 gives X and Y.
        for (int i = 0; i < itemCount; ++i)
            items_.push_back(std::make_unique<Effect::EffectItemNumber>(items, names[i], 0.0, -10000.0, 10000.0, 0.1));
    }
    std::shared_ptr<Effect::EffectBase> newInstance() const override {
        // Built anew through the constructor, so the new effect starts with the initial item
        // values, not with those of this one.
        return std::make_shared<BenchEffect>(name, kind, itemCount_);
    }

private:
    int itemCount_;
    // Owns the number items, each of which is also given the base's items list when it is
    // constructed.
    std::vector<std::unique_ptr<Effect::EffectItemNumber>> items_;
};

// The registry's entries: key, kind and how many number items (X, Y, Z) the effect holds.
struct BenchEntry {
    const wchar_t* key;
    std::uint8_t kind;
    int itemCount;
};

class BenchRegistry : public Edit::EffectRegistry {
public:
    explicit BenchRegistry(std::initializer_list<BenchEntry> entries) {
        // With a repeated key the first entry stays, because emplace does not replace.
        for (const BenchEntry& entry : entries)
            prototypes_.emplace(entry.key, std::make_shared<BenchEffect>(entry.key, entry.kind, entry.itemCount));
        // Installed last, once the map is filled.
        Edit::EffectRegistry::setInstance(this);
    }
    ~BenchRegistry() override { Edit::EffectRegistry::setInstance(nullptr); }

    const Effect::EffectDefine& findEffect(const std::wstring& name) override {
        const auto found = prototypes_.find(name);
        // An unknown name throws, so callers never get an empty definition.
        if (found == prototypes_.end())
            throw System::Exception::fromMessage("Effect::EffectService::findEffect", "not found effect.", nullptr);
        return *reinterpret_cast<const Effect::EffectDefine*>(found->second.get());
    }
    const Effect::EffectDefine& getOutputEffect(const Effect::EffectDefine&) override {
        // The same output effect for each input, so an entry with this key must be in the list or
        // the call throws.
        return findEffect(L"標準描画");
    }
    const Effect::EffectBase& getPrototype(const Effect::EffectDefine& define) override { return of(define); }
    std::shared_ptr<Effect::EffectBase> createEffect(const Effect::EffectDefine& define) override {
        return of(define).newInstance();
    }
    // Does nothing, so effects keep the values their constructor gave them.
    void loadDefaultFile(const Effect::EffectDefine&) override {}
    const Effect::EffectBase* getOutputDefault(const Effect::EffectDefine&) override { return nullptr; }

private:
    static const Effect::EffectBase& of(const Effect::EffectDefine& define) {
        return *reinterpret_cast<const Effect::EffectBase*>(&define);
    }
    std::map<std::wstring, std::shared_ptr<BenchEffect>> prototypes_;
};

}  // namespace Bench
