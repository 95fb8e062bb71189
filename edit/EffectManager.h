#pragma once
// Edit::EffectManager: the effect list of an object (the first part of Edit::Object) and the rules of its
// shape:
//
//     media object           [input] [output] [filter] ...
//     control object         [control] [filter] ...        (filters only when the control admits them)
//     filter object          [フィルタオブジェクト] [filter] ...
//     filter effect object   [filter] [filter] ...
//
// An output never stands first, an input only at [0], and an input is always followed by its output. The
// media bytes of the effects decide which filters fit (see fitsSetting and fitsKeeping).
//
// Main thread only: inside an edit section for objects on the timeline, or on detached objects (object
// lists, file readers). The render threads read the list under the shared edit lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "edit/EffectRegistry.h"

namespace Effect {
class EffectBase;
class EffectDefine;
class EffectItem;
class MoveEffect;
}  // namespace Effect

namespace Edit {

class EffectManager {
public:
    using EffectPtr = std::shared_ptr<Effect::EffectBase>;

    // Adds the named effect as its kind asks, gives it (and an output added with a new input) the class's
    // default values and the object's section count, and moves it before `before` when one is given.
    // Throws "not found effect." for an unknown name and the setters' errors when it does not fit.
    void setEffectByName(const std::wstring& name, const EffectPtr& before = nullptr);
    // By the definition's kind: input, output, filter or control; another kind throws "invalid effect type.".
    EffectPtr setEffectByDefine(const Effect::EffectDefine& define);
    EffectPtr setInputEffect(const Effect::EffectDefine& define);
    EffectPtr setOutputEffect(const Effect::EffectDefine& define);
    EffectPtr setFilterEffect(const Effect::EffectDefine& define);
    EffectPtr setControlEffect(const Effect::EffectDefine& define);
    // Drops the effects that no longer suit the first effect (and the output) and gives an input its output
    // back when it has none.
    void validateEffects();
    // Gives the effect its class's default values again (an output: those its input's default file carries).
    void resetEffectDefault(const EffectPtr& effect);
    // An effect after the first is erased; a first filter followed by a filter gives way to it; an input,
    // output or control effect at [0] stays.
    void removeEffect(const EffectPtr& effect);
    // Filters move only past filters.
    void moveEffectUp(const EffectPtr& effect);
    void moveEffectDown(const EffectPtr& effect);
    // Moves the last effect (a filter) up to stand directly before `before`, or to the top of the run of
    // filters that ends the list.
    void moveEffectBefore(const EffectPtr& effect, const EffectPtr& before);
    // Replaces the target's list by fresh copies of the source's effects (values and flags).
    static void copyEffects(const EffectManager& source, EffectManager& target);

    // The placement effect: [1] behind an input, else [0]; cast to T (the drawing effects' move part).
    template <typename T = Effect::MoveEffect>
    std::shared_ptr<T> getMoveEffect() const {
        return std::dynamic_pointer_cast<T>(getPlacementEffect());
    }
    EffectPtr getPlacementEffect() const;

    // The n-th item (from 0) called itemName among the non-structural items of the effects called
    // effectName, in list order; null when there are fewer.
    Effect::EffectItem* findEffectItem(const std::wstring& itemName, const std::wstring& effectName,
                                       std::int32_t n) const;
    // 1 video, 2 audio, 3 video and audio media object; 4 to 6 filter object; 7 to 9 filter effect object
    // (each video, audio, other); 10 other control object. An empty list throws "not exist effect.", an
    // output first "illegal top effect.".
    std::int32_t getObjectType() const;
    // Whether an object with this first effect acts on the layers below it.
    bool isLayerControlEffect(const Effect::EffectDefine& define) const;

    // Whether an effect of media m may be set behind a first effect whose sub-media is c.
    static bool fitsSetting(std::uint8_t c, std::uint8_t m);
    // Whether a listed effect of media m may stay behind a first effect (or output) of class c.
    static bool fitsKeeping(std::uint8_t c, std::uint8_t m);
    // Whether the effect is an instance of the definition (same registry key).
    bool isDefineOf(const Effect::EffectDefine& define, const Effect::EffectBase& effect) const;

    EffectRegistry* effectService;
    std::uint8_t controlsLayers = 0;
    std::vector<EffectPtr> effects;

protected:
    explicit EffectManager(EffectRegistry* registry = EffectRegistry::instance()) : effectService(registry) {}
    ~EffectManager() = default;
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // The object's number of sections (section points + 1), which every new effect's items take.
    virtual std::uint32_t effectSectionCount() const = 0;

private:
    EffectRegistry& registry() const;
    void applySectionCount(Effect::EffectBase& effect) const;
    std::ptrdiff_t indexOf(const EffectPtr& effect) const;
};

}  // namespace Edit
