/*
 * Builds a small edit model for tests: a catalogue of simple effects, the event, undo and edit
 * services, and helpers to fill and compare number items and whole timelines. The registry
 * installs itself as the shared effect registry when it is constructed, so a test creates it
 * before the services and the objects whose effects it supplies. A handle is the address of a
 * registry entry, and the registry turns it back into that entry to find the prototype, the output
 * or the load count. The noting window records refresh steps as text, so a test can compare their
 * order.
 */
#pragma once
// Small effects, a registry of them and the services of the edit model for the edit tests.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "edit/EditService.h"
#include "edit/EffectRegistry.h"
#include "edit/Group.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/SettingRefresh.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemText.h"
#include "effect/Movements.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace EditTest {

// What a test effect class is: its key, kind and media bytes and which items it declares.
struct EffectDeclaration {
    // Not owned, and copied into each instance made from the declaration, so it has to stay valid
    // as long as they do; string literals do.
    const wchar_t* name = L"";
    std::uint8_t kind = Effect::EffectBase::kFilter;
    std::uint8_t media = Effect::EffectBase::kVideo;
    std::uint8_t subMedia = Effect::EffectBase::kVideo;
    bool layerRange = false;  // declares a layer-range item (group control and the like)
    bool text = false;        // declares a text item
    // Handed out unchanged as the default input. It points at an entry of the registry, and null
    // means that the effect has none.
    const Effect::EffectDefine* defaultInput = nullptr;
};

// An effect with a number item "X" (and optionally a layer range and a text), nothing rendered.
class TestEffect : public Effect::EffectBase {
public:
    // Items join the effect's list in the order they are created here: the number first, then the
    // layer range, then the text. Code that walks the list, such as serialize(), sees them in that
    // order.
    explicit TestEffect(EffectDeclaration declaration) : declaration_(declaration) {
        name = declaration.name;
        kind = declaration.kind;
        media = declaration.media;
        subMedia = declaration.subMedia;
        x = std::make_unique<Effect::EffectItemNumber>(items, L"X", 0.0, -100000.0, 100000.0, 0.1);
        if (declaration.layerRange) range = std::make_unique<Effect::EffectItemLayerRange>(items, L"レイヤー数");
        if (declaration.text) text = std::make_unique<Effect::EffectItemText>(items, L"テキスト");
    }
    // Built from the declaration, not copied from this object: a new effect starts with default
    // values even if the prototype's items were changed.
    std::shared_ptr<Effect::EffectBase> newInstance() const override {
        return std::make_shared<TestEffect>(declaration_);
    }
    const Effect::EffectDefine* getDefaultInputEffect() const override { return declaration_.defaultInput; }
    // A declared range comes first; other effects give whatever answer the base class has.
    Effect::EffectItemInteger* getLayerRange() override {
        if (range) return range.get();
        return Effect::EffectBase::getLayerRange();
    }

    // The effect owns its items through these pointers, while the base's list refers to them by
    // plain pointer. The range and the text are null unless declared.
    std::unique_ptr<Effect::EffectItemNumber> x;
    std::unique_ptr<Effect::EffectItemLayerRange> range;
    std::unique_ptr<Effect::EffectItemText> text;

private:
    EffectDeclaration declaration_;
};

// Throws std::bad_cast for an effect of another class, so a wrong assumption in a test fails at
// once. The pointer must not be null.
inline TestEffect& as(const std::shared_ptr<Effect::EffectBase>& effect) { return dynamic_cast<TestEffect&>(*effect); }

// A registry of test effects. Definition handles point at the registry's own entries.
class TestRegistry : public Edit::EffectRegistry {
public:
    struct Entry {
        std::shared_ptr<TestEffect> prototype;
        std::wstring output;                        // the output its default file names, empty: by media
        std::shared_ptr<TestEffect> outputDefault;  // the values that file gives the output
        // Counts the calls of loadDefaultFile(), which is how a test learns that a default was
        // asked for.
        int defaultLoads = 0;
    };

