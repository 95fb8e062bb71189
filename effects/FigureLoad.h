#pragma once
// 図形: a built-in figure of the figure list (背景, 円, 四角形, ...) or an SVG file drawn into an image of
// the given size, aspect, line width and colour.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/resource/ResourceService.h"

namespace Effect {

class FigureLoad : public BuiltinEffect<FigureLoad>, protected Resource::FigureResource {
public:
    static constexpr wchar_t registryName[] = L"図形";
    static constexpr char typeName[] = "class Effect::FigureLoad";

    FigureLoad() {
        declare(kInput, kVideo, kVideo, L"", false);
        // A new file must be checked (and refused when unreadable) as soon as it is chosen.
        figure.notifyOnChange = 1;
    }

    // Offers dropped SVG files to the figure input.
    void createResource() override;
    // The figure at the size, aspect, colour and line width of the section's time; empty for a size below
    // one pixel, a figure the list lacks or an SVG file that cannot be drawn.
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override;
    // The figure's name, or the SVG file's name.
    std::wstring getDisplayName() const override;
    // A dropped file becomes the figure; a chosen file that does not load goes back to 円 with an error.
    bool itemCommand(ItemCommandRequest& request) override;
    bool canDropFile(const std::vector<std::wstring>& paths) const override;

    // The text of the error posted for a chosen file that does not load.
    static constexpr wchar_t kUnsupportedFile[] = L"このファイルには対応していません";

    // Items in declaration order. 図形の種類 starts at figure 1 (円); −1 means its SVG file.
    EffectItemFigureSelect figure{items, L"図形の種類"};
    EffectItemNumber size{items, L"サイズ", 100, 0, 4000, 1};
    EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};
    EffectItemNumber lineWidth{items, L"ライン幅", 4000, 0, 4000, 1};
    EffectItemColor color{items, L"色", 0xffffff};
    EffectItemCheck roundCorners{items, L"角を丸くする", false};
};

}  // namespace Effect
