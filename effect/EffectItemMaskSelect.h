#pragma once
// The source of a mask image (type 17): a figure of the figure list, a file, a scene of the project, or a
// temporary buffer ("*" followed by its name). Its text is the scene's name, the figure's name or the path.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemSelect.h"

namespace Effect {

class EffectItemCheck;

class EffectItemMaskSelect : public EffectItem {
public:
    static constexpr std::uint8_t kType = 17;

    EffectItemMaskSelect(std::vector<EffectItem*>& items, std::wstring name);

    // Copy and compare use figure, scene and path.
    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    // A scene: its name; a figure: its name (for a figure the list lacks, the unlisted text); else the
    // path.
    std::string toString() const override;
    // A figure name, else a scene name of the project, else text that names a file (namesSourceFile) as a
    // path; anything else keeps the choice and becomes the unlisted text.
    void fromString(const std::string& text) override;
    ControlKind controlKind() const override { return ControlKind::MaskSelect; }
    const wchar_t* getFilePath() const override { return path_.c_str(); }
    // A non-empty path chooses that file (leading path variable expanded); an empty path changes nothing.
    void setFilePath(const wchar_t* path) override;

    // A scene of the project; for a scene that does not exist, the first figure of the list instead.
    void setSceneValue(std::int32_t sceneId);
    void setFigureValue(std::int32_t figure);

    const std::wstring& path() const { return path_; }
    const EffectItemSelect::SharedList& figures() const { return *figures_; }

    std::int32_t figure = 1;  // -1 when not a figure
    std::int32_t scene = -1;  // -1 when not a scene
    // "シーンの長さを合わせる", declared by the effect right after this item: stretch a scene over the object.
    EffectItemCheck* fitSceneLength = nullptr;
    // The last text read that named no figure, scene or file (UTF-8); copied with the choice.
    std::string unlistedText;

protected:
    EffectItemMaskSelect(const EffectItemMaskSelect&) = default;

private:
    std::shared_ptr<const EffectItemSelect::SharedList> figures_;
    std::wstring path_;
};

}  // namespace Effect
