/*
 * Picks the brushes and the list icon of one timeline object out of the resource sets the caller
 * hands in. Both brush lookups go on to Resource::StyleBrushList with the object's type and
 * whether controlsLayers is non-zero. The icon lookup reads only the first effect and the clipping
 * flag, and decides by kind, then name, then media. Its result points into the passed set, which
 * keeps ownership and must outlive it.
 */
#include "window/ObjectStyle.h"

#include <cwchar>

#include "effect/EffectBase.h"
#include "media/resource/ResourceService.h"

namespace Window::ObjectStyle {

namespace {

bool named(const Effect::EffectBase& effect, const wchar_t* name) { return std::wcscmp(effect.name, name) == 0; }

}  // namespace

Media::ComResource<Platform::Draw2d::LinearGradientBrush>* getObjectBrush(Media::RenderTargetWindow::BrushSet& set,
                                                                          const Edit::Object& object) {
    return Resource::StyleBrushList::getObjectBrush(set, object.getObjectType(), object.controlsLayers != 0);
}

Media::ComResource<Platform::Draw2d::SolidColorBrush>* getObjectSelectBrush(Media::RenderTargetWindow::BrushSet& set,
                                                                            const Edit::Object& object) {
    return Resource::StyleBrushList::getObjectSelectBrush(set, object.getObjectType(), object.controlsLayers != 0);
}

Media::ComResource<Platform::Draw2d::Bitmap>* objectListIcon(Media::RenderTargetWindow::BitmapSet& set,
                                                             const Edit::Object& object) {
    if (object.effects.empty() || !object.effects.front()) return nullptr;
    const Effect::EffectBase& top = *object.effects.front();
    using E = Effect::EffectBase;
    if (top.kind == E::kInput) {
        // Tested before the names, so a clipping text object gets the clipping icon and not the
        // text one.
        if (object.clipping) return &set.IconClipping;
        if (named(top, L"動画ファイル") || named(top, L"シーン")) return &set.IconFilm;
        if (named(top, L"テキスト")) return &set.IconText;
        if (top.media == E::kAudio) return &set.IconSpeaker;
        return &set.IconPicture;
    }
    if (top.kind == E::kControl) {
        if (named(top, L"カメラ制御")) return &set.IconCamera;
        if (named(top, L"グループ制御") || named(top, L"グループ制御(音声)")) return &set.IconLink;
        return &set.IconGear;
    }
    // A filter that is not video, like a kind not handled above, ends at the gear.
    if (top.kind == E::kFilter && top.media == E::kVideo) return &set.IconSparkle;
    return &set.IconGear;
}

}  // namespace Window::ObjectStyle
