/*
 * Carries out the object, selection, focus, position and media calls of the plug-in's table on the
 * current section's scene. A call goes through run or runVoid with the neutral value to give back,
 * then turns its handle into a live object with objectOf. Changes follow one pattern: validate,
 * record the before-state or the creation in the section's undo group, and bring the lanes up to
 * date. Creation shares placeNewObject for choosing frames, except for alias texts, which have
 * placement of their own. Texts handed back live in shared state, not in the object.
 */
#include "plugin/CommonEditSectionObjects.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "edit/FrameZoom.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/ObjectRange.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ClipboardCommands.h"
#include "edit/commands/CommandTargets.h"
#include "edit/commands/ObjectList.h"
#include "edit/file/IniTextWriter.h"
#include "edit/file/IniValueCheck.h"
#include "edit/file/ObjectAliasFile.h"
#include "edit/file/ObjectIniSection.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectService.h"
#include "plugin/CommonEditSectionState.h"
#include "plugin/CommonPlugin.h"
#include "plugin/CommonPluginService.h"
#include "plugin/InputService.h"
#include "plugin/PluginText.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Plugin::SectionCalls {

namespace {

// Items below this type carry values; group rows, buttons and labels do not.
constexpr std::uint8_t kValueItemTypes = 199;

}  // namespace

// The default length shrinks as the zoom value grows: at zoom 10000 an object from frame 100 ends
// at 100 + 80 = 180. A zoom of 0 or less is replaced by the minimum, which avoids a division by
// zero. The result is 64-bit and unchecked, so callers pass it to checkEnd before narrowing it.
std::int64_t defaultEnd(std::int64_t frame) {
    const std::int32_t zoom = scene().frameZoom.zoom > 0 ? scene().frameZoom.zoom : Edit::FrameZoom::kMinimum;
    return frame + 800000 / zoom;
}

// Takes 64 bits so that a caller's sum can be tested before it is cut to 32. The exception ends in
// the creating function's catch, which logs its text and returns a null handle.
void checkLayer(std::int64_t layer) {
    if (layer < 0 || layer > kMaxLayer) throw std::runtime_error("invalid layer index");
}
// Tests the upper limit only; callers refuse negative frames themselves.
void checkEnd(std::int64_t end) {
    if (end > kMaxFrame) throw std::runtime_error("invalid frame");
}

// The place of a new object on the layer:
//   length >= 1: [frame, frame + length - 1] as asked; an object inside it is an overlap.
//   length <  1: the default length; a start inside an object moves right after it (keeping the length),
//                and the end is cut before the next object:   |A|  ->  |A|new|B|
void placeNewObject(std::int32_t layer, std::int32_t& frame, std::int32_t& end, std::int32_t length) {
    // The layer is tested before ensureLayer below, so a bad index cannot add lanes.
    checkLayer(layer);
    if (frame < 0) throw std::runtime_error("invalid frame");
    Edit::Scene& s = scene();
    std::int64_t start = frame;
    std::int64_t last = 0;
    if (length < 1) {
        last = defaultEnd(start);
        // The layer may lie past the present lanes, and the lane is read on the next line.
        s.ensureLayer(layer);
        const Edit::LayerLane& lane = s.getLayerLane(layer);
        // With objects at 0-49 and 100-149, frame 20 and zoom 10000, the place starts as 20-100.
        // The first object shifts it by 49 - 20 + 1 = 30 to 50-130, and the second cuts its end to
        // 99, which leaves 50-99.
        for (auto it = lane.lowerBoundEnd(frame); it != lane.objects.end(); ++it) {
            const Edit::Object& other = **it;
            // An object starting exactly at the wanted frame counts as occupying it and pushes the
            // place on. One that starts later leaves at least one free frame, so the cut end
            // cannot fall before the start.
            if (other.start > start) {
                if (last >= other.start) last = other.start - 1;
                break;
            }
            const std::int64_t shift = other.end - start + 1;
            start += shift;
            last += shift;
        }
    } else {
        // The end is inclusive: frame 100 with length 50 ends at 149. The sum is made in 64 bits,
        // so a huge length reaches checkEnd without overflowing.
        last = start + length - 1;
    }
    checkEnd(last);
    frame = static_cast<std::int32_t>(start);
    end = static_cast<std::int32_t>(last);
    // A layer past the last lane holds no objects, so nothing can overlap there. Otherwise the
    // first object ending at or after the start is enough to test, because the lane is ordered by
    // frame.
    if (layer < s.getLaneCount()) {
        const Edit::LayerLane& lane = s.getLayerLane(layer);
        auto it = lane.lowerBoundEnd(frame);
        if (it != lane.objects.end() && (*it)->start <= end) throw std::runtime_error("object overlap");
    }
}

