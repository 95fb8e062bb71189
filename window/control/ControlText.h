#pragma once
// What the text-showing controls share: the text formats of the style fonts, a text layout of a string,
// its size in whole pixels and drawing it into a control's window target.
//
// Layouts are drawn glyph by glyph as filled outlines in the brush, at the target's origin plus (x, y)
// (the layout's top left), inside the clip of the current draw scope. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "media/RenderTarget.h"
#include "media/RenderTargetWindow.h"
#include "platform/text/TextLayout.h"

namespace Control {

using Brush = Media::ComResource<Platform::Draw2d::SolidColorBrush>;

// The style fonts by their index in the program's text format list.
enum class StyleFont : std::size_t { Control = 0, Small = 1, EditControl = 2 };

// The format of the style font; throws when the resource container is missing or the format cannot be
// made.
std::shared_ptr<const Platform::Text::TextFormat> styleTextFormat(StyleFont font);

// A layout of the text in the 65536 × 65536 box ("Resource::TextLayout::create" on a failure).
std::shared_ptr<Platform::Text::TextLayout> makeTextLayout(
    const std::shared_ptr<const Platform::Text::TextFormat>& format, const std::wstring& text);

struct TextSize {
    std::int32_t width = 0, height = 0;
};
// The layout's width and height, each rounded up.
TextSize textSize(const Platform::Text::TextLayout& layout);

// The brush of a member of the window's set, made on first use.
inline const Platform::Draw2d::SolidColorBrush& brushOf(Brush& member) { return *member.createResource(); }

}  // namespace Control
