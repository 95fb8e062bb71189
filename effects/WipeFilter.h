#pragma once
// ワイプ: reveals the object at its start and hides it at its end through a transition mask whose progress
// follows the time.

#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"
#include "media/resource/ResourceService.h"

namespace Effect {

class WipeFilter : public BuiltinEffect<WipeFilter>, protected Resource::TransitionResource {
public:
    static constexpr wchar_t registryName[] = L"ワイプ";
    static constexpr char typeName[] = "class Effect::WipeFilter";

    // The names of the built-in transitions, which always open the transition list.
    static const std::vector<std::wstring>& builtinTransitionNames();
    // The ワイプの種類 list: entry i of the transition list has value i. Until the render resources give
    // their list, it holds the built-in transitions.
    static std::shared_ptr<const EffectItemSelect::SharedList> transitionList();
    // The render resources give the names of their transition list, in its order, when they are made
    // (before the registry). Items made before keep the list they were made with.
    static void setTransitionNames(const std::vector<std::wstring>& names);

    WipeFilter();

    // Where the object stands in its in and out periods: 1 (untouched) outside them, else the progress of
    // the mask, and whether it is drawn inverted. Times are seconds.
    struct Progress {
        float ratio = 1;
        bool inverted = false;
    };
    static Progress progressAt(double sinceStart, double toEnd, float in, float out, bool invertIn, bool invertOut);

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber in{items, L"イン", 0.5, 0, 10, 0.01};     // seconds of revealing after the start
    EffectItemNumber out{items, L"アウト", 0.5, 0, 10, 0.01};  // seconds of hiding before the end
    EffectItemNumber blur{items, L"ぼかし", 2, 0, 100, 1};     // softness of the mask edge, pixels
    EffectItemSelect type{items, L"ワイプの種類", 0, transitionList()};
    EffectItemCheck keepAspect{items, L"縦横比固定", true};
    EffectItemCheck invertIn{items, L"反転(イン)", false};
    EffectItemCheck invertOut{items, L"反転(アウト)", false};
};

}  // namespace Effect