OBJECT_HANDLE createObject(const char16_t* effect, std::int32_t layer, std::int32_t frame, std::int32_t length) {
    const std::wstring name = fromUtf16(effect);
    return run("Plugin::CommonEditSection::create_object", OBJECT_HANDLE{nullptr}, [&]() -> OBJECT_HANDLE {
        // The inner catch puts the cause of a refused place or an unknown effect into the log, and
        // the plug-in gets a null handle.
        try {
            markObjectsChanged();
            std::int32_t start = frame;
            std::int32_t end = 0;
            // Placed before the object is made, so a refusal leaves no object behind to take back.
            // The copies start and end receive the frames really used, which may differ from the
            // ones asked for.
            placeNewObject(layer, start, end, length);
            std::shared_ptr<Edit::Object> object = scene().createObject(name, layer, start, end);
            section().openUndoGroup().pushObjectCreate(object);
            scene().updateLayerLanes();
            return CommonEditSection::handleOf(object);
        } catch (const std::exception& error) {
            System::Log::warn("Plugin::CommonEditSection::create_object", "create object failed (%s)", error.what());
            return nullptr;
        }
    });
}

// Finds the object at the frame or, failing that, the next one after it. With objects at 10-19 and
// 40-49, frame 15 gives the first, frame 25 the second and frame 50 null. A plug-in that needs an
// exact hit must compare the frames itself.
OBJECT_HANDLE findObject(std::int32_t layer, std::int32_t frame) {
    return run("Plugin::CommonEditSection::find_object", OBJECT_HANDLE{nullptr}, [&]() -> OBJECT_HANDLE {
        if (layer < 0 || layer >= scene().getLaneCount()) return nullptr;
        const Edit::LayerLane& lane = scene().getLayerLane(layer);
        auto it = lane.lowerBoundEnd(frame);
        return it == lane.objects.end() ? nullptr : CommonEditSection::handleOf(*it);
    });
}

// The effects of the object with the name, in list order.
std::vector<std::shared_ptr<Effect::EffectBase>> effectsNamed(const Edit::Object& object, const std::wstring& name) {
    // List order matters: the index of a designation such as "Blur:1" counts along this result, so
    // that one is the second "Blur". Effects without a name are passed over.
    std::vector<std::shared_ptr<Effect::EffectBase>> found;
    for (const auto& effect : object.effects)
        if (effect && effect->name && name == effect->name) found.push_back(effect);
    return found;
}

// The value item of a designated effect, or null.
Effect::EffectItem* findItem(const Edit::Object& object, const char16_t* designation, const char16_t* item,
                             std::shared_ptr<Effect::EffectBase>* owner) {
    // Items are found by name among those that carry values, and the first match wins. The result
    // is a bare pointer into the effect's item list, so the caller must keep the object or the
    // owner alive while using it. The owner is handed out only when asked for, since reading a
    // value does not need it.
    if (!designation || !item) return nullptr;
    const std::wstring text = fromUtf16(designation);
    auto [name, index] = CommonEditSection::parseDesignation(text);
    std::vector<std::shared_ptr<Effect::EffectBase>> effects = effectsNamed(object, name);
    // An index beyond the effects of that name makes the whole text the name: "a:1" is the effect named
    // so when the object has no second "a".
    if (index < 0 || static_cast<std::size_t>(index) >= effects.size()) {
        index = 0;
        effects = effectsNamed(object, text);
        if (effects.empty()) return nullptr;
    }
    const std::wstring itemName = fromUtf16(item);
    for (Effect::EffectItem* candidate : effects[static_cast<std::size_t>(index)]->items) {
        if (candidate && candidate->type < kValueItemTypes && candidate->name == itemName) {
            if (owner) *owner = effects[static_cast<std::size_t>(index)];
            return candidate;
        }
    }
    return nullptr;
}

