#pragma once
// The effects a script file becomes: object scripts (.obj2/.obj), filter scripts (.anm2/.anm), camera
// scripts (.cam2/.cam) and scene-change scripts (.scn2/.scn). One prototype per script, named after it; the
// items come from the script's header. A run that fails logs "script exception: %s"; an object or filter
// script then leaves no image, so its object is not drawn for that frame (a half-run script's image is
// never shown, nor the input it may have changed in place).

#include <memory>
#include <string>

#include "effects/OutputShaderEffect.h"
#include "effects/SceneChange.h"
#include "effects/ScriptEffect.h"

namespace Effect {

// The file operations the file-based script effects share: a dropped file goes to the first file item,
// and a file or folder item's information request shows its path. The setting window's file and folder
// rows send that request on hover themselves, so the effect adds nothing to its block.
class ScriptEffectDropFile : public ScriptEffect {
public:
    using ScriptEffect::ScriptEffect;
    bool itemCommand(ItemCommandRequest& request) override;
    bool canDropFile(const std::vector<std::wstring>& paths) const override;
};

class ScriptInput : public ScriptEffectDropFile {
public:
    explicit ScriptInput(const wchar_t* effectName = L"") : ScriptEffectDropFile(effectName, kInput, kVideo) {
        menuGroup = L"カスタムオブジェクト";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return std::make_shared<ScriptInput>(name); }
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override;
};

class ScriptFilter : public ScriptEffectDropFile {
public:
    explicit ScriptFilter(const wchar_t* effectName = L"") : ScriptEffectDropFile(effectName, kFilter, kVideo) {
        menuGroup = L"アニメーション効果";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return std::make_shared<ScriptFilter>(name); }
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
};

// Runs on the camera object in the camera control's first call, after the camera's parameters are stored
// and before its view-projection is made from them.
class CameraScript : public ScriptEffectDropFile {
public:
    explicit CameraScript(const wchar_t* effectName = L"") : ScriptEffectDropFile(effectName, kFilter, kCameraLight) {
        menuGroup = L"カメラ効果";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return std::make_shared<CameraScript>(name); }
    // A script that fails logs a warning; the camera goes on with its parameters as they stood.
    void preInputVideo(Render::RenderSection& section) override;
};

// Draws the frame through its own output (the script's drawing goes through it, see outputToResource).
class SceneChangeScript : public ScriptEffectDropFile, public OutputShaderEffect {
public:
    explicit SceneChangeScript(const wchar_t* effectName = L"") : ScriptEffectDropFile(effectName, kControl, kVideo) {
        menuGroup = L"シーンチェンジ";
        readsFrame = 1;
        // A scene change like the built-in one: an object of one switches to another.
        subMedia = SceneChange::kSubMediaSceneChange;
        filterObjectUsable = 1;
    }
    std::shared_ptr<EffectBase> newInstance() const override { return std::make_shared<SceneChangeScript>(name); }
    // The frame drawn before the object (the scene change's own "before" image).
    void preInputVideo(Render::RenderSection& section) override;
    void controlVideo(Render::RenderSection& section) override;
    // The section's view as it stands: what the script places (obj.draw's offsets, its ox … alpha) moves
    // the frame it draws.
    void getOutputView(OutputView& out, Render::RenderSection& section) override;
};

}  // namespace Effect
