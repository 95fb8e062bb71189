/*
 * Works out the preview's zoom percentages and frame rectangle, and keeps the scroll position
 * while a zoomed frame overflows its pane. Wheel and drag steps start from the stored zoom, or
 * from the given fit when that is below 1, and end in clampPreviewZoom. layoutPreviewImage turns
 * the percentage into a rectangle and, when bars are needed, into the content and page sizes in
 * the form PreviewScroll::show takes. The position kept there has the form the layout expects as
 * scrollX and scrollY.
 */
#include "component/preview/PreviewZoom.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Component {

std::int32_t clampPreviewZoom(std::int32_t zoom) { return std::clamp(zoom, kPreviewZoomMin, kPreviewZoomMax); }

// The result is not clamped, so a small pane can give a fit below the smallest zoom. A 1920 × 1080
// frame in an 800 × 600 pane gives 55 by height and 41 by width, hence 41.
std::int32_t fitPreviewZoom(std::int32_t w, std::int32_t h, std::int32_t areaW, std::int32_t areaH) {
    if (w <= 0 || h <= 0) return 100;
    const std::int64_t byHeight = std::int64_t{areaH} * 100 / h;
    const std::int64_t byWidth = std::int64_t{areaW} * 100 / w;
    return static_cast<std::int32_t>(std::min(byHeight, byWidth));
}

std::int32_t wheelPreviewZoom(std::int32_t zoom, std::int32_t fitZoom, std::int32_t delta) {
    const std::int32_t z = zoom < 1 ? fitZoom : zoom;
    const std::int32_t count = static_cast<std::int32_t>(kPreviewZoomSteps.size());
    std::int32_t index = count;
    for (std::int32_t i = 0; i < count; ++i) {
        // Going down finds the first step at or above z and takes the one before it; going up
        // takes the first step strictly above z. From 110 that gives 100 and 150, from 100 it
        // gives 75 and 150. Without a match the index stays at count, which the clamp below brings
        // back into the list, as it does a −1.
        if (delta < 0 ? kPreviewZoomSteps[i] >= z : kPreviewZoomSteps[i] > z) {
            index = delta < 0 ? i - 1 : i;
            break;
        }
    }
    index = std::clamp(index, 0, count - 1);
    return clampPreviewZoom(kPreviewZoomSteps[static_cast<std::size_t>(index)]);
}

std::int32_t dragPreviewZoom(std::int32_t startZoom, std::int32_t fitZoom, std::int32_t dy) {
    const std::int32_t s = dy / 2;  // truncated toward zero
    const std::int32_t z0 = startZoom < 1 ? fitZoom : startZoom;
    // A long drag up compounds past what an integer holds; far above the largest zoom it clamps the same.
    const double scaled = std::min(std::pow(1.01, -s) * z0, 2.0e9);
    std::int32_t z = static_cast<std::int32_t>(std::lround(scaled));
    // At small zooms 1 % rounds away: from 10 with s = −1, 10.1 rounds back to 10, so the result
    // is forced to 11.
    if (z == z0 && s != 0) z = s < 0 ? z0 + 1 : z0 - 1;
    return clampPreviewZoom(z);
}

std::vector<std::int32_t> parsePreviewZoomList(std::string_view text) {
    std::vector<std::int32_t> values;
    while (true) {
        const std::size_t comma = text.find(',');
        std::string_view entry = text.substr(0, comma);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) entry.remove_prefix(1);
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t' || entry.back() == '\r'))
            entry.remove_suffix(1);
        std::int32_t value = 0;
        const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), value);
        // The number must use up the whole entry, so "50%" is dropped, as is a value too large for
        // the type, which from_chars reports as an error.
        if (!entry.empty() && error == std::errc() && end == entry.data() + entry.size() && value >= 0)
            values.push_back(value);
        // This has to come before the advance below: npos + 1 wraps to 0, and the last entry would
        // be read again without end.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return values;
}