// The text is taken whole as a name and not parsed as a designation: "Blur:1" counts effects with
// exactly that name, not the second "Blur".
std::int32_t countObjectEffect(OBJECT_HANDLE handle, const char16_t* effect) {
    return run("Plugin::CommonEditSection::count_object_effect", 0, [&]() -> std::int32_t {
        const auto object = CommonEditSection::objectOf(handle);
        if (!object || !effect) return 0;
        return static_cast<std::int32_t>(effectsNamed(*object, fromUtf16(effect)).size());
    });
}

OBJECT_LAYER_FRAME getObjectLayerFrame(OBJECT_HANDLE handle) {
    constexpr const char* kPlace = "Plugin::CommonEditSection::get_object_layer_frame";
    // A layer of -1 cannot be mistaken for a real answer, since objectOf returns only objects
    // whose layer is 0 or more.
    const OBJECT_LAYER_FRAME invalid{-1, -1, 0};
    return run(kPlace, invalid, [&]() -> OBJECT_LAYER_FRAME {
        const auto object = CommonEditSection::objectOf(handle);
        if (!object) {
            System::Log::warn(kPlace, "invalid object handle");
            return invalid;
        }
        return {object->layer, object->start, object->end};
    });
}

const char* getObjectItemValue(OBJECT_HANDLE handle, const char16_t* effect, const char16_t* item) {
    return run("Plugin::CommonEditSection::get_object_item_value", static_cast<const char*>(nullptr),
               [&]() -> const char* {
                   const auto object = CommonEditSection::objectOf(handle);
                   if (!object) return nullptr;
                   const Effect::EffectItem* found = findItem(*object, effect, item, nullptr);
                   if (!found) return nullptr;
                   // The text is kept in shared state so that the pointer outlives this call.
                   // getObjectAlias uses the same buffer, so a plug-in must copy the text before
                   // its next call to either function.
                   state().itemValue = found->toString();
                   return state().itemValue.c_str();
               });
}

// The value is read by the item itself, and the steps after it keep the rest of the object in
// agreement: section count, derived data, the effect's own notice and the lane's control ranges.
// True means that the item was found and given the text, not that the text was a sensible value.
bool setObjectItemValue(OBJECT_HANDLE handle, const char16_t* effect, const char16_t* item, const char* value) {
    return run("Plugin::CommonEditSection::set_object_item_value", false, [&] {
        const auto object = CommonEditSection::objectOf(handle);
        if (!object || !value) return false;
        std::shared_ptr<Effect::EffectBase> owner;
        Effect::EffectItem* found = findItem(*object, effect, item, &owner);
        // Up to here nothing has changed, so a wrong name leaves neither an undo entry nor a
        // change mark.
        if (!found) return false;
        markObjectsChanged();
        // The settings on show belong to the focused object, so a refresh is asked for only when
        // that one changes.
        if (scene().getFocusObject() == object) section().refreshSettingValues = 1;
        // Must come before fromString, or undo would keep the new value as the old one.
        recordEffect(owner);
        found->fromString(value);
        // The text may carry any number of points; the item keeps one per section boundary of the object,
        // as it does when the object is read from a file, so that what is shown is what is saved.
        found->setSectionCount(static_cast<std::uint32_t>(object->sections.size()) + 1);
        // Not every effect listens to the notice below (an image sequence does not): what the effect
        // derived from its items is rebuilt as after an undo.
        owner->changed = 1;
        scene().markObjectChanged(*object);
        // The request carries the section, object, effect and item, so the effect can react within
        // the same edit section and undo step.
        if (found->notifyOnChange) {
            Effect::ItemCommandRequest request;
            request.kind = Effect::ItemCommandRequest::PluginItemChanged;
            request.section = &section();
            request.object = object;
            request.effect = owner;
            request.item = found;
            owner->itemCommand(request);
        }
        // A layer range changes which layers the object controls: the lane's control ranges are rebuilt.
        if (found->type == Effect::EffectItemLayerRange::kType) {
            if (Edit::LayerLane* lane = scene().findLayerLane(object->layer)) lane->rangesDirty = 1;
            section().refreshLanes = 1;
        }
        return true;
    });
}