    // The catalogue most tests use.
    TestRegistry() {
        using E = Effect::EffectBase;
        // The values follow the fields of the declaration: name, kind, media, submedia, then
        // optionally layer range, text and default input. The first three entries must exist,
        // because getOutputEffect() falls back on them by name.
        add({L"標準描画", E::kOutput, E::kVideo, E::kVideo});
        add({L"音声再生", E::kOutput, E::kAudio, E::kAudio});
        add({L"映像再生", E::kOutput, E::kVideoAudio, E::kVideoAudio});
        add({L"図形", E::kInput, E::kVideo, E::kVideo});
        add({L"画像ファイル", E::kInput, E::kVideo, E::kVideo});
        add({L"テキスト", E::kInput, E::kVideo, E::kVideo, false, true});
        add({L"音声ファイル", E::kInput, E::kAudio, E::kAudio});
        add({L"動画ファイル", E::kInput, E::kVideoAudio, E::kVideoAudio});
        add({L"画像合成(オブジェクト)", E::kInput, E::kVideo, E::kVideo, true});
        // Takes the handle of an entry added above; before that entry exists the lookup would
        // throw std::out_of_range.
        add({L"パーティクル出力", E::kOutput, E::kVideo, E::kVideo, false, false, &handle(L"図形")});
        add({L"音声出力", E::kOutput, E::kAudio, E::kAudio});
        add({L"ぼかし", E::kFilter, E::kVideo, E::kVideo});
        add({L"色調補正", E::kFilter, E::kVideo, E::kVideo});
        add({L"音量", E::kFilter, E::kAudio, E::kAudio});
        add({L"反転", E::kFilter, E::kVideoAudio, E::kVideoAudio});
        add({L"グループ制御", E::kControl, E::kVideo, E::kVideo, true});
        add({L"カメラ制御", E::kControl, E::kVideo, E::kVideo, true});
        add({L"シーンチェンジ", E::kControl, E::kVideo, 5});
        add({L"フィルタオブジェクト", E::kControl, E::kVideoAudio, E::kVideoAudio});
        // Done last, when the catalogue is complete.
        Edit::EffectRegistry::setInstance(this);
    }
    ~TestRegistry() override {
        // Clears the shared pointer only while it still names this registry, so one installed
        // later is not removed by mistake.
        if (Edit::EffectRegistry::instance() == this) Edit::EffectRegistry::setInstance(nullptr);
    }

    // Adding a name again replaces its entry, with an empty output name and a load count of zero.
    // Handles to the old entry are then invalid, since it is destroyed.
    void add(EffectDeclaration declaration) {
        auto entry = std::make_unique<Entry>();
        entry->prototype = std::make_shared<TestEffect>(declaration);
        entries_[declaration.name] = std::move(entry);
    }
    // Throws std::out_of_range for an unknown name; findEffect() is the lookup that reports it as
    // the program's own exception.
    Entry& entry(const std::wstring& name) { return *entries_.at(name); }
    // The result is an entry under another type. It serves as an identity, to be passed back to
    // the registry, and its fields must not be read.
    const Effect::EffectDefine& handle(const std::wstring& name) {
        return *reinterpret_cast<const Effect::EffectDefine*>(&entry(name));
    }

    const Effect::EffectDefine& findEffect(const std::wstring& name) override {
        // Checked first so that the caller gets the exception with the name in it instead of the
        // one from the map.
        if (!entries_.count(name))
            throw System::Exception::fromMessage("Effect::EffectService::findEffect", "not found effect.",
                                                 System::wideToUtf8(name));
        return handle(name);
    }
    // A name set in the entry wins over the media type. Otherwise the media decides: an input of
    // kAudio gets L"音声再生" and one of kVideoAudio gets L"映像再生".
    const Effect::EffectDefine& getOutputEffect(const Effect::EffectDefine& input) override {
        const Entry& in = of(input);
        if (!in.output.empty()) return findEffect(in.output);
        switch (in.prototype->media) {
            case Effect::EffectBase::kVideoAudio:
                return findEffect(L"映像再生");
            case Effect::EffectBase::kAudio:
                return findEffect(L"音声再生");
            case Effect::EffectBase::kVideo:
                return findEffect(L"標準描画");
            default:
                // Reached when the media byte is none of the three above.
                throw System::Exception::fromMessage("Effect::EffectService::getOutputEffect",
                                                     "invalid input effect type.", nullptr);
        }
    }
    const Effect::EffectBase& getPrototype(const Effect::EffectDefine& define) override {
        return *of(define).prototype;
    }
    // Each call gives a separate effect, so changing one object's effect leaves the prototype and
    // other objects alone.
    std::shared_ptr<Effect::EffectBase> createEffect(const Effect::EffectDefine& define) override {
        return of(define).prototype->newInstance();
    }
    void loadDefaultFile(const Effect::EffectDefine& define) override { ++of(define).defaultLoads; }
    // Null until a test fills in outputDefault. The entry keeps ownership, so the pointer is good
    // for as long as the entry.
    const Effect::EffectBase* getOutputDefault(const Effect::EffectDefine& input) override {
        return of(input).outputDefault.get();
    }

private:
    // Reverses handle() and accepts no reference from elsewhere. Removing const is allowed because
    // the entries were created non-const, and loadDefaultFile() needs it to raise its counter.
    static Entry& of(const Effect::EffectDefine& define) {
        return *const_cast<Entry*>(reinterpret_cast<const Entry*>(&define));
    }
    // Entries sit behind pointers and do not move when others are added, which keeps their handles
    // valid.
    std::map<std::wstring, std::unique_ptr<Entry>> entries_;
};

