/*
 * Takes one object of a scene walk through its stages: the walk lists the object with the filter
 * objects and groups that act on it, lets their effects prepare, and queues a copy of the section;
 * renderObject then runs input, filters, output and anchors. The stages meet in filterObjects,
 * whose front is the drawn object and whose order is the order in which filters apply. So
 * collectFilterObjects must come first, applyGroupControl appends to its list, and later steps
 * read it. The helpers that go through the list make each entry current in turn and keep
 * activeEffect on the effect being called. SceneEntry at the end guards a scene against being
 * entered twice under one key.
 */
#include "render/RenderSection.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/DeviceContext.h"
#include "platform/gpu/PassProfile.h"
#include "render/ControlMatrices.h"
#include "render/WalkRanges.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Render {

using Effect::EffectBase;

// Equal pointers settle it without reading the text; the text comparison covers the same name
// stored at another address.
bool hasEffectName(const EffectBase& effect, const wchar_t* name) {
    return effect.name == name || std::wcscmp(effect.name, name) == 0;
}

namespace {

EffectBase* firstEffect(const Edit::Object& object) {
    return object.effects.empty() ? nullptr : object.effects.front().get();
}

// An effect marked kVideoAudio passes for either medium. collectMediaAnchors does not use this
// test and wants an exact match.
bool fitsMedia(std::uint8_t media, std::uint8_t wanted) { return media == wanted || media == EffectBase::kVideoAudio; }

// The object a layer shows at a frame for a medium, as the walk sees it: none on a hidden layer, when no
// object covers the frame, when it is switched off or when its first effect has another medium. A switched
// off object is not there at all, so it neither lends its filters nor cuts off the filter objects below it.
std::shared_ptr<Edit::Object> layerObjectAt(const Edit::Scene& scene, std::int32_t layer, std::int32_t frame,
                                            std::uint8_t media) {
    return Walk::activeObject(scene, layer, frame, media == RenderSection::kAudio ? Walk::isAudio : Walk::isVideo);
}

// Null for no object, for an object without effects and for a first effect of another type, so
// callers need a single test.
template <typename T>
const T* controlOf(const std::shared_ptr<Edit::Object>& object) {
    if (!object) return nullptr;
    return dynamic_cast<const T*>(firstEffect(*object));
}

template <typename T>
T* mutableControlOf(const Edit::Object& object) {
    return dynamic_cast<T*>(firstEffect(object));
}

}  // namespace

// Scale, the quaternion's w and alpha start at 1 because zero would collapse the object, give no
// valid rotation or hide it.
SectionView SectionView::initial() {
    SectionView view;
    view.values[kScaleX] = view.values[kScaleY] = view.values[kScaleZ] = 1.0f;
    view.values[kQuaternionW] = 1.0f;
    view.values[kAlpha] = 1.0f;
    view.values[kShininess] = 0.7f;
    view.setBlendMode(0);
    return view;
}

// ---- Times and lists ----

void RenderSection::setObjectTime(SectionTime& out, const Edit::Object& object, std::int32_t atFrame, double atTime) {
    out = object.getSectionTime(atFrame, atTime);
}

// The section time is worked out from the section's frame and time as they are now, so a caller
// that moves either must do so before this call, as renderingTargetObject does. A null object
// clears both the frames and the section time.
void RenderSection::setCurrentObject(const std::shared_ptr<Edit::Object>& object) {
    currentObject = object;
    if (object) {
        this->object = object->getObjectFrames();
        setObjectTime(sectionTime, *object, frame, time);
    } else {
        this->object = {};
        sectionTime = {};
    }
}

// Calls f per listed object until f returns false; without a list f is not called. Only the
// pointer to the list is copied: f may put another list in filterObjects, but a change to the
// elements of this one would reach the running loop.
template <typename F>
void RenderSection::forEachListed(F&& f) {
    if (!filterObjects) return;
    CurrentObjectScope scope(*this);
    // A copy: an effect may replace the list while it runs.
    const std::shared_ptr<ObjectList> list = filterObjects;
    for (const std::shared_ptr<Edit::Object>& listed : *list) {
        scope.switchTo(listed);
        if (!f(*listed)) break;
    }
}

namespace {

// The profile's name for an effect's work: what it does and the effect's name (made only while profiling).
std::string passKind(const char* what, const EffectBase& effect) {
    if (!Platform::Gpu::PassProfile::enabled()) return {};
    return std::string(what) + " " + System::wideToUtf8(effect.name);
}

}  // namespace

