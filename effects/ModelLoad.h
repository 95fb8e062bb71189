#pragma once
// モデルファイル: a Wavefront OBJ model drawn straight into the frame with the object's placement; the object
// has no image of its own for the output effect. The model comes from the model cache, requested on the
// walk thread and taken (loaded there when it is not ready) on the object thread.

#include <memory>
#include <string>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemString.h"
#include "effect/SettingBlockHooks.h"
#include "effects/BuiltinEffect.h"
#include "effects/InputFileFilters.h"
#include "render/CacheService.h"

namespace Media {
class ModelBuffer;
}

namespace Effect {

class ModelLoad : public BuiltinEffect<ModelLoad>, public Cache::CacheInstance {
public:
    static constexpr wchar_t registryName[] = L"モデルファイル";
    static constexpr char typeName[] = "class Effect::ModelLoad";

    ModelLoad() { declare(kInput, kVideo, kVideo, L"", false); }

    // The model cache's name of the model: the path, with "*" in front for the coordinate adjustment;
    // empty without a file.
    std::wstring modelKey() const;

    // Offers dropped OBJ files to the model input.
    void createResource() override;
    void preInputVideo(Render::RenderSection& section) override;
    // Runs the object's filters once on a 1 × 1 stand-in (they may change the drawing state), draws the
    // model's meshes into the frame and gives no image.
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override;
    // The file's name, or the effect's own without a file.
    std::wstring getDisplayName() const override;
    // A dropped file becomes the model's file; the information request (sent by the file row on hover)
    // shows the file's whole path.
    bool itemCommand(ItemCommandRequest& request) override;
    bool canDropFile(const std::vector<std::wstring>& paths) const override;
    // Hovering the file row shows the file's whole path.
    void setupItemControls(Component::EffectSetting& block) override { SettingBlockHooks::information(block, file); }

    // Draws the meshes of a model into the section's frame with the section's output view: a mesh unit is
    // the mesh's scale in scene units; a textured mesh samples its image file, the others take their colour.
    void drawModel(const Media::ModelBuffer& model, Render::RenderSection& section);

    // Items in declaration order.
    EffectItemFile file{items, L"ファイル", {}, InputFileFilters::kModelFile};
    // Loads the model with the OBJ reader's coordinate-system adjustment.
    EffectItemCheck adjustCoordinates{items, L"座標系を調整", false};
};

}  // namespace Effect
