#pragma once
// An image, video or scene source (type 22): a file path, a temporary buffer ("*" followed by its name)
// or a scene of the project. Its text is the path, else the scene's name, else the empty text.

#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

class EffectItemMediaFile : public EffectItem {
public:
    static constexpr std::uint8_t kType = 22;

    // The file filter is taken from the media readers (image extensions, then video extensions).
    EffectItemMediaFile(std::vector<EffectItem*>& items, std::wstring name);

    // Copies path, scene and frame count; compares scene and path.
    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    // A scene name of the project, else text that names a file (namesSourceFile) as a path; else nothing.
    void fromString(const std::string& text) override;
    ControlKind controlKind() const override { return ControlKind::MediaFile; }
    const wchar_t* getFilePath() const override { return path_.c_str(); }
    // Stores the path (leading path variable expanded); no scene, frame count not probed.
    void setFilePath(const wchar_t* path) override;

    // A scene of the project (-1 when the project has none of that id); the path is cleared.
    void setSceneValue(std::int32_t sceneId);

    const std::wstring& path() const { return path_; }
    bool isTemporaryBuffer() const { return !path_.empty() && path_[0] == L'*'; }

    std::wstring fileFilter;
    std::int32_t scene = -1;      // -1: none
    std::int32_t frameCount = 0;  // 0: not yet probed; 1 for a temporary buffer

protected:
    EffectItemMediaFile(const EffectItemMediaFile&) = default;

private:
    std::wstring path_;
};

}  // namespace Effect