// A null start means every fitting filter. Otherwise effects are skipped up to and including
// start, and the skipping carries on from one listed object to the next: with A {input, blur,
// glow} and B {tint} listed and start at blur, f gets glow, then tint. A start that is not in the
// list yields nothing.
template <typename F>
void RenderSection::forEachVideoFilterAfter(const EffectBase* start, F&& f) {
    bool pending = start != nullptr;
    forEachListed([&](Edit::Object& listed) {
        for (const auto& effect : listed.effects) {
            // Tested before the disable check, so a start effect that is switched off is still
            // found.
            if (pending) {
                if (effect.get() == start) pending = false;
                continue;
            }
            if (effect->disable || effect->kind != EffectBase::kFilter || !fitsMedia(effect->media, kVideo)) continue;
            activeEffect = effect.get();
            if (!f(*effect)) return false;
        }
        return true;
    });
}

// Lists the current object, then the filter objects on the layers below it. Layers that show
// nothing are passed over; the first object of another kind, a control included, ends the search.
// From layer 2, with 3 empty, filters on 4 and 6 and an input on 5, the list is the objects of
// layers 2 and 4. With filterObjectMode set the object stands alone.
void RenderSection::collectFilterObjects(std::uint8_t media) {
    auto list = std::make_shared<ObjectList>();
    list->push_back(currentObject);
    if (!filterObjectMode && scene) {
        for (std::int32_t l = layer() + 1; l <= scene->lastUsedLayer; ++l) {
            std::shared_ptr<Edit::Object> below = layerObjectAt(*scene, l, frame, media);
            if (!below) continue;
            const EffectBase* first = firstEffect(*below);
            if (first->kind != EffectBase::kFilter) break;
            list->push_back(std::move(below));
        }
    }
    // A fresh list replaces the old one, so section copies that share the earlier list do not see
    // the change.
    filterObjects = std::move(list);
}

// Appends the groups from the innermost outwards, so their filters run after the object's own and
// those of the filter objects. A group in layer 5 inside one in 3 inside one in 1 adds 5, 3, 1.
void RenderSection::applyGroupControl() {
    const std::shared_ptr<Edit::Object> group = view.groupObject();
    if (!group || !filterObjects || !scene) return;
    // The first effect is the group control itself; a group with nothing after it has no filters
    // to lend.
    if (group->effects.size() > 1) filterObjects->push_back(group);
    const auto* record = controlOf<GroupMatrices>(group);
    // The walk wrote these into the record when it met the group; -1 means no group encloses it.
    std::int32_t enclosing = record ? record->enclosingGroupLayer() : -1;
    std::int32_t enclosingStart = record ? record->enclosingGroupStart() : -1;
    while (enclosing != -1) {
        // Where the walk met the enclosing group: under a time control this section's frame may be a
        // moment at which that layer holds another object or none.
        const std::int32_t at = enclosingStart >= 0 ? enclosingStart : frame;
        std::shared_ptr<Edit::Object> outer = layerObjectAt(*scene, enclosing, at, kVideo);
        if (!outer || !hasEffectName(*firstEffect(*outer), EffectNames::kGroupControl)) break;
        if (outer->effects.size() > 1) filterObjects->push_back(outer);
        const auto* outerRecord = controlOf<GroupMatrices>(outer);
        const std::int32_t next = outerRecord ? outerRecord->enclosingGroupLayer() : -1;
        // The chain only climbs: a record that does not point above its own layer ends it.
        if (next == -1 || next >= outer->layer) break;
        // Each step goes to a strictly smaller layer number, which is what guarantees that the
        // loop ends.
        enclosing = next;
        enclosingStart = outerRecord->enclosingGroupStart();
    }
}

// Must follow collectFilterObjects and applyGroupControl, so that the filters of filter objects
// and groups prepare as well. Controls are left out here; the walk calls theirs directly in
// queueControlObject.
void RenderSection::preInputVideo() {
    forEachListed([&](Edit::Object& listed) {
        for (const auto& effect : listed.effects) {
            if (effect->disable) continue;
            if (effect->kind == EffectBase::kInput || effect->kind == EffectBase::kFilter) {
                activeEffect = effect.get();
                effect->preInputVideo(*this);
            }
        }
        return true;
    });
}

std::unique_ptr<Media::ResourceBuffer> RenderSection::filterVideo(std::unique_ptr<Media::ResourceBuffer> image,
                                                                  const EffectBase* start) {
    // The chain runs only while there is an image: a filter is never handed none.
    if (!filterObjects || !image) return image;
    forEachVideoFilterAfter(start, [&](EffectBase& effect) {
        std::unique_ptr<Media::ResourceBuffer> out;
        const Platform::Gpu::PassScope scope(*Media::Direct3DService::Get().context,
                                             passKind("filter", effect).c_str());
        // The filter takes the image over and has to hand its result back in out, even if it
        // changed nothing: an empty out ends the chain and the object has no image.
        effect.filterVideo(out, *this, std::move(image));
        image = std::move(out);
        return image != nullptr;
    });
    return image;
}

