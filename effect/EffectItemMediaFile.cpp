/*
 * Keeps a media source as either a path or a scene id and converts it to and from text. Both
 * setters drop the other kind of source and zero frameCount, since a count probed for the old
 * source says nothing about the new one. Reading text tries scene names before paths.
 */
#include "effect/EffectItemMediaFile.h"

#include "effect/EffectItemSources.h"
#include "effect/EffectItemString.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace Effect {

EffectItemMediaFile::EffectItemMediaFile(std::vector<EffectItem*>& items, std::wstring name)
    : EffectItem(&items, kType, std::move(name)), fileFilter(EffectItemSources::current().mediaFileFilter()) {}

void EffectItemMediaFile::copyFrom(const EffectItem& other) {
    const auto& source = same<EffectItemMediaFile>(other);
    path_ = source.path_;
    scene = source.scene;
    frameCount = source.frameCount;
}

bool EffectItemMediaFile::equals(const EffectItem& other) const {
    const auto& source = same<EffectItemMediaFile>(other);
    // frameCount is left out, so an item whose frames have been probed still equals an unprobed
    // one with the same source.
    return scene == source.scene && path_ == source.path_;
}

std::unique_ptr<EffectItem> EffectItemMediaFile::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemMediaFile(*this));
}

std::string EffectItemMediaFile::toString() const {
    if (!path_.empty()) return System::wideToUtf8(path_);
    if (scene != -1) return System::wideToUtf8(EffectItemSources::current().sceneName(scene));
    return {};
}

void EffectItemMediaFile::fromString(const std::string& text) {
    const std::wstring wide = System::utf8ToWide(text);
    const std::int32_t sceneId = EffectItemSources::current().findScene(wide);
    if (sceneId != -1) {
        setSceneValue(sceneId);
        return;
    }
    if (namesSourceFile(wide)) setFilePath(wide.c_str());
}

void EffectItemMediaFile::setFilePath(const wchar_t* path) {
    // Null is taken as empty text and does not return early: the call still drops the scene and
    // the frame count.
    std::wstring expanded = singleLineValue(path ? path : L"", "Effect::EffectItemMediaFile::setFilePath", name);
    System::FileName::expand(expanded);
    path_ = std::move(expanded);
    scene = -1;
    frameCount = 0;
}

void EffectItemMediaFile::setSceneValue(std::int32_t sceneId) {
    path_.clear();
    scene = EffectItemSources::current().hasScene(sceneId) ? sceneId : -1;
    frameCount = 0;
}

}  // namespace Effect