// All refusals come before the first change, so false means the object still stands where it was.
// The length is kept; there is no search for free frames as there is for a new object.
bool moveObject(OBJECT_HANDLE handle, std::int32_t layer, std::int32_t frame) {
    return run("Plugin::CommonEditSection::move_object", false, [&] {
        const auto object = CommonEditSection::objectOf(handle);
        if (!object || layer < 0 || layer > kMaxLayer || frame < 0) return false;
        // An object at 10-29 moved to frame 100 ends at 29 - 10 + 100 = 119. Worked out in 64 bits
        // so that a large frame is refused rather than wrapped.
        const std::int64_t last = std::int64_t{object->end} - object->start + frame;
        if (last > kMaxFrame) return false;
        const std::int32_t end = static_cast<std::int32_t>(last);
        // A layer past the last lane is free by definition; ensureLayer makes it further down,
        // once the move is certain.
        if (layer < scene().getLaneCount()) {
            const Edit::LayerLane& lane = scene().getLayerLane(layer);
            for (auto it = lane.lowerBoundEnd(frame); it != lane.objects.end(); ++it) {
                // The object may overlap its own old place. Moving 10-29 to frame 20 asks for
                // 20-39: the object itself is skipped, a neighbour starting at 35 refuses the move
                // and one starting at 40 does not.
                if (it->get() == object.get()) continue;
                if ((*it)->start <= end) return false;
                break;
            }
        }
        markObjectsChanged();
        // Recorded before the layer and the frames are written, so that undo gets the old place.
        recordObject(object);
        if (object->layer != layer) {
            scene().ensureLayer(layer);
            scene().setObjectLayer(object, layer);
        }
        object->start = frame;
        object->end = end;
        scene().markObjectChanged(*object);
        // Start and end were written directly, so the lanes are updated before the plug-in's next
        // call searches them by frame.
        scene().updateLayerLanes();
        return true;
    });
}

void deleteObject(OBJECT_HANDLE handle) {
    runVoid("Plugin::CommonEditSection::delete_object", [&] {
        const auto object = CommonEditSection::objectOf(handle);
        if (!object) return;
        markObjectsChanged();
        // The focus is dropped before the removal, so the scene does not keep focusing an object
        // that is off the timeline. The local shared pointer keeps the object alive until both
        // steps are done.
        if (scene().getFocusObject() == object) {
            scene().setFocusObjectValue(nullptr);
            section().notifyFocusChanged = 1;
        }
        Edit::removeObject(section(), object);
        scene().updateLayerLanes();
    });
}

// Without a focused object handleOf turns the empty pointer into a null handle.
OBJECT_HANDLE getFocusObject() {
    return run("Plugin::CommonEditSection::get_focus_object", OBJECT_HANDLE{nullptr},
               [] { return CommonEditSection::handleOf(scene().getFocusObject()); });
}

void setFocusObject(OBJECT_HANDLE handle) {
    runVoid("Plugin::CommonEditSection::set_focus_object", [&] {
        const auto object = CommonEditSection::objectOf(handle);
        // A null or outdated handle is ignored, so this call cannot clear the focus. Focusing the
        // object that already has it sends no notice.
        if (!object || scene().getFocusObject() == object) return;
        scene().setFocusObjectValue(object);
        section().notifyFocusChanged = 1;
    });
}

PROJECT_FILE* getProjectFile(EDIT_HANDLE* handle) {
    return run("Plugin::CommonEditSection::get_project_file", static_cast<PROJECT_FILE*>(nullptr),
               [&]() -> PROJECT_FILE* {
                   const CommonPlugin* owner = CommonPluginService::pluginOfEditHandle(handle);
                   if (!owner) return nullptr;
                   // projectFile takes no plug-in as argument, so the name of the handle's owner
                   // is made current first. A handle that belongs to no plug-in of the service
                   // gets null before that name is touched.
                   CommonPlugin::setCurrentPluginName(System::wideToUtf8(owner->fileStem));
                   return CommonPlugin::projectFile();
               });
}

OBJECT_HANDLE getSelectedObject(std::int32_t index) {
    return run("Plugin::CommonEditSection::get_selected_object", OBJECT_HANDLE{nullptr}, [&]() -> OBJECT_HANDLE {
        const auto& selected = scene().selection.objects;
        // The negative test must come before the cast, which would turn -1 into a huge index.
        if (index < 0 || static_cast<std::size_t>(index) >= selected.size()) return nullptr;
        return CommonEditSection::handleOf(selected[static_cast<std::size_t>(index)]);
    });
}