// Runs the filters after start on an image and collects their anchors, then puts anchorList and
// parent back as they were.
std::unique_ptr<Media::ResourceBuffer> RenderSection::filterBuffer(std::unique_ptr<Media::ResourceBuffer> image,
                                                                   const EffectBase* start,
                                                                   RenderSection* parentSection) {
    Anchor::AnchorList* const savedAnchors = anchorList;
    RenderSection* const savedParent = parent;
    // Only the first copy of an object drawn several times makes anchors.
    if (individualIndex != 0) anchorList = nullptr;
    // A parent that is already set stays, so parentSection only fills a gap.
    if (!parent) parent = parentSection;
    image = filterVideo(std::move(image), start);
    // Every filter's anchors get the size of the finished image, not the size that filter was
    // handed.
    if (anchorList && image) collectFilterAnchors(image->width, image->height, start);
    anchorList = savedAnchors;
    parent = savedParent;
    // Goes to the parentSection argument even where an earlier parent was kept above.
    if (parentSection && fixedSize) parentSection->fixedSize = 1;
    return image;
}

void RenderSection::collectFilterAnchors(std::uint32_t width, std::uint32_t height, const EffectBase* start) {
    if (!anchorList) return;
    forEachVideoFilterAfter(start, [&](EffectBase& effect) {
        effect.createAnchor(*this, width, height);
        return true;
    });
}

// The medium must match exactly: a kVideoAudio filter is passed over when kVideo is asked for.
void RenderSection::collectMediaAnchors(std::uint8_t media, std::uint32_t width, std::uint32_t height) {
    if (!anchorList) return;
    forEachListed([&](Edit::Object& listed) {
        for (const auto& effect : listed.effects) {
            if (!effect->disable && effect->kind == EffectBase::kFilter && effect->media == media) {
                activeEffect = effect.get();
                effect->createAnchor(*this, width, height);
            }
        }
        return true;
    });
}

// Unlike the filter chain this does not look at the medium, so each enabled filter in the list is
// called.
void RenderSection::controlVideoFilters() {
    forEachListed([&](Edit::Object& listed) {
        for (const auto& effect : listed.effects) {
            if (!effect->disable && effect->kind == EffectBase::kFilter) {
                activeEffect = effect.get();
                effect->controlVideo(*this);
            }
        }
        return true;
    });
}

namespace {

bool hasOutputEffect(const Edit::Object& object) {
    return object.effects.size() >= 2 && object.effects[1]->kind == EffectBase::kOutput;
}

// The drawn object's output effect (its second effect). An object without one has no placement of its own.
EffectBase& outputEffectOf(const Edit::Object& object) {
    if (!hasOutputEffect(object)) throw std::runtime_error("Render::RenderSection: the object has no output effect.");
    return *object.effects[1];
}

bool isPartFilterObject(const std::shared_ptr<Edit::Object>& object) {
    const EffectBase* first = object ? firstEffect(*object) : nullptr;
    return first && first->kind == EffectBase::kControl && hasEffectName(*first, EffectNames::kPartFilter);
}

}  // namespace

// Output belongs to the front of the list, not to currentObject, which may be a filter object
// further down when a filter draws. A custom vertex list can be drawn without an image. The early
// returns leave the image with the caller, as the rvalue reference moves nothing by itself.
void RenderSection::outputVideo(Media::RenderBuffer& target, std::unique_ptr<Media::ResourceBuffer>&& image) {
    if ((!image && !customVertexList) || !filterObjects || filterObjects->empty() || isPartFilterObject(currentObject))
        return;
    const std::shared_ptr<Edit::Object> drawn = filterObjects->front();
    // A filter object listed alone (its filters over the whole frame) has no output: a filter of its chain
    // that draws an image of its own draws nothing there, and the chain goes on.
    if (!hasOutputEffect(*drawn)) return;
    const CurrentObjectScope scope(*this, drawn);
    EffectBase& output = outputEffectOf(*drawn);
    activeEffect = &output;
    output.outputVideo(*this, target, std::move(image));
}

// Has the conditions of outputVideo except the one on the image, since only its size is needed.
void RenderSection::collectOutputAnchors(std::uint32_t width, std::uint32_t height) {
    if (!anchorList || !filterObjects || filterObjects->empty() || isPartFilterObject(currentObject)) return;
    const std::shared_ptr<Edit::Object> drawn = filterObjects->front();
    if (!hasOutputEffect(*drawn)) return;
    const CurrentObjectScope scope(*this, drawn);
    EffectBase& output = outputEffectOf(*drawn);
    activeEffect = &output;
    output.createAnchor(*this, width, height);
}