PreviewImageLayout layoutPreviewImage(std::int32_t w, std::int32_t h, std::int32_t areaW, std::int32_t areaH,
                                      std::int32_t zoom, std::int32_t scrollX, std::int32_t scrollY,
                                      std::int32_t barSize) {
    PreviewImageLayout out;
    if (w <= 0 || h <= 0) return out;
    const double W = areaW, H = areaH;
    if (zoom < 1) {
        // Compares the aspect ratios by cross-multiplying in 64 bits. For 1920 × 1080 in 800 × 600
        // that is 1152000 against 864000, so the width fills the pane, the height becomes 450 and
        // the frame lies from 75 to 525.
        if (std::int64_t{w} * areaH <= std::int64_t{h} * areaW) {
            const double width = double(w) * H / h;
            out.left = static_cast<float>((W - width) / 2);
            out.right = static_cast<float>((W + width) / 2);
            out.bottom = static_cast<float>(H);
        } else {
            const double height = double(h) * W / w;
            out.top = static_cast<float>((H - height) / 2);
            out.right = static_cast<float>(W);
            out.bottom = static_cast<float>((H + height) / 2);
        }
        return out;
    }
    // A stored zoom outside the steps (a hand-edited 1 to 9 percent, or beyond the top) shows at the limit.
    zoom = clampPreviewZoom(zoom);
    const double sw = w * zoom * 0.01, sh = h * zoom * 0.01;
    std::int32_t ox = (areaW - static_cast<std::int32_t>(sw)) / 2;
    std::int32_t oy = (areaH - static_cast<std::int32_t>(sh)) / 2;
    if (ox < 0 || oy < 0) {
        // Placed against the full pane, the strips under the bars would hide the frame's last pixels on
        // both axes for good: the view beside the bars is what is centred and scrolled.
        out.scrollBars = true;
        out.contentWidth = static_cast<std::int32_t>(std::lround(sw));
        out.contentHeight = static_cast<std::int32_t>(std::lround(sh));
        out.pageWidth = std::max(areaW - barSize, 1);
        out.pageHeight = std::max(areaH - barSize, 1);
        ox = (out.pageWidth - static_cast<std::int32_t>(sw)) / 2;
        oy = (out.pageHeight - static_cast<std::int32_t>(sh)) / 2;
        if (ox < 0) ox = -scrollX;
        if (oy < 0) oy = -scrollY;
    }
    out.left = static_cast<float>(ox);
    out.top = static_cast<float>(oy);
    out.right = static_cast<float>(ox + sw);
    out.bottom = static_cast<float>(oy + sh);
    return out;
}

namespace {

std::int32_t limit(std::int32_t value, std::int32_t content, std::int32_t page) {
    return std::clamp(value, 0, std::max(content - page, 0));
}

// The position whose view centre lies at the fraction of the content.
std::int32_t centredAt(double fraction, std::int32_t content, std::int32_t page) {
    return limit(static_cast<std::int32_t>(std::lround(fraction * content - page / 2.0)), content, page);
}

double centreFraction(std::int32_t position, std::int32_t content, std::int32_t page) {
    return content > 0 ? (position + page / 2.0) / content : 0.5;
}

}  // namespace

bool PreviewScroll::show(std::int32_t contentW, std::int32_t contentH, std::int32_t pageW, std::int32_t pageH) {
    if (shown && contentW == contentWidth && contentH == contentHeight) return false;
    // Both fractions come from the old sizes, so they are taken before those are overwritten. When
    // a content width of 1920 doubles under a page of 784 at x = 568, the fraction (568 + 392) /
    // 1920 = 0.5 moves x to 1528.
    const double fx = shown ? centreFraction(x, contentWidth, pageWidth) : 0.5;
    const double fy = shown ? centreFraction(y, contentHeight, pageHeight) : 0.5;
    shown = true;
    pageWidth = pageW;
    pageHeight = pageH;
    contentWidth = contentW;
    contentHeight = contentH;
    x = centredAt(fx, contentW, pageW);
    y = centredAt(fy, contentH, pageH);
    return true;
}

void PreviewScroll::resize(std::int32_t pageW, std::int32_t pageH) {
    if (!shown) return;
    const double fx = centreFraction(x, contentWidth, pageWidth);
    const double fy = centreFraction(y, contentHeight, pageHeight);
    pageWidth = pageW;
    pageHeight = pageH;
    x = centredAt(fx, contentWidth, pageW);
    y = centredAt(fy, contentHeight, pageH);
}

bool PreviewScroll::hide() {
    // Hiding also clears the position, so the next show starts centred again.
    if (!shown) return false;
    *this = {};
    return true;
}

bool PreviewScroll::scrollTo(std::int32_t newX, std::int32_t newY) {
    const std::int32_t nx = newX == x ? x : limit(newX, contentWidth, pageWidth);
    const std::int32_t ny = newY == y ? y : limit(newY, contentHeight, pageHeight);
    if (nx == x && ny == y) return false;
    x = nx;
    y = ny;
    return true;
}

}  // namespace Component