// Valid indexes for getSelectedObject run from 0 to this count less one, as long as the selection
// does not change in between.
std::int32_t getSelectedObjectNum() {
    return run("Plugin::CommonEditSection::get_selected_object_num", 0,
               [] { return static_cast<std::int32_t>(scene().selection.objects.size()); });
}

// Both outputs are written even when the point is outside, with negative values raised to 0, so
// only the returned flag tells whether the position was hit. Without the timeline's hook the
// answer is 0, 0 and false. Either pointer may be null.
bool layerFrameAt(bool screen, std::int32_t x, std::int32_t y, std::int32_t* layer, std::int32_t* frame) {
    std::int32_t l = 0, f = 0;
    bool inside = false;
    if (const auto& at = CommonEditSection::timeline().layerFrameAt) inside = at(screen, x, y, l, f);
    if (layer) *layer = std::max(l, 0);
    if (frame) *frame = std::max(f, 0);
    return inside;
}

bool getMouseLayerFrame(std::int32_t* layer, std::int32_t* frame) {
    return run("Plugin::CommonEditSection::get_mouse_layer_frame", false, [&] {
        // While a file drop is handled its stored position wins over the mouse, and the answer is
        // true without asking the timeline.
        if (state().dropLayer >= 0) {
            if (layer) *layer = state().dropLayer;
            if (frame) *frame = state().dropFrame;
            return true;
        }
        return layerFrameAt(false, 0, 0, layer, frame);
    });
}

bool posToLayerFrame(std::int32_t x, std::int32_t y, std::int32_t* layer, std::int32_t* frame) {
    return run("Plugin::CommonEditSection::pos_to_layer_frame", false,
               [&] { return layerFrameAt(true, x, y, layer, frame); });
}

// The loose test looks only at the extension, in the video and then the audio set, and does not
// need the file to exist. The strict one asks the effect registry for an input effect that takes
// this file.
bool isSupportMediaFile(const char16_t* file, bool strict) {
    return run("Plugin::CommonEditSection::is_support_media_file", false, [&] {
        const InputService* input = InputService::instance();
        if (!input || !file) return false;
        const std::wstring extension = System::FileName::getExtension(fromUtf16(file));
        if (strict) {
            // An input effect must take the file itself: a known extension on a file that no reader opens
            // is not enough.
            const Effect::EffectService* registry = Effect::EffectService::instance();
            return registry && !registry->getInputEffectName(fromUtf16(file)).empty();
        }
        return input->videoExtensions.count(extension) || input->audioExtensions.count(extension);
    });
}

bool getMediaInfo(const char16_t* file, MEDIA_INFO* info, std::int32_t size) {
    const std::wstring path = fromUtf16(file);
    return run("Plugin::CommonEditSection::get_media_info", false, [&] {
        InputService* input = InputService::instance();
        if (!input || !file || !info) return false;
        // Video is tried first, so a file with picture and sound is opened once; a file with sound
        // only is found by the second try.
        std::shared_ptr<InputFile> opened = input->getInputFile(path, InputService::kVideo);
        if (!opened) opened = input->getInputFile(path, InputService::kAudio);
        if (!opened) return false;
        MEDIA_INFO filled{};
        if (opened->hasVideo()) {
            // A file that has video reports at least one track, even when its track count is 0.
            filled.video_track_num = static_cast<std::int32_t>(std::max<std::uint32_t>(opened->videoTrackCount, 1));
            filled.width = static_cast<std::int32_t>(opened->width);
            filled.height = static_cast<std::int32_t>(opened->height);
        }
        if (opened->hasAudio())
            filled.audio_track_num = static_cast<std::int32_t>(std::max<std::uint32_t>(opened->audioTrackCount, 1));
        // The longer of picture and sound counts. 300 frames at rate 30000 and scale 1001 last
        // 10.01 seconds, 480000 samples at 48000 last 10, so 10.01 is reported. A single frame,
        // such as a still picture, adds no time, and a zero rate is skipped to avoid dividing by
        // it.
        double total = 0.0;
        if (opened->hasVideo() && opened->frameCount > 1 && opened->rate > 0)
            total = static_cast<double>(opened->frameCount) * opened->scale / opened->rate;
        if (opened->hasAudio() && opened->sampleRate > 0)
            total = std::max(total, static_cast<double>(opened->audioSampleCount) / opened->sampleRate);
        filled.total_time = total > 0.0 ? total : 0.0;
        // The plug-in's record may be shorter than the host's, so no more than size bytes are
        // written. A negative size, or one beyond the host's record, copies the whole record and
        // leaves anything after it untouched.
        const std::size_t bytes = size < 0 || static_cast<std::size_t>(size) >= sizeof filled
                                      ? sizeof filled
                                      : static_cast<std::size_t>(size);
        std::memcpy(info, &filled, bytes);
        return true;
    });
}

