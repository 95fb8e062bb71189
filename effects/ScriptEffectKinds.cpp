/*
 * Runs a script at the point of rendering where its kind of effect acts: making an object's image,
 * changing it, working on a camera's section, or drawing a scene change. Each of these passes the
 * shared resource's text to runScript along with an image that goes in and comes out, and turns a
 * std::exception from the run into a log line. A scene change takes two calls in order:
 * preInputVideo stores the earlier frame in section.preInputBuffer, then controlVideo copies it
 * for the script. File drops and path tooltips are answered from the effect's items list.
 */
#include "effects/ScriptEffectKinds.h"

#include <algorithm>

#include "effect/EffectItem.h"
#include "effect/EffectItemString.h"
#include "effects/InputMovieEffect.h"
#include "effects/SceneChange.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "render/RenderVideoWorker.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

// The text is handed on by reference: the run reads it under the script lock, which a refresh takes too.
const std::string kNoText;

void logFailure(const char* place, const std::exception& e) {
    System::Log::warn(place, L"script exception: %s", System::utf8ToWide(e.what()));
}

}  // namespace

bool ScriptEffectDropFile::itemCommand(ItemCommandRequest& request) {
    if (request.kind == ItemCommandRequest::FileDropped) {
        // The order of items decides the target: with two file items, a drop sets the first and
        // leaves the second as it was.
        for (EffectItem* item : items)
            if (item->type == EffectItemFile::kType) {
                item->setFilePath(request.path.c_str());
                return true;
            }
        return false;
    }
    if (request.kind == ItemCommandRequest::ItemInformation && request.item) {
        // Only the first file row and the first folder row show their paths; further ones show nothing.
        const auto first = [this](std::uint32_t type) {
            const auto at =
                std::find_if(items.begin(), items.end(), [type](const EffectItem* item) { return item->type == type; });
            return at == items.end() ? nullptr : *at;
        };
        // A kind with no row gives null here, which cannot match because request.item was checked
        // above.
        if (request.item != first(EffectItemFile::kType) && request.item != first(EffectItemFolder::kType))
            return false;
        if (request.item->type == EffectItemFile::kType) {
            const wchar_t* path = request.item->getFilePath();
            InputMovieEffect::showTooltip(path ? path : L"");
            return true;
        }
        if (request.item->type == EffectItemFolder::kType) {
            InputMovieEffect::showTooltip(static_cast<const EffectItemFolder&>(*request.item).path());
            return true;
        }
    }
    return false;
}

// Looks for the same item type as the drop branch of itemCommand, so an accepted drop has a row to
// go to. The paths themselves play no part.
bool ScriptEffectDropFile::canDropFile(const std::vector<std::wstring>&) const {
    return std::any_of(items.begin(), items.end(),
                       [](const EffectItem* item) { return item->type == EffectItemFile::kType; });
}

void ScriptInput::inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) {
    try {
        // The run works on a local image, so out receives a result only after runScript has
        // returned.
        std::unique_ptr<Media::ResourceBuffer> image;
        runScript(resource ? resource->text : kNoText, image, section, false);
        out = std::move(image);
    } catch (const std::exception& e) {
        logFailure("Effect::ScriptInput::inputVideo", e);
        out.reset();
    }
}

void ScriptFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                               std::unique_ptr<Media::ResourceBuffer>&& in) {
    // Taken before the try, so the input is used up whether or not the run succeeds; after a
    // failure it is destroyed with this local.
    std::unique_ptr<Media::ResourceBuffer> image = std::move(in);
    try {
        runScript(resource ? resource->text : kNoText, image, section, false);
        out = std::move(image);
    } catch (const std::exception& e) {
        logFailure("Effect::ScriptFilter::filterVideo", e);
        out.reset();
    }
}

void CameraScript::preInputVideo(Render::RenderSection& section) {
    try {
        // The run context is owned by the run: it goes when the script throws as well.
        std::unique_ptr<Media::ResourceBuffer> none;
        runScript(resource ? resource->text : kNoText, none, section, false);
    } catch (const std::exception& e) {
        logFailure("Effect::CameraScript::preInputVideo", e);
    }
}

void SceneChangeScript::preInputVideo(Render::RenderSection& section) {
    if (!section.worker || !section.scene) return;
    // An object starting at frame 100 on layer 5 passes 99 and 4 here.
    section.preInputBuffer = section.worker->renderSceneBuffer(*section.scene, section.object.firstFrame - 1,
                                                               section.time, section.layer() - 1);
}

void SceneChangeScript::getOutputView(OutputView& out, Render::RenderSection& section) { out = section.view; }

void SceneChangeScript::controlVideo(Render::RenderSection& section) {
    constexpr const char* kPlace = "Effect::SceneChangeScript::controlVideo";
    // Cleared ahead of the buffer checks, so the view loses both objects even when no script runs.
    section.view.setCameraObject(nullptr);
    section.view.setGroupObject(nullptr);
    if (!section.preInputBuffer) {
        System::Log::warn(kPlace, "no before frame buffer");
        return;
    }
    auto* rendered = dynamic_cast<Render::RenderVideoWorker::RenderingBuffer*>(section.preInputBuffer.get());
    if (!rendered) {
        System::Log::warn(kPlace, "invalid before frame buffer");
        return;
    }
    try {
        // The script gets a copy of the frame as its image. The copy is made inside the try, so a
        // failure here is logged like one in the script.
        std::unique_ptr<Media::ResourceBuffer> before = rendered->copyToResource(true);
        const float t = SceneChange::progressAt(section.time, section.object.firstFrame, section.object.lastFrame);
        runScript(resource ? resource->text : kNoText, before, section, false, t);
    } catch (const std::exception& e) {
        logFailure(kPlace, e);
    }
}

}  // namespace Effect
