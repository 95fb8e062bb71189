#include "edit/undo/UndoService.h"

#include <exception>
#include <set>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/UpdateSection.h"
#include "edit/undo/ColorSettingUndo.h"
#include "edit/undo/EffectUndoUpdate.h"
#include "edit/undo/LayerUndo.h"
#include "edit/undo/ObjectUndo.h"
#include "effect/EffectBase.h"
#include "system/EventService.h"
#include "system/Log.h"
#include "system/Singleton.h"

namespace Undo {

UndoService::UndoService() : eventService_(System::Singleton<Event::EventService>::instance()) {}

UndoService::~UndoService() { clearPending(); }

void UndoService::beginGroup() {
    groupOpen = 1;
    clearPending();
}

void UndoService::clearPending() { pending.clear(); }

void UndoService::rollBack(Edit::UpdateSection& section) {
    std::vector<std::unique_ptr<UndoItem>> records = std::move(pending);
    pending.clear();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        try {
            (*it)->undo(section);
        } catch (const std::exception& error) {
            System::Log::error("Undo::UndoService::rollBack", "%s", error.what());
        }
    }
}

namespace {

// The objects that the group made (their first record is their creation) and that are off the timeline
// again at its end. Such an object never showed outside the group: its creation record compares equal and
// drops, so its other records (a move, the deletion) must drop with it, or undoing the step would put back
// an object that was not there before it.
std::set<const void*> objectsMadeAndRemoved(const std::vector<std::unique_ptr<UndoItem>>& records) {
    using CreateRecord = UndoItemTemplate<Edit::Object, Edit::ObjectUndoCreateDelete>;
    std::set<const void*> seen;
    std::set<const void*> removed;
    for (const std::unique_ptr<UndoItem>& record : records) {
        const void* target = record->targetAddress();
        if (!target || !seen.insert(target).second) continue;
        const auto* create = dynamic_cast<const CreateRecord*>(record.get());
        if (create && create->before.layer == -1 && create->target->layer < 0) removed.insert(target);
    }
    return removed;
}

}  // namespace