// A control object answers for itself; any other object is placed by the output effect of the
// list's front. A missing list or output effect throws, which makes flushCamera leave the object
// out of the frame.
void RenderSection::getOutputView(Effect::OutputView& out) {
    EffectBase* first = currentObject ? firstEffect(*currentObject) : nullptr;
    if (first && first->kind == EffectBase::kControl) {
        first->getOutputView(out, *this);
        return;
    }
    if (!filterObjects || filterObjects->empty())
        throw std::runtime_error("Render::RenderWorkerBase::RenderSection::getOutputView: no object list.");
    const std::shared_ptr<Edit::Object> drawn = filterObjects->front();
    if (drawn == currentObject) {
        outputEffectOf(*drawn).getOutputView(out, *this);
        return;
    }
    const CurrentObjectScope scope(*this, drawn);
    outputEffectOf(*drawn).getOutputView(out, *this);
}

void RenderSection::setLayerMatrix() {
    static const Edit::Layer emptyLayer;
    const Edit::Layer* settings = &emptyLayer;
    if (scene && layer() >= 0 && layer() < scene->getLaneCount() && scene->getLayerLane(layer()).layer)
        settings = scene->getLayerLane(layer()).layer.get();
    if (settings->x == 0 && settings->y == 0) {
        view.setLayerMatrix(nullptr);
        return;
    }
    // A new matrix each time: sections that hold the earlier one keep it unchanged.
    auto matrix = std::make_shared<Media::LayerMatrix>();
    const float width = scene ? static_cast<float>(scene->width) : 1.0f;
    const float height = scene ? static_cast<float>(scene->height) : 1.0f;
    // Pixels become clip space units, where the frame is 2 wide and 2 high with y pointing up. In
    // a 1920 x 1080 scene, x = 480 gives 0.5 and y = 270 gives -0.5.
    matrix->matrix.m[3][0] = 2.0f * static_cast<float>(settings->x) / width;
    matrix->matrix.m[3][1] = -2.0f * static_cast<float>(settings->y) / height;
    matrix->x = settings->x;
    matrix->y = settings->y;
    view.setLayerMatrix(std::move(matrix));
}

// One enabled effect on any listed object, a filter object or group included, sets the flag for
// the whole draw; nothing here clears it. renderObject calls this before the input so that the
// flag is in place when the image is made.
void RenderSection::collectObjectOptions() {
    if (!filterObjects) return;
    for (const auto& listed : *filterObjects) {
        for (const auto& effect : listed->effects) {
            if (effect->objectOption && !effect->disable && hasEffectName(*effect, EffectNames::kExtendedColor))
                extendedColor = 1;
        }
    }
}

// previousImage comes in as an earlier object's image and leaves as this one's, as far as the
// output did not take it.
void RenderSection::renderObject(std::unique_ptr<Media::ResourceBuffer>& previousImage) {
    if (!currentObject) return;
    if (currentObject->clipping) view.setCameraObject(nullptr);
    collectObjectOptions();
    EffectBase* first = firstEffect(*currentObject);
    if (!first) return;
    std::unique_ptr<Media::ResourceBuffer> image;
    activeEffect = first;
    {
        const Platform::Gpu::PassScope scope(*Media::Direct3DService::Get().context, passKind("input", *first).c_str());
        first->inputVideo(image, *this);
    }
    if (!image) return;
    // An object whose input gives no image leaves the earlier image in place; one whose filters
    // end without an image leaves previousImage empty.
    previousImage.reset();
    image = filterVideo(std::move(image));
    if (!image) return;
    // Read before the output can take the image, because the anchors below still need the size.
    const std::uint32_t width = image->width, height = image->height;
    if (view.target) {
        const Platform::Gpu::PassScope scope(*Media::Direct3DService::Get().context,
                                             passKind("object draw", *first).c_str());
        outputVideo(*view.target, std::move(image));
    }
    if (!anchorsDone) {
        collectFilterAnchors(width, height);
        collectOutputAnchors(width, height);
    }
    // What the output left with us is the final image of the object.
    previousImage = std::move(image);
}

// The caller must test entered() and give up the walk when it is false. Nested walks add
// 1000000000 to the id, so scene 3 can be open as 3 and as 1000000003, but not twice under either
// key.
RenderWorkerBase::SceneEntry::SceneEntry(RenderWorkerBase& worker, std::uint32_t key)
    : worker_(worker), key_(key), entered_(worker.enterScene(key)) {
    if (!entered_)
        System::Log::warn("Render::RenderWorkerBase::RenderSection::RenderSection", "recursive scene. index=%d num=%d",
                          static_cast<std::int32_t>(key), static_cast<std::int32_t>(worker.sceneKeys.size()));
}

RenderWorkerBase::SceneEntry::~SceneEntry() {
    // A refused entry must not leave: it would remove the key of the walk that still has the scene
    // open.
    if (entered_) worker_.leaveScene(key_);
}

}  // namespace Render
