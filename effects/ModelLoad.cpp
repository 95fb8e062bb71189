#include "effects/ModelLoad.h"

#include "edit/Object.h"
#include "effects/InputMovieEffect.h"
#include "media/Direct3DService.h"
#include "media/ModelBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/VertexList.h"
#include "media/pipeline/SamplerStateList.h"
#include "render/RenderSection.h"
#include "system/FileName.h"

namespace Effect {

namespace {

// Whether the listed objects hold an enabled filter: only then is the stand-in run through them.
bool hasEnabledFilter(const Render::RenderSection& section) {
    if (!section.filterObjects) return false;
    for (const auto& object : *section.filterObjects)
        for (const auto& effect : object->effects)
            if (effect->kind == EffectBase::kFilter && !effect->disable) return true;
    return false;
}

}  // namespace

std::wstring ModelLoad::modelKey() const {
    if (file.path().empty()) return {};
    return adjustCoordinates.value ? L"*" + file.path() : file.path();
}

void ModelLoad::createResource() {
    BuiltinEffect::createResource();
    registerLayerDropFile(L"モデルオブジェクト", InputFileFilters::kModelFilter);
}

void ModelLoad::preInputVideo(Render::RenderSection&) {
    const std::wstring key = modelKey();
    if (!key.empty() && cacheService) cacheService->model.request(key);
}

void ModelLoad::inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) {
    out.reset();
    const std::wstring key = modelKey();
    if (key.empty() || !cacheService) return;
    const std::shared_ptr<Media::ModelBuffer> model = cacheService->model.get(key);
    if (!model) return;
    if (hasEnabledFilter(section)) {
        // The filters may set the drawing state (placement, materials, lights); their image is not shown,
        // nor do they make anchors for it.
        // What the filters mark done on the stand-in is not the model's: its handles are still to be taken.
        Anchor::AnchorList* const anchors = section.anchorList;
        const std::uint8_t anchorsDone = section.anchorsDone;
        section.anchorList = nullptr;
        auto standIn = std::make_unique<Media::ResourceBuffer>(1, 1);
        const float clear[4] = {0, 0, 0, 0};
        standIn->clear(clear);
        try {
            section.filterVideo(std::move(standIn), this);
        } catch (...) {
            section.anchorList = anchors;
            section.anchorsDone = anchorsDone;
            throw;
        }
        section.anchorList = anchors;
        section.anchorsDone = anchorsDone;
    }
    drawModel(*model, section);
    section.fixedSize = 1;
    if (!section.anchorsDone) section.collectOutputAnchors(0, 0);
}

void ModelLoad::drawModel(const Media::ModelBuffer& model, Render::RenderSection& section) {
    Media::RenderBuffer* frame = section.view.target;
    if (!frame) return;
    // Meshes in their colour sample nothing; the output still needs an image to bind.
    std::unique_ptr<Media::ResourceBuffer> blank;
    Media::Direct3DService* const service = Media::Direct3DService::instance();
    Shader::SamplerStateList* const samplers = service ? service->samplerStates : nullptr;
    for (const Media::ModelBuffer::Mesh& mesh : model.meshes) {
        if (mesh.vertices.empty()) continue;
        std::shared_ptr<Media::ResourceBuffer> texture;
        if (!mesh.texturePath.empty() && cacheService) texture = cacheService->vram.getImageResource(mesh.texturePath);
        const bool textured = texture != nullptr;
        Render::RenderSection copy = section;
        copy.customVertexList = Media::ModelBuffer::createVertexList(mesh, textured);
        // The mesh's scale goes into the object's scale, not into its positions: the object's centre is
        // in model units and is scaled with the model. Each mesh starts from the section's own values.
        for (int axis = 0; axis < 3; ++axis) copy.view.values[Render::SectionView::kScaleX + axis] *= mesh.scale[axis];
        // The mesh's own sampler: texture coordinates beyond 0 to 1 repeat the texture.
        if (samplers && mesh.sampler < Shader::SamplerStateList::kCount)
            copy.samplerOverride = samplers->get(mesh.sampler);
        if (textured) {
            // The material's opacity; a coloured mesh carries it in its vertex colour.
            copy.view.values[Render::SectionView::kAlpha] *= mesh.colour[3];
            // The output takes its image by value; the cache keeps its own, so the mesh draws a copy.
            copy.outputVideo(*frame, texture->clone());
            continue;
        }
        if (!blank) {
            blank = std::make_unique<Media::ResourceBuffer>(1, 1);
            const float white[4] = {1, 1, 1, 1};
            blank->clear(white);
        }
        // An output that keeps the image takes it; the next mesh then makes another.
        copy.outputVideo(*frame, std::move(blank));
    }
}

std::wstring ModelLoad::getDisplayName() const {
    const std::wstring& path = file.path();
    if (path.empty()) return EffectBase::getDisplayName();
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool ModelLoad::itemCommand(ItemCommandRequest& request) {
    switch (request.kind) {
        case ItemCommandRequest::FileDropped:
            file.setFilePath(request.path.c_str());
            return true;
        case ItemCommandRequest::ItemInformation:
            // The row shows only the file's name; hovering it tells the whole path.
            InputMovieEffect::showTooltip(file.path());
            return true;
        default:
            return false;
    }
}

bool ModelLoad::canDropFile(const std::vector<std::wstring>& paths) const {
    return !paths.empty() && System::FileName::getExtension(paths.front()) == L"obj";
}

}  // namespace Effect
