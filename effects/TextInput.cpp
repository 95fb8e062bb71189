#include "effects/TextInput.h"

#include <array>

#include "effects/OptionList.h"

namespace Effect {

namespace {

constexpr std::array<TextInput::Decoration, 7> kDecorations{{
    {0, L"標準文字", 0.0f, 0.0f, true},
    {1, L"影付き文字", 0.0f, 1.0f, true},
    {2, L"影付き文字(薄)", 0.0f, 0.5f, true},
    {3, L"縁取り文字", 0.15f, 0.0f, true},
    {4, L"縁取り文字(細)", 0.075f, 0.0f, true},
    {5, L"縁取り文字(太)", 0.225f, 0.0f, true},
    {6, L"縁取り文字(角)", 0.075f, 0.0f, false},
}};

constexpr std::array<TextInput::Alignment, 18> kAlignments{{
    {0, L"左寄せ[上]", -0.5f, -0.5f, 0.0f, false},
    {1, L"中央揃え[上]", 0.0f, -0.5f, 0.5f, false},
    {2, L"右寄せ[上]", 0.5f, -0.5f, 1.0f, false},
    {3, L"左寄せ[中]", -0.5f, 0.0f, 0.0f, false},
    {4, L"中央揃え[中]", 0.0f, 0.0f, 0.5f, false},
    {5, L"右寄せ[中]", 0.5f, 0.0f, 1.0f, false},
    {6, L"左寄せ[下]", -0.5f, 0.5f, 0.0f, false},
    {7, L"中央揃え[下]", 0.0f, 0.5f, 0.5f, false},
    {8, L"右寄せ[下]", 0.5f, 0.5f, 1.0f, false},
    {9, L"縦書 上寄[右]", 0.5f, -0.5f, 0.0f, true},
    {10, L"縦書 中央[右]", 0.5f, 0.0f, 0.5f, true},
    {11, L"縦書 下寄[右]", 0.5f, 0.5f, 1.0f, true},
    {12, L"縦書 上寄[中]", 0.0f, -0.5f, 0.0f, true},
    {13, L"縦書 中央[中]", 0.0f, 0.0f, 0.5f, true},
    {14, L"縦書 下寄[中]", 0.0f, 0.5f, 1.0f, true},
    {15, L"縦書 上寄[左]", -0.5f, -0.5f, 0.0f, true},
    {16, L"縦書 中央[左]", -0.5f, 0.0f, 0.5f, true},
    {17, L"縦書 下寄[左]", -0.5f, 0.5f, 1.0f, true},
}};

}  // namespace

std::span<const TextInput::Decoration> TextInput::decorations() { return kDecorations; }

std::span<const TextInput::Alignment> TextInput::alignments() { return kAlignments; }

std::shared_ptr<const EffectItemSelect::SharedList> TextInput::decorationList() {
    static const OptionList list = makeOptionList(kDecorations, &Decoration::value, &Decoration::option);
    return list;
}

std::shared_ptr<const EffectItemSelect::SharedList> TextInput::alignmentList() {
    static const OptionList list = makeOptionList(kAlignments, &Alignment::value, &Alignment::option);
    return list;
}

TextInput::TextInput() {
    declare(kInput, kVideo, kVideo, L"", false);
    // Items whose change alters the display name, the object length or the rows of the block.
    displaySpeed.notifyOnChange = 1;
    text.notifyOnChange = 1;
    perCharacter.notifyOnChange = 1;
    fitLength.notifyOnChange = 1;
}

void TextInput::updateItemVisibility() {
    onPath.hasControl = perCharacter.value ? 1 : 0;
    autoScroll.hasControl = perCharacter.value ? 0 : 1;
}

}  // namespace Effect
