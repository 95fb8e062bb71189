#pragma once
// Control::EditTextLines: the layout of an edit field's text kept line by line, so that an edit lays out
// only the lines it touched. A line keeps its layout while its text stays the same, wherever the lines
// around it move; the field's width and height, its hit testing and its drawing go through the lines, and
// drawing takes only the lines in view. Positions and coordinates are those of one layout of the whole
// text (lines a line height apart, top line at 0). The text holds no carriage returns (the field makes
// them line feeds). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/TextLayout.h"

namespace Control {

class EditTextLines {
public:
    // Brings the lines up to the text: what lies before the first changed character and after the last
    // keeps its lines; the lines between are laid out afresh. Another format lays out every line.
    void update(const std::shared_ptr<const Platform::Text::TextFormat>& format, const std::wstring& text);

    std::uint32_t lineCount() const { return static_cast<std::uint32_t>(lines_.size()); }
    // The widest line with its trailing white space, and every line's height.
    float width() const { return width_; }
    float height() const { return static_cast<float>(lines_.size()) * lineHeight_; }
    // Lines laid out since the lines were made: what an edit cost.
    std::uint64_t laidOutLines() const { return laidOut_; }

    Platform::Text::HitTestMetrics hitTestTextPosition(std::uint32_t position) const;
    Platform::Text::HitTestMetrics hitTestPoint(float x, float y, bool* trailing, bool* inside) const;
    // One box per line the range covers (an empty part of a line gives none), moved by the origin; only
    // the lines from top to bottom (text coordinates).
    std::vector<Platform::Text::HitTestMetrics> hitTestTextRange(std::uint32_t position, std::uint32_t length,
                                                                 float top, float bottom) const;
    // Each line from top to bottom (text coordinates) with the top of its line.
    void forEachLine(float top, float bottom,
                     const std::function<void(const Platform::Text::TextLayout&, float lineTop)>& draw) const;

private:
    struct Line {
        std::uint32_t start = 0, end = 0;  // end: the line feed or the text's end
        std::shared_ptr<Platform::Text::TextLayout> layout;
        float width = 0;
    };
    std::size_t lineOf(std::uint32_t position) const;
    Line makeLine(const std::wstring& text, std::uint32_t start, std::uint32_t end);
    void visibleLines(float top, float bottom, std::size_t& first, std::size_t& last) const;

    std::shared_ptr<const Platform::Text::TextFormat> format_;
    std::wstring text_;
    std::vector<Line> lines_;
    float lineHeight_ = 0, width_ = 0;
    std::uint64_t laidOut_ = 0;
};

}  // namespace Control
