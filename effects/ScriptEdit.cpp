/*
 * Runs the script typed into the effect's text item on the object's image, through
 * ScriptEffect::runScript.
 */
#include "effects/ScriptEdit.h"

#include "media/ResourceBuffer.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Effect {

std::shared_ptr<ScriptEffect::CommonResource> ScriptEdit::makeCommonResource() {
    return makeDefaultResource(registryName);
}

void ScriptEdit::createResource() { resource = makeCommonResource(); }

void ScriptEdit::shareResource(const EffectBase& prototype) {
    // A prototype of another class leaves the resource as it was.
    if (const auto* same = dynamic_cast<const ScriptEdit*>(&prototype)) resource = same->resource;
}

void ScriptEdit::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    std::unique_ptr<Media::ResourceBuffer> image = std::move(in);
    try {
        runScript(System::wideToUtf8(script.text), image, section, true);
        out = std::move(image);
    } catch (const std::exception& e) {
        System::Log::warn("Effect::ScriptEdit::filterVideo", L"script exception: %s", System::utf8ToWide(e.what()));
        // The input was moved into the run, so after an exception there is no image to pass on and
        // the result is empty.
        out.reset();
    }
}

}  // namespace Effect
