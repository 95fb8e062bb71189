/*
 * Cuts a text at its line feeds, gives each line its own layout, and translates between whole-text
 * positions and the layout of a single line. update builds the line list and has to run before the
 * hit tests, which need at least one line to look into. Queries find a line by binary search over
 * the line starts or by dividing a height by the common line height, put the question to that
 * line's layout, and shift the answer back to whole-text terms.
 */
#include "window/control/EditTextLines.h"

#include <algorithm>
#include <cmath>

#include "window/control/ControlText.h"

namespace Control {

// format_ must be set first. The line feed at end stays out of the layout, so a blank line is laid
// out as empty text.
EditTextLines::Line EditTextLines::makeLine(const std::wstring& text, std::uint32_t start, std::uint32_t end) {
    Line line;
    line.start = start;
    line.end = end;
    line.layout = makeTextLayout(format_, text.substr(start, end - start));
    line.width = line.layout->metrics().widthIncludingTrailingWhitespace;
    ++laidOut_;
    return line;
}

// Formats are compared by pointer, so an equal format held in another object still lays out every
// line again.
void EditTextLines::update(const std::shared_ptr<const Platform::Text::TextFormat>& format, const std::wstring& text) {
    const auto size = static_cast<std::uint32_t>(text.size());
    if (format != format_ || lines_.empty()) {
        format_ = format;
        lineHeight_ = makeTextLayout(format_, L"")->metrics().height;
        lines_.clear();
        std::uint32_t start = 0;
        // A text ending in a line feed gets an empty last line: "a\n" gives [0, 1) and [2, 2), so
        // the caret has a line to stand on.
        for (;;) {
            const std::size_t feed = text.find(L'\n', start);
            const std::uint32_t end = feed == std::wstring::npos ? size : static_cast<std::uint32_t>(feed);
            lines_.push_back(makeLine(text, start, end));
            if (end >= size) break;
            start = end + 1;
        }
    } else {
        // The changed part: the old text's [prefix, oldSize - suffix) became the new one's
        // [prefix, size - suffix).
        const auto oldSize = static_cast<std::uint32_t>(text_.size());
        const std::uint32_t shorter = std::min(oldSize, size);
        std::uint32_t prefix = 0;
        while (prefix < shorter && text_[prefix] == text[prefix]) ++prefix;
        if (prefix == oldSize && prefix == size) return;
        // Capped at what the prefix left over, so that the two never count a character twice: "aa"
        // to "aaa" has prefix 2 and suffix 0.
        std::uint32_t suffix = 0;
        while (suffix < shorter - prefix && text_[oldSize - 1 - suffix] == text[size - 1 - suffix]) ++suffix;
        // The old lines from the one holding the first changed character to the one holding the last give
        // way to the new text's lines over the same stretch; the lines after them only move.
        const std::size_t first = lineOf(prefix), last = lineOf(oldSize - suffix);
        const std::uint32_t from = lines_[first].start;
        const auto delta = static_cast<std::int64_t>(size) - static_cast<std::int64_t>(oldSize);
        const auto until = static_cast<std::uint32_t>(lines_[last].end + delta);
        std::vector<Line> made;
        for (std::uint32_t start = from;;) {
            const std::size_t feed = text.find(L'\n', start);
            const std::uint32_t end =
                feed == std::wstring::npos ? size : std::min(static_cast<std::uint32_t>(feed), until);
            made.push_back(makeLine(text, start, end));
            if (end >= until) break;
            start = end + 1;
        }
        // These indices count the old list, so the shift has to come before the erase and insert.
        for (std::size_t i = last + 1; i < lines_.size(); ++i) {
            lines_[i].start = static_cast<std::uint32_t>(lines_[i].start + delta);
            lines_[i].end = static_cast<std::uint32_t>(lines_[i].end + delta);
        }
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first),
                     lines_.begin() + static_cast<std::ptrdiff_t>(last + 1));
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(made.begin()),
                      std::make_move_iterator(made.end()));
    }
    // The comparison above needs the old text, so it is replaced last. The width is taken afresh
    // over all lines because the widest one may have shrunk or gone.
    text_ = text;
    width_ = 0;
    for (const Line& line : lines_) width_ = std::max(width_, line.width);
}

