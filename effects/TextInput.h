#pragma once
// テキスト: a multi-line text drawn in a font, size, colours, decoration and alignment, optionally shown
// character by character, scrolled, or split into one sub-object per character. The decoration and
// alignment tables below are what the text drawing reads for the chosen option.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemText.h"
#include "effects/BuiltinEffect.h"
#include "effects/ScriptEffect.h"

namespace Media {
class TextDraw;
}

namespace Effect {

class TextInput : public BuiltinEffect<TextInput, ScriptEffect> {
public:
    static constexpr wchar_t registryName[] = L"テキスト";
    static constexpr char typeName[] = "class Effect::TextInput";

    // 文字装飾: outline width as a fraction of the font size, shadow opacity, rounded outline joins.
    struct Decoration {
        std::int32_t value;
        const wchar_t* option;
        float outline;
        float shadow;
        bool rounded;
    };
    // 文字揃え: where the object's origin lies in the text image (−0.5 left or top, 0 centre, 0.5 right or
    // bottom), how lines align within the block (0 start, 0.5 centre, 1 end), vertical writing.
    struct Alignment {
        std::int32_t value;
        const wchar_t* option;
        float x;
        float y;
        float lines;
        bool vertical;
    };

    static std::span<const Decoration> decorations();
    static std::span<const Alignment> alignments();
    static std::shared_ptr<const EffectItemSelect::SharedList> decorationList();
    static std::shared_ptr<const EffectItemSelect::SharedList> alignmentList();

    // Runs the UTF-8 chunk of a script tag for the effect and the section and gives the text the chunk
    // wrote with the script's output function; throws with the script's message on any failure. Installed
    // by the scripting service; without one every tag fails (and is replaced by nothing).
    // The shared resource holds only the default engine (the text comes from the items at every run).
    static std::shared_ptr<CommonResource> makeCommonResource();
    void shareResource(const EffectBase& prototype) override;

    using ScriptRunner =
        std::function<std::wstring(const std::string& chunk, TextInput& effect, Render::RenderSection& section)>;
    static void setScriptRunner(ScriptRunner runner);

    TextInput();
    ~TextInput() override;

    // Offers dropped text files to the text input.
    void createResource() override;
    // The text image with its origin at the alignment's corner; per character, every character through
    // the object's filters and output, and no image. The whole-text image is kept: a later frame whose
    // drawing would read the same values gets a copy of it instead of a new drawing.
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override;
    // The text itself (at most 100 characters, line feeds shown as ⏎), or the effect's own name.
    std::wstring getDisplayName() const override;
    bool itemCommand(ItemCommandRequest& request) override;
    bool canDropFile(const std::vector<std::wstring>& paths) const override;
    // 自動スクロール has a row only for the whole text, 移動座標上に表示 only per character.
    void updateItemVisibility() override;

    // The text with every script tag replaced by its chunk's output (the text unchanged without tags).
    std::wstring expandText(Render::RenderSection& section);
    // One tag's chunk: "=expression" shows the expression's value. A failure is logged; the result is then
    // empty.
    std::wstring expandScript(const std::wstring& chunk, Render::RenderSection& section);

    // Frames of an object long enough for its last character to appear: floor(rate × T / scale + 1e-9),
    // at least 1; 0 when every character shows at once. Measured without a section (first point values, time 0).
    std::int32_t fittedLength(std::int32_t rate, std::int32_t scale) const;

    // Items in declaration order. 文字装飾, 文字揃え, B and I share one row of the setting window.
    EffectItemNumber size{items, L"サイズ", 40, 1, 1000, 0.01};
    EffectItemNumber spacing{items, L"字間", 0, -500, 500, 0.01};
    EffectItemNumber lineSpacing{items, L"行間", 0, -500, 500, 0.01};
    EffectItemNumber displaySpeed{items, L"表示速度", 0, 0, 100, 0.01};
    EffectItemFontSelect font{items, L"フォント"};
    EffectItemColor textColor{items, L"文字色", 0xffffff};
    EffectItemColor decorationColor{items, L"影・縁色", 0x000000};
    EffectItemSelectButton decoration{items, L"文字装飾", 0, decorationList(), 0.0f, 0.4f};
    EffectItemSelectButton alignment{items, L"文字揃え", 0, alignmentList(), 0.4f, 0.8f};
    EffectItemCheckButton bold{items, L"B", false, 0.8f, 0.9f};
    EffectItemCheckButton italic{items, L"I", false, 0.9f, 1.0f};
    EffectItemText text{items, L"テキスト"};
    EffectItemCheck perCharacter{items, L"文字毎に個別オブジェクト", false};
    EffectItemCheck autoScroll{items, L"自動スクロール", false};
    EffectItemCheck onPath{items, L"移動座標上に表示", false};
    EffectItemCheck fitLength{items, L"オブジェクトの長さを自動調節", false};

private:
    // The text renderer's arguments: everything of the effect that shapes the text's pixels.
    struct DrawArguments {
        std::wstring text, family;
        float size = 0, outline = 0, shadow = 0;
        bool rounded = false, bold = false, italic = false, vertical = false;
        float lines = 0, spacing = 0, lineSpacing = 0;
        double seconds = 0, speed = 0;
        std::array<float, 4> textColor{}, decorationColor{};
        bool operator==(const DrawArguments&) const = default;
    };
    // The whole-text image drawn last, kept for the next frame; defined with the drawing.
    struct KeptImage;

    // The family the フォント value names; throws for a value the list lacks (unless the item holds the
    // family it read but this machine lacks, which the renderer then replaces).
    std::wstring fontFamily() const;
    // The renderer's arguments for the text; without a section the items' first points and the time 0.
    DrawArguments drawArguments(std::wstring shown, std::wstring family, Render::RenderSection* section) const;
    // The renderer (borrowed: the arguments must outlive it).
    static std::unique_ptr<Media::TextDraw> makeTextDraw(const DrawArguments& arguments);
    void drawPerCharacter(Media::TextDraw& draw, const Alignment& align, Render::RenderSection& section);
    // A text image too large to draw whole (laid out by `layout`, width × height): only the part that can
    // reach the frame, placed where it lies in the whole image; kept in `keep` when there is one.
    void drawSeenPart(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                      const Alignment& align, Media::TextDraw& layout, std::uint32_t width, std::uint32_t height,
                      std::size_t lineCount, KeptImage* keep);
    // Sets the object's length so that its last character appears (kinds 4 and 5 keep the dragged edge).
    void fitObjectLength(ItemCommandRequest& request);

    mutable std::wstring displayName_;
    std::wstring expanded_;
    std::unique_ptr<KeptImage> kept_;
};

}  // namespace Effect
