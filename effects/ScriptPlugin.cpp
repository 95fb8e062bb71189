/*
 * Holds the process-wide hook through which scripts reach an engine, and the base behaviour of one
 * script run. The finder is installed once through setFinder and then consulted by each find call,
 * so installing has to come first. A run's context is a set of raw pointers: the getters turn a
 * null one into an exception, and the two output methods draw an image. Both first ask whether the
 * object draws the frame itself, and fall back to its ordinary output only if not.
 */
#include "effects/ScriptPlugin.h"

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "edit/Object.h"
#include "effects/FilterObject.h"
#include "effects/OutputShaderEffect.h"
#include "effects/ScriptEffectKinds.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"
#include "system/Log.h"

namespace Plugin {

namespace {

// Adds nothing to its base; it is a concrete type that a std::optional can build in place, without
// a heap allocation.
struct FilterObjectOutput final : Effect::OutputShaderEffect {};

struct FinderSlot {
    std::mutex mutex;
    ScriptPlugin::Finder finder;
};

// The slot is built on first use, so a finder can be installed even during static initialisation
// of another source file.
FinderSlot& finderSlot() {
    static FinderSlot slot;
    return slot;
}

}  // namespace

double ScriptPlugin::executeScript(const std::string&) {
    throw System::Exception::fromMessage("Plugin::ScriptPlugin::executeScript", "not implement.", nullptr);
}

void ScriptPlugin::setFinder(Finder finder) {
    std::lock_guard lock(finderSlot().mutex);
    finderSlot().finder = std::move(finder);
}

std::shared_ptr<ScriptPlugin> ScriptPlugin::find(const char* name) {
    Finder finder;
    {
        // The finder is copied under the mutex but called after it is released. The mutex is not
        // recursive, so a finder that came back to find or setFinder while it was held would
        // deadlock.
        std::lock_guard lock(finderSlot().mutex);
        finder = finderSlot().finder;
    }
    // Calling an empty std::function would throw std::bad_function_call; this gives callers a
    // readable message instead.
    if (!finder) throw std::runtime_error("no script engine.");
    return finder(name);
}

// Defined here because destroying the unique_ptr objectImage needs the complete ResourceBuffer
// type, which the header only forward-declares.
ScriptPluginInstance::~ScriptPluginInstance() = default;

void ScriptPluginInstance::executeEffect(const std::string&) {
    throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::executeEffect", "not implement.", nullptr);
}

double ScriptPluginInstance::executeMovement(const std::string&) {
    throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::executeMovement", "not implement.", nullptr);
}

Effect::EffectBase& ScriptPluginInstance::getEffect() const {
    if (!effect)
        throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getEffect", "not effect script.", nullptr);
    return *effect;
}

Render::RenderSection& ScriptPluginInstance::getRenderVideoTarget() const {
    if (!videoTarget)
        throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getRenderVideoTarget", "not effect script.",
                                             nullptr);
    return *videoTarget;
}

Effect::EffectItemNumber& ScriptPluginInstance::getEffectItem() const {
    if (!movementItem)
        throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getEffectItem", "not movement script.",
                                             nullptr);
    return *movementItem;
}

Render::SectionTime& ScriptPluginInstance::getTargetSection() const {
    if (!sectionTime)
        throw System::Exception::fromMessage("Plugin::ScriptPluginInstance::getTargetSection", "not movement script.",
                                             nullptr);
    return *sectionTime;
}

namespace {

// The shader output of an object that draws the frame itself: a filter object's (made for the call: its
// drawing holds no state of its own, and it takes the resource service's lists when made) or a scene
// change script's own. Null for any other object.
Effect::OutputShaderEffect* ownOutputOf(const Render::RenderSection* section,
                                        std::optional<FilterObjectOutput>& filterObject) {
    const Edit::Object* object = section ? section->currentObject.get() : nullptr;
    Effect::EffectBase* first = object && !object->effects.empty() ? object->effects.front().get() : nullptr;
    if (!first || first->kind != Effect::EffectBase::kControl) return nullptr;
    // The emplaced output lives in the caller's optional, so the returned pointer is valid only as
    // long as that local.
    if (first->name && std::wstring_view(first->name) == Effect::FilterObject::registryName)
        return &filterObject.emplace();
    return dynamic_cast<Effect::SceneChangeScript*>(first);
}

}  // namespace

void ScriptPluginInstance::outputToResource(const Render::SectionView& view, Media::ResourceBuffer& target,
                                            Media::ResourceBuffer* image,
                                            const std::shared_ptr<Media::VertexList>& list) {
    // A filter object and a scene change draw the frame themselves: the script draws as they do.
    std::optional<FilterObjectOutput> filterObject;
    // A non-null result implies that section is non-null, which makes the dereference below valid.
    if (Effect::OutputShaderEffect* own = ownOutputOf(section, filterObject)) {
        own->drawObjectToComposite(view, target, image, list, section->samplerOverride);
        return;
    }
    Render::RenderSection& drawn = getRenderVideoTarget();
    Effect::EffectBase* output = nullptr;
    if (drawn.filterObjects && !drawn.filterObjects->empty()) {
        const Edit::Object& owner = *drawn.filterObjects->front();
        // The output effect is expected at index 1, right after the object's first effect; a list
        // of one effect leaves output null.
        if (owner.effects.size() >= 2 && owner.effects[1]->kind == Effect::EffectBase::kOutput)
            output = owner.effects[1].get();
    }
    // A dynamic_cast of null yields null, so the one test below covers a missing object, a short
    // list, another kind and a non-shader output.
    auto* shaderOutput = dynamic_cast<Effect::OutputShaderEffect*>(output);
    if (!shaderOutput) {
        System::Log::warn("Plugin::ScriptPluginInstance::outputToResource", "not output shader effect");
        return;
    }
    shaderOutput->drawObjectToComposite(view, target, image, list, drawn.samplerOverride);
}

void ScriptPluginInstance::outputToFrame(Render::RenderSection& copy, std::unique_ptr<Media::ResourceBuffer> image) {
    Media::RenderBuffer* frame = copy.view.target;
    if (!frame) return;
    std::optional<FilterObjectOutput> filterObject;
    if (Effect::OutputShaderEffect* own = ownOutputOf(&copy, filterObject)) {
        // The image is only lent here and is freed on return, whereas outputVideo below takes
        // ownership.
        own->drawObject(copy, *frame, image.get());
        return;
    }
    copy.outputVideo(*frame, std::move(image));
}

}  // namespace Plugin