OBJECT_HANDLE createObjectFromMediaFile(const char16_t* file, std::int32_t layer, std::int32_t frame,
                                        std::int32_t length) {
    constexpr const char* kPlace = "Plugin::CommonEditSection::create_object_from_media_file";
    const std::wstring path = fromUtf16(file);
    return run(kPlace, OBJECT_HANDLE{nullptr}, [&]() -> OBJECT_HANDLE {
        Effect::EffectService* registry = Effect::EffectService::instance();
        // The cheap test by extension comes first; the registry is asked for the effect only when
        // it passes.
        if (!file || !registry || !isSupportMediaFile(file, false)) return nullptr;
        const std::wstring effect = registry->getInputEffectName(path);
        if (effect.empty()) return nullptr;
        try {
            markObjectsChanged();
            std::int32_t start = frame;
            std::int32_t end = 0;
            placeNewObject(layer, start, end, length);
            std::shared_ptr<Edit::Object> object = scene().createObject(effect, layer, start, end);
            // The file goes into the input's first file-like item.
            constexpr std::uint8_t kFileItemTypes[] = {9, 15, 17, 22};
            // Only the object's first effect is searched, the one named by the registry for this
            // file. Without a matching item the object is still created, just with no file set.
            if (!object->effects.empty()) {
                for (Effect::EffectItem* item : object->effects.front()->items) {
                    if (item && std::find(std::begin(kFileItemTypes), std::end(kFileItemTypes), item->type) !=
                                    std::end(kFileItemTypes)) {
                        item->setFilePath(path.c_str());
                        break;
                    }
                }
            }
            // Recorded once the file is in its item, so the creation enters the undo group with
            // the object complete.
            section().openUndoGroup().pushObjectCreate(object);
            scene().updateLayerLanes();
            return CommonEditSection::handleOf(object);
        } catch (const std::exception& error) {
            System::Log::warn(kPlace, "create media file object failed (%s)", error.what());
            return nullptr;
        }
    });
}

