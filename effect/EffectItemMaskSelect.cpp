/*
 * Holds one choice among a figure, a scene and a file path, and converts it to and from text. Each
 * setter fills its own field and resets the other two, so toString can test scene, then figure,
 * and fall through to the path. fromString tries the figure list, then the project's scenes, then
 * file names, and passes a match to the setter for that kind.
 */
#include "effect/EffectItemMaskSelect.h"

#include "effect/EffectItemSources.h"
#include "effect/EffectItemString.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace Effect {

// The figure list is fetched once here and a clone shares the same pointer, while scenes are
// looked up afresh on each call.
EffectItemMaskSelect::EffectItemMaskSelect(std::vector<EffectItem*>& items, std::wstring name)
    : EffectItem(&items, kType, std::move(name)), figures_(EffectItemSources::current().figureList()) {}

void EffectItemMaskSelect::copyFrom(const EffectItem& other) {
    const auto& source = same<EffectItemMaskSelect>(other);
    figure = source.figure;
    scene = source.scene;
    path_ = source.path_;
    unlistedText = source.unlistedText;
}

bool EffectItemMaskSelect::equals(const EffectItem& other) const {
    const auto& source = same<EffectItemMaskSelect>(other);
    return figure == source.figure && scene == source.scene && path_ == source.path_;
}

std::unique_ptr<EffectItem> EffectItemMaskSelect::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemMaskSelect(*this));
}

std::string EffectItemMaskSelect::toString() const {
    if (scene != -1) return System::wideToUtf8(EffectItemSources::current().sceneName(scene));
    if (figure >= 0)
        return figures_->containsValue(figure) ? System::wideToUtf8(figures_->nameOf(figure)) : unlistedText;
    return System::wideToUtf8(path_);
}

void EffectItemMaskSelect::fromString(const std::string& text) {
    const std::wstring wide = System::utf8ToWide(text);
    const auto found = figures_->byName.find(wide);
    if (found != figures_->byName.end()) {
        setFigureValue(found->second);
        return;
    }
    const std::int32_t sceneId = EffectItemSources::current().findScene(wide);
    if (sceneId != -1) {
        setSceneValue(sceneId);
        return;
    }
    if (namesSourceFile(wide))
        setFilePath(wide.c_str());
    else
        unlistedText = singleLineValue(text, "Effect::EffectItemMaskSelect::fromString", name);
}

void EffectItemMaskSelect::setFigureValue(std::int32_t value) {
    figure = value;
    scene = -1;
    path_.clear();
    unlistedText.clear();
}

void EffectItemMaskSelect::setSceneValue(std::int32_t sceneId) {
    path_.clear();
    unlistedText.clear();
    if (EffectItemSources::current().hasScene(sceneId)) {
        scene = sceneId;
        figure = -1;
    } else {
        scene = -1;
        // An empty list has no smallest value, so then figure, scene and path all stand at none
        // and toString gives empty text.
        figure = figures_->empty() ? -1 : figures_->smallestValue();
    }
}

void EffectItemMaskSelect::setFilePath(const wchar_t* path) {
    if (!path || !*path) return;
    // The text is copied and expanded before path_ is touched, because the argument may be the
    // pointer getFilePath returned, which points into path_ itself.
    std::wstring expanded = singleLineValue(path, "Effect::EffectItemMaskSelect::setFilePath", name);
    System::FileName::expand(expanded);
    path_ = std::move(expanded);
    figure = -1;
    scene = -1;
    unlistedText.clear();
}

}  // namespace Effect