void UndoService::commit() {
    groupOpen = 0;
    UndoStep step;
    std::vector<std::unique_ptr<UndoItem>> records = std::move(pending);
    pending.clear();
    const std::set<const void*> transient = objectsMadeAndRemoved(records);
    // A group may record one target several times over (a value typed or dragged step by step, and what
    // the effects fit to it at each step). Undo has to end where the first of those records began, and
    // redo where the target is now, so only the first counts: judged each on its own against the end, a
    // later one would stay while the first dropped as unchanged whenever the target came back to where it
    // started, and undo would leave the target at a state from midway.
    std::set<std::pair<const void*, std::type_index>> settled;
    // A record that fails to commit (its effect's items changed in number) is dropped and the others
    // still make the step, so that what they recorded stays undoable; the first failure goes on to the
    // caller once the step is in place. Its target did change, so the project is modified all the same.
    std::exception_ptr failure;
    for (std::unique_ptr<UndoItem>& record : records) {
        const void* target = record->targetAddress();
        if (target && transient.count(target)) continue;
        const UndoItem& item = *record;
        const std::pair<const void*, std::type_index> key{target, typeid(item)};
        if (target && settled.count(key)) continue;
        try {
            const bool changed = record->commit();
            if (target) settled.insert(key);
            if (changed) step.push_back(std::move(record));
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    records.clear();
    if (step.empty()) {
        if (failure) {
            setModified(true);
            std::rethrow_exception(failure);
        }
        return;
    }
    if (history) {
        while (history->undone > 0 && !history->steps.empty()) {
            history->steps.pop_front();
            --history->undone;
        }
        history->undone = 0;
        history->steps.push_front(std::move(step));
        const std::size_t limit = undoMax > 0 ? static_cast<std::size_t>(undoMax) : 0;
        while (history->steps.size() > limit) history->steps.pop_back();
    }
    ++commitCount_;
    if (!modified) setModified(true);
    if (failure) std::rethrow_exception(failure);
}

void UndoService::joinStepsSince(std::uint64_t count) {
    if (!history || count >= commitCount_ || history->undone != 0) return;
    const std::uint64_t joined = commitCount_ - count;
    if (joined < 2 || joined > history->steps.size()) return;
    UndoStep step;
    for (std::uint64_t i = joined; i-- > 0;)
        for (std::unique_ptr<UndoItem>& record : history->steps[i]) step.push_back(std::move(record));
    for (std::uint64_t i = 0; i < joined; ++i) history->steps.pop_front();
    history->steps.push_front(std::move(step));
}

void UndoService::setModified(bool value) {
    if ((modified != 0) == value) return;
    modified = value ? 1 : 0;
    if (eventService_) eventService_->callListeners(eventService_->changeModifiedHandlers, value);
}

void UndoService::replay(UndoStep& step, bool forward, bool textOnly) {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit) return;
    edit->beginEdit();
    Edit::UpdateSection section(edit->getCurrentScene(), edit->editLock, edit);
    section.notifyObjectUpdated = 1;
    section.refreshTimeSetting = 1;
    if (forward) {
        for (const std::unique_ptr<UndoItem>& record : step) record->redo(section);
    } else {
        for (auto it = step.rbegin(); it != step.rend(); ++it) (*it)->undo(section);
    }
    if (textOnly) {
        section.rebuildSetting = 0;
        section.refreshTimeSetting = 0;
        section.refreshColorSetting = 0;
    }
    section.close();
}

// The undone count moves before the step runs: the handlers that the closing section calls may run
// commands of their own, and a step they commit must find the history as the undo or redo left it (its
// commit drops the redo tail, this step included when it was undone). When the step fails and nothing was
// committed meanwhile, the count goes back, so that a partly replayed step is offered again (its records
// restore recorded states, so running them twice is safe); the failure goes on to the caller.
// Either way the project now differs from what was last saved, a failed step too (its earlier records
// already ran): an undo after a save is work a close must ask about, or the file keeps the change the
// user took back.
void UndoService::replayAt(std::uint64_t index, bool forward, bool textOnly) {
    UndoHistory* replayed = history;
    const std::uint64_t undoneBefore = replayed->undone;
    UndoStep& step = replayed->steps[index];
    replayed->undone = forward ? index : index + 1;
    const std::uint64_t commits = commitCount_;
    try {
        replay(step, forward, textOnly);
    } catch (...) {
        if (commitCount_ == commits) replayed->undone = undoneBefore;
        setModified(true);
        throw;
    }
    setModified(true);
}

void UndoService::undo() {
    if (!canUndo()) return;
    System::Log::info("Undo::UndoService::undo", "Undo: %d", static_cast<int>(history->steps[history->undone].size()));
    replayAt(history->undone, false, false);
}

void UndoService::redo() {
    if (!canRedo()) return;
    const std::uint64_t index = history->undone - 1;
    System::Log::info("Undo::UndoService::redo", "Redo: %d", static_cast<int>(history->steps[index].size()));
    replayAt(index, true, false);
}

void UndoService::undoText(const Effect::EffectItem* item) {
    if (!canUndo() || !isSingleEffectItemStep(history->steps[history->undone], item)) return;
    System::Log::info("Undo::UndoService::undoText", "UndoText: %d",
                      static_cast<int>(history->steps[history->undone].size()));
    replayAt(history->undone, false, true);
}

void UndoService::redoText(const Effect::EffectItem* item) {
    if (!canRedo() || !isSingleEffectItemStep(history->steps[history->undone - 1], item)) return;
    const std::uint64_t index = history->undone - 1;
    System::Log::info("Undo::UndoService::redoText", "Redo: %d", static_cast<int>(history->steps[index].size()));
    replayAt(index, true, true);
}

bool UndoService::isSingleEffectItemStep(const UndoStep& step, const Effect::EffectItem* item) {
    if (step.size() != 1) return false;
    const auto* record =
        dynamic_cast<const UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>*>(step.front().get());
    if (!record) return false;
    return record->before.hasOnlyEffectItem(*record->target, item) &&
           record->after.hasOnlyEffectItem(*record->target, item);
}

template <typename Target, typename Change>
UndoItemTemplate<Target, Change>& UndoService::pushRecord(const std::shared_ptr<Target>& target) {
    auto record = std::make_unique<UndoItemTemplate<Target, Change>>(target);
    record->captureBefore();
    UndoItemTemplate<Target, Change>& result = *record;
    pending.push_back(std::move(record));
    return result;
}

void UndoService::pushObjectUpdate(const std::shared_ptr<Edit::Object>& object) {
    pushRecord<Edit::Object, Edit::ObjectUndoUpdate>(object);
}

void UndoService::pushObjectCreate(const std::shared_ptr<Edit::Object>& object) {
    pushRecord<Edit::Object, Edit::ObjectUndoCreateDelete>(object).before.layer = -1;
}

void UndoService::pushObjectDelete(const std::shared_ptr<Edit::Object>& object) {
    pushRecord<Edit::Object, Edit::ObjectUndoCreateDelete>(object);
}

void UndoService::pushObjectSection(const std::shared_ptr<Edit::Object>& object) {
    pushRecord<Edit::Object, Edit::ObjectUndoSection>(object);
    for (const std::shared_ptr<Effect::EffectBase>& effect : object->effects) pushEffectUpdate(effect);
}

void UndoService::pushObjectGroup(const std::shared_ptr<Edit::Object>& object) {
    pushRecord<Edit::Object, Edit::ObjectUndoGroup>(object);
}

void UndoService::pushObjectEffect(const std::shared_ptr<Edit::Object>& object) {
    pushRecord<Edit::Object, Edit::ObjectUndoEffect>(object);
}

void UndoService::pushObjectFlag(const std::shared_ptr<Edit::Object>& object) {
    pushRecord<Edit::Object, Edit::ObjectUndoFlag>(object);
}

void UndoService::pushObjectLayerRange(const std::shared_ptr<Edit::Object>& object) {
    pushRecord<Edit::Object, Edit::ObjectUndoLayerRange>(object);
}

void UndoService::pushEffectUpdate(const std::shared_ptr<Effect::EffectBase>& effect) {
    pushRecord<Effect::EffectBase, Effect::EffectUndoUpdate>(effect);
}

void UndoService::pushLayerUpdate(const std::shared_ptr<Edit::Layer>& layer) {
    pushRecord<Edit::Layer, Edit::LayerUndoUpdate>(layer);
}

void UndoService::pushColorSetting(const Component::ColorSettingUndoTarget& window) {
    pushRecord<Component::ColorSetting, Component::ColorSettingUndoUpdate>(
        std::make_shared<Component::ColorSetting>(window));
}

void UndoService::push(std::unique_ptr<UndoItem> item) {
    if (item) pending.push_back(std::move(item));
}

}  // namespace Undo