// An alias text of one object ("Object") or of several ("0", "1", ...):
//   one object:    placed at layer/frame; length < 1 moves it past occupied frames, length >= 1 fails on
//                  an overlap;
//   several:       the earliest keeps (layer, frame), the others their offsets; the frame offset moves
//                  past collisions; with length >= 1 a moved offset creates nothing.
OBJECT_HANDLE createObjectFromAlias(const char* alias, std::int32_t layer, std::int32_t frame, std::int32_t length) {
    constexpr const char* kPlace = "Plugin::CommonEditSection::create_object_from_alias";
    // A null alias becomes an empty text, so the parsing below needs no case for null.
    const std::string text = alias ? alias : "";
    return run(kPlace, OBJECT_HANDLE{nullptr}, [&]() -> OBJECT_HANDLE {
        try {
            if (layer < 0 || frame < 0) throw std::runtime_error("invalid layer or frame");
            checkLayer(layer);
            markObjectsChanged();
            System::IniFile document;
            document.loadMemory(std::string_view(text));
            // A section named "Object" selects the single form, which is also what getObjectAlias
            // writes; anything else is read as a list.
            if (document.hasSection("Object")) {
                const std::int64_t last = length < 1 ? defaultEnd(frame) : std::int64_t{frame} + length - 1;
                checkEnd(last);
                const std::int32_t end = static_cast<std::int32_t>(last);
                std::shared_ptr<Edit::Object> object =
                    Edit::ObjectAliasFile::loadObjectAliasFile(scene(), document, layer, frame, end, length < 1);
                section().openUndoGroup().pushObjectCreate(object);
                scene().updateLayerLanes();
                return CommonEditSection::handleOf(object);
            }
            Edit::ObjectList list = Edit::ObjectAliasFile::readObjectAliasList(document);
            if (list.empty()) throw std::runtime_error("no object");
            const Edit::ObjectRange range(list.objects);
            // The list keeps its own offsets: its highest layer and latest end must stay inside the limits
            // wherever it lands.
            checkLayer(std::int64_t{range.maxLayer} - range.minLayer + layer);
            const std::int64_t span = std::int64_t{range.maxEnd} - range.minStart;
            checkEnd(span + frame);
            // Offsets are added to the list's own positions. For a list starting at layer 2, frame
            // 50 that is asked for at layer 5, frame 200 they are 3 and 150, so its object on
            // layer 3, frame 60 lands on layer 6, frame 210.
            const std::int32_t layerOffset = layer - range.minLayer;
            std::int32_t frameOffset = frame - range.minStart;
            const std::int32_t asked = frameOffset;
            // isFreeAtFrame moves frameOffset on when it meets a collision, and the loop tries
            // again from there. The sum in the check equals the list's latest end at the new
            // offset, so a crowded timeline ends in an exception at the frame limit instead of an
            // endless search.
            while (!range.isFreeAtFrame(scene(), layerOffset, frameOffset)) {
                checkEnd(span + range.minStart + std::int64_t{frameOffset});
            }
            checkEnd(std::int64_t{range.maxEnd} + frameOffset);
            // An explicit length asks for the exact place. This is tested before any object is
            // made, and the null is returned without a warning.
            if (length >= 1 && frameOffset != asked) return nullptr;
            // Made as a paste makes them: the list's grouped objects become members of a new group of their
            // own, recorded with the objects for undo.
            const std::shared_ptr<Edit::Object> first =
                Edit::ClipboardCommands::createObjectFromAlias(list, section(), layerOffset, frameOffset, false);
            scene().updateLayerLanes();
            // Only the first object's handle is returned; the plug-in can reach the others with
            // findObject.
            return CommonEditSection::handleOf(first);
        } catch (const std::exception& error) {
            System::Log::warn(kPlace, "create object alias failed (%s)", error.what());
            return nullptr;
        }
    });
}

// The object as one-object alias text, built in memory.
const char* getObjectAlias(OBJECT_HANDLE handle) {
    return run("Plugin::CommonEditSection::get_object_alias", static_cast<const char*>(nullptr), [&]() -> const char* {
        const auto object = CommonEditSection::objectOf(handle);
        if (!object) return nullptr;
        Edit::IniTextWriter out(nullptr);
        // The header must be "Object", since createObjectFromAlias looks for that section to
        // recognise a text of one object.
        out.header("Object");
        Edit::ObjectIniSection::saveFrame(*object, out);
        Edit::ObjectIniSection::saveFlags(*object, out);
        Edit::ObjectIniSection::saveEffectSection(*object, out, "Object");
        // Replaces any item value kept here by getObjectItemValue, so a pointer from that call
        // must not be used after this one.
        state().itemValue = out.text();
        return state().itemValue.c_str();
    });
}

const char16_t* getObjectName(OBJECT_HANDLE handle) {
    return run("Plugin::CommonEditSection::get_object_name", static_cast<const char16_t*>(nullptr),
               [&]() -> const char16_t* {
                   const auto object = CommonEditSection::objectOf(handle);
                   // An unnamed object gives null just as a bad handle does; the two cannot be
                   // told apart from this answer.
                   if (!object || object->name.empty()) return nullptr;
                   // The converted text is a temporary, so keptText stores it under the object and
                   // the returned pointer stays usable after the call.
                   return keptText(0, object.get(), toUtf16(object->name));
               });
}

void setObjectName(OBJECT_HANDLE handle, const char16_t* name) {
    const std::wstring text = fromUtf16(name);
    runVoid("Plugin::CommonEditSection::set_object_name", [&] {
        const auto object = CommonEditSection::objectOf(handle);
        if (!object) return;
        // The object is recorded while it still has its old name, which is what undo brings back.
        recordObject(object);
        object->name = text;
        markObjectsChanged();
    });
}

}  // namespace Plugin::SectionCalls