// The services of the edit model, created and released in the program's order.
struct Services {
    Services() {
        // The services read the configuration document while they are built; tests run without one.
    }
    // The order of these three members matters: they are built from top to bottom and destroyed
    // from bottom to top, so the edit service starts last and goes first, while events and undo
    // still exist.
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undoGuard;
    System::Singleton<Edit::EditService> editGuard;

    Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::instance(); }
    Undo::UndoService& undo() { return *System::Singleton<Undo::UndoService>::instance(); }
    Event::EventService& eventService() { return *System::Singleton<Event::EventService>::instance(); }
    // Looked up afresh on each call, so it follows a change of the current scene. A reference kept
    // from earlier would still mean the former one.
    Edit::Scene& scene() { return *edit().currentScene; }
};

// Sets a number item's points (item units) with a movement.
inline void setPoints(Effect::EffectItemNumber& item, const wchar_t* movement, const std::vector<double>& points) {
    item.assignMovement(Effect::Movements::find(movement));
    item.setPointCount(static_cast<std::uint32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) item.setValue(points[i], static_cast<std::int32_t>(i));
}

// Reads the stored integers back into item units, the counterpart of setPoints(). Dividing by a
// double keeps the fraction: a stored 15 at a scale of 10 gives 1.5, where whole numbers would
// give 1.
inline std::vector<double> pointsOf(const Effect::EffectItemNumber& item) {
    std::vector<double> result;
    for (std::int32_t v : item.values()) result.push_back(v / static_cast<double>(item.scale()));
    return result;
}

// A text form of a scene's timeline: layers, objects with frames, points, flags, group and effects.
inline std::string serialize(const Edit::LayerObjectManager& scene) {
    std::ostringstream out;
    // Groups are numbered in the order they first appear, so two timelines with the same grouping
    // give the same text although their groups lie at different addresses.
    std::unordered_map<const Edit::Group*, int> groups;
    for (std::int32_t i = 0; i < scene.getLaneCount(); ++i) {
        const Edit::LayerLane& lane = scene.getLayerLane(i);
        const Edit::Layer& layer = *lane.layer;
        out << "layer " << i << " index=" << layer.index << " x=" << layer.x << " y=" << layer.y
            << " vol=" << layer.volume << " bal=" << layer.balance << " hide=" << int(layer.hide)
            << " lock=" << int(layer.lock) << " name=" << System::wideToUtf8(layer.name) << "\n";
        // Objects are listed as the lanes hold them, so the lanes have to be up to date. The
        // object's own layer is printed beside them, which makes a stale lane visible.
        for (const auto& object : lane.objects) {
            // The three flags are printed side by side as digits, so clipping and group control
            // without camera read "101". The casts make them print as numbers rather than
            // characters.
            out << "  object " << object->id << " layer=" << object->layer << " " << object->start << ".."
                << object->end << " name=" << System::wideToUtf8(object->name) << " flags=" << int(object->clipping)
                << int(object->camera) << int(object->groupControl) << " ctl=" << int(object->controlsLayers)
                << " points=";
            for (std::int32_t p : object->sections) out << p << ",";
            if (object->group) {
                // The next free number is the size before insertion: the first group gets 0, the
                // second 1. For a group already in the map nothing is inserted and its earlier
                // number comes back.
                const auto inserted = groups.emplace(object->group.get(), static_cast<int>(groups.size()));
                out << " group=" << inserted.first->second;
            }
            out << "\n";
            for (const auto& effect : object->effects) {
                out << "    " << System::wideToUtf8(effect->name) << " dis=" << int(effect->disable)
                    << " lock=" << int(effect->displayLock);
                // Each item supplies its own text, so a difference in a value or a movement shows
                // as long as toString() expresses it.
                for (const Effect::EffectItem* item : effect->items) out << " [" << item->toString() << "]";
                out << "\n";
            }
        }
    }
    out << "last=" << scene.lastUsedLayer << " length=" << scene.length << "\n";
    return out.str();
}

// A setting window that notes which refresh steps a closing edit section asked of it: in the log given,
// or through the function given.
struct NotingSettingWindow : Edit::SettingRefresh {
    // The log is held by reference and must outlive the window. Steps are appended as they come,
    // with no mark for the lock.
    explicit NotingSettingWindow(std::vector<std::string>& log)
        : note([&log](const std::string& step) { log.push_back(step); }) {}
    // For a test that wants to add something to each step, such as whether the lock was free at
    // that moment.
    explicit NotingSettingWindow(std::function<void(const std::string&)> note) : note(std::move(note)) {}
    void resetSettingSection() override { note("resetSettingSection"); }
    void rebuildSetting() override { note("rebuildSetting"); }
    void refreshSettingValues() override { note("refreshSettingValues"); }
    // The one step that receives an object; the suffix shows whether the section passed its target
    // on.
    void refreshTimeSetting(const std::shared_ptr<Edit::Object>& target) override {
        note(target ? "refreshTimeSetting(target)" : "refreshTimeSetting");
    }
    void refreshColorSetting() override { note("refreshColorSetting"); }
    void refreshTextSetting() override { note("refreshTextSetting"); }

    std::function<void(const std::string&)> note;
};

}  // namespace EditTest