std::size_t EditTextLines::lineOf(std::uint32_t position) const {
    // The last line that starts at or before the position.
    const auto after = std::upper_bound(lines_.begin(), lines_.end(), position,
                                        [](std::uint32_t p, const Line& line) { return p < line.start; });
    return after == lines_.begin() ? 0 : static_cast<std::size_t>(after - lines_.begin() - 1);
}

Platform::Text::HitTestMetrics EditTextLines::hitTestTextPosition(std::uint32_t position) const {
    position = std::min<std::uint32_t>(position, static_cast<std::uint32_t>(text_.size()));
    const std::size_t i = lineOf(position);
    const Line& line = lines_[i];
    Platform::Text::HitTestMetrics m =
        line.layout->hitTestTextPosition(std::min(position, line.end) - line.start, false, nullptr, nullptr);
    m.textPosition += line.start;
    m.top += static_cast<float>(i) * lineHeight_;
    return m;
}

Platform::Text::HitTestMetrics EditTextLines::hitTestPoint(float x, float y, bool* trailing, bool* inside) const {
    std::size_t i = 0;
    if (lineHeight_ > 0 && y > 0) i = std::min(static_cast<std::size_t>(y / lineHeight_), lines_.size() - 1);
    const Line& line = lines_[i];
    const float lineTop = static_cast<float>(i) * lineHeight_;
    Platform::Text::HitTestMetrics m = line.layout->hitTestPoint(x, y - lineTop, trailing, inside);
    m.textPosition += line.start;
    m.top += lineTop;
    return m;
}

// first is included, last is not, and lines partly in view count: height 20 with top 30 and bottom
// 70 gives 1 to 4.
void EditTextLines::visibleLines(float top, float bottom, std::size_t& first, std::size_t& last) const {
    first = 0;
    last = lines_.size();
    if (lineHeight_ <= 0) return;
    first = static_cast<std::size_t>(std::clamp(std::floor(top / lineHeight_), 0.0f, float(lines_.size())));
    last = static_cast<std::size_t>(std::clamp(std::ceil(bottom / lineHeight_), 0.0f, float(lines_.size())));
}

std::vector<Platform::Text::HitTestMetrics> EditTextLines::hitTestTextRange(std::uint32_t position,
                                                                            std::uint32_t length, float top,
                                                                            float bottom) const {
    std::vector<Platform::Text::HitTestMetrics> out;
    const auto size = static_cast<std::uint32_t>(text_.size());
    const std::uint32_t from = std::min(position, size);
    // Added in 64 bits, so a huge length is cut to the text's end instead of wrapping round.
    const auto to = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{from} + length, size));
    std::size_t first = 0, last = 0;
    visibleLines(top, bottom, first, last);
    first = std::max(first, lineOf(from));
    last = std::min(last, lineOf(to) + 1);
    for (std::size_t i = first; i < last; ++i) {
        const Line& line = lines_[i];
        const std::uint32_t a = std::max(from, line.start), b = std::min(to, line.end);
        // Skips blank lines, and the line after the range when the range ends exactly at its
        // start.
        if (a >= b) continue;
        for (Platform::Text::HitTestMetrics m :
             line.layout->hitTestTextRange(a - line.start, b - a, 0, static_cast<float>(i) * lineHeight_)) {
            m.textPosition += line.start;
            out.push_back(m);
        }
    }
    return out;
}

void EditTextLines::forEachLine(
    float top, float bottom, const std::function<void(const Platform::Text::TextLayout&, float lineTop)>& draw) const {
    std::size_t first = 0, last = 0;
    visibleLines(top, bottom, first, last);
    for (std::size_t i = first; i < last; ++i) draw(*lines_[i].layout, static_cast<float>(i) * lineHeight_);
}

}  // namespace Control
