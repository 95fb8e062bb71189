#pragma once
// What the choice and source items take from services above the effect framework: the installed font
// families (font registry), the figure list (shared render resources), the scenes of the project (edit
// service), the media file filter (media readers) and the YUV format names (format conversion).
//
// Those services install one object at start-up; until then (and in tests that install nothing) the
// defaults answer: no fonts, no figures, no scenes, no extensions, no YUV formats, and "Yu Gothic UI" as
// the default family. Installed and read on the main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemSelect.h"

namespace Effect {

class EffectItemSources {
public:
    virtual ~EffectItemSources() = default;

    // Installed font families in their menu order.
    virtual std::vector<std::wstring> fontFamilies() const { return {}; }
    // The settings value "DefaultFamily".
    virtual std::wstring defaultFontFamily() const { return L"Yu Gothic UI"; }
    // Built-in figures and the figure files of %Figure%.
    virtual std::shared_ptr<const EffectItemSelect::SharedList> figureList() const;
    // The name of the project's scene with that id; empty when there is none.
    virtual std::wstring sceneName(std::int32_t /*sceneId*/) const { return {}; }
    // The id of the project's scene of that name, or -1.
    virtual std::int32_t findScene(const std::wstring& /*name*/) const { return -1; }
    // Whether the project has a scene with that id.
    virtual bool hasScene(std::int32_t sceneId) const { return !sceneName(sceneId).empty(); }
    // The file filter of media file items: the image extensions, then the video extensions.
    virtual std::wstring mediaFileFilter() const { return {}; }
    // The names of the YUV formats; format index k > 0 of a YUV item is entry k - 1.
    virtual std::vector<std::wstring> yuvFormatNames() const { return {}; }

    // The installed sources (the defaults when none is installed).
    static const EffectItemSources& current();
    // Installs sources; null puts the defaults back.
    static void install(std::shared_ptr<const EffectItemSources> sources);
};

}  // namespace Effect
