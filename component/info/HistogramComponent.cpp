/*
 * Counts how often each of the 256 levels of luminance, red, green and blue occurs in a frame, and
 * shows the four distributions as bar graphs with their minimum, maximum, average and median
 * beside them. A frame given to updateHistogramFrame is copied and posted as a task, in which
 * every pane counts the copy and draws its own image. publishResults, run through the histogram
 * update hook, then turns those images and figures into bitmaps and text and repaints. The pane's
 * mutex guards what the two steps share. While the panel is hidden, neither step does anything.
 */
#include "component/info/HistogramComponent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/PreviewImage.h"
#include "media/resource/ResourceService.h"
#include "system/EventService.h"
#include "system/Format.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/control/ControlText.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

// The width must stay at the number of bins, since drawHistogram uses the column as the bin index.
constexpr std::uint32_t kImageSize = 256;
// The bins of a frame add up to this whatever its size, so graphs of large and small frames
// compare. A perfectly even frame gives bars of 8192 / 256 = 32 pixels; a level holding 1/32 of
// the pixels already fills the height of 256.
constexpr float kBinTotal = 8192.0f;
constexpr std::size_t kStatisticsTextLimit = 512;

// The panes from top to bottom. The colour does two jobs: channelOf picks the measured channel
// from it, and drawHistogram tints the bars with it.
const std::array<std::array<std::uint8_t, 3>, HistogramComponent::kPaneCount> kPaneColors = {{
    {255, 255, 255},  // luminance
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
}};

// formatStatistics pairs these with the figures by index, so the order is fixed.
constexpr const wchar_t* kLabels[4] = {L"最小", L"最大", L"平均", L"中央"};

// Falls back to the given text when translation is off, the service does not exist or it has no
// name for the text.
std::wstring label(const wchar_t* text) {
    if (!Translate::translationActive) return text;
    const auto* translate = System::Singleton<Translate::TranslateService>::instance();
    const wchar_t* translated = translate ? translate->translateName(text) : nullptr;
    return translated ? translated : text;
}

// The statistics column is set in the edit-control font of the style, both when its width is measured
// and when it is drawn.
std::shared_ptr<const Platform::Text::TextFormat> statisticsFormat() {
    return Control::styleTextFormat(Control::StyleFont::EditControl);
}

// The channel a colour measures: 0 red, 1 green, 2 blue, 3 luminance.
int channelOf(const std::array<std::uint8_t, 3>& c) {
    // Only the three pure colours match; white, like any other colour, falls through to luminance.
    if (c[0] == 0 && c[1] == 0 && c[2] == 255) return 2;
    if (c[0] == 0 && c[1] == 255 && c[2] == 0) return 1;
    if (c[0] == 255 && c[1] == 0 && c[2] == 0) return 0;
    return 3;
}

// The three products of the luminance sum, looked up (the same floats as computed each time).
struct LumaTables {
    float red[256], green[256], blue[256];
    LumaTables() {
        for (int i = 0; i < 256; ++i) {
            red[i] = static_cast<float>(i) * 0.299f;
            green[i] = static_cast<float>(i) * 0.587f;
            blue[i] = static_cast<float>(i) * 0.114f;
        }
    }
};

std::uint32_t lumaOf(const std::uint8_t* pixel, const LumaTables& t) {
    const float luma = t.red[pixel[0]] + t.green[pixel[1]] + t.blue[pixel[2]];
    // Rounded and clamped because the result indexes the 256 counts.
    return static_cast<std::uint32_t>(std::clamp(std::round(luma), 0.0f, 255.0f));
}

bool paintable(const Window::WindowControlRenderTarget& c) {
    return c.visible && c.brushSet && c.target && c.controlRect.width >= 1 && c.controlRect.height >= 1;
}

}  // namespace

HistogramResult computeHistogram(const Media::ImageBuffer& image, const std::array<std::uint8_t, 3>& color) {
    HistogramResult result;
    // Widened before the multiplication: 65536 × 65536 in 32 bits would wrap to 0 and pass for an
    // empty image.
    const std::uint64_t count = std::uint64_t{image.width} * image.height;
    if (count == 0) return result;
    const int channel = channelOf(color);
    // Counted first, weighted once: adding 8192 ÷ N a pixel in float would drift on large frames.
    std::array<std::uint64_t, 256> counts{};
    // Started at the opposite ends, so that the first filled level sets both.
    std::uint32_t minimum = 255, maximum = 0;
    std::uint64_t sum = 0;
    static const LumaTables tables;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* pixel = image.row(y);
        // Pixels are read as four bytes with red, green and blue first; the fourth is not counted.
        // The row pointer is fetched anew for each line, so padding at a row's end is never
        // counted.
        if (channel < 3) {
            for (std::uint32_t x = 0; x < image.width; ++x, pixel += 4) ++counts[pixel[channel]];
        } else {
            for (std::uint32_t x = 0; x < image.width; ++x, pixel += 4) ++counts[lumaOf(pixel, tables)];
        }
    }
    // The extremes and the sum follow from the counts.
    for (std::uint32_t v = 0; v < 256; ++v) {
        if (counts[v] == 0) continue;
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
        sum += counts[v] * v;
    }
    // For 1920 × 1080 there are 2073600 pixels, so a level with 64800 of them gets 64800 × 8192 /
    // 2073600 = 256.
    const double weight = kBinTotal / static_cast<double>(count);
    // The median bin is the first at which half of the bins' total (4096 of 8192) is reached. It is found
    // on the counts: a sum of fractional bin weights can stay just under half where exactly half of the
    // pixels lie at or below a bin, and the median would jump to the next filled bin.
    std::uint64_t running = 0;
    int median = -1;
    for (std::size_t i = 0; i < 256; ++i) {
        result.bins[i] = static_cast<float>(static_cast<double>(counts[i]) * weight);
        running += counts[i];
        // Doubling the running count avoids halving an odd total: of 5 pixels, 2 are not enough (4
        // < 5) but 3 are (6 ≥ 5). With two pixels at level 10 and two at 200 the median is 10, the
        // lower one.
        if (median < 0 && 2 * running >= count) median = static_cast<int>(i);
    }
    HistogramStatistics& s = result.statistics;
    // The figures are percentages of the full level: 51 gives 20.0 and 255 gives 100.0.
    s.minimum = static_cast<float>(minimum * 100.0 / 255.0);
    s.maximum = static_cast<float>(maximum * 100.0 / 255.0);
    s.average = static_cast<float>(static_cast<double>(sum) * 100.0 / (static_cast<double>(count) * 255.0));
    s.median = static_cast<float>(std::max(median, 0) * 100.0 / 255.0);
    return result;
}

HistogramPane::HistogramPane(std::array<std::uint8_t, 3> color) : color(color) {
    image.allocate(kImageSize, kImageSize, kImageSize * 4);
    std::memset(image.data(), 0, image.size);
}

void HistogramPane::drawHistogram(const Media::ImageBuffer& frame) {
    // Counted before the lock is taken, so publishResults waits at most for the drawing, not for
    // the pass over the frame.
    const HistogramResult result = computeHistogram(frame, color);
    std::lock_guard lock(mutex);
    statistics = result.statistics;
    std::memset(image.data(), 0, image.size);
    // Lifts each colour channel to at least 96, so pure red becomes (255, 96, 96), while white
    // stays white.
    const std::uint8_t bar[4] = {static_cast<std::uint8_t>(color[0] | 0x60), static_cast<std::uint8_t>(color[1] | 0x60),
                                 static_cast<std::uint8_t>(color[2] | 0x60), 255};
    for (std::uint32_t x = 0; x < kImageSize; ++x) {
        // A bin can reach 8192, as in a frame of one single level. Without the limit of 256 the
        // unsigned start row below would wrap. A bin under 0.5 rounds to no bar.
        const auto h = static_cast<std::uint32_t>(std::min(std::round(result.bins[x]), 256.0f));
        for (std::uint32_t y = kImageSize - h; y < kImageSize; ++y) std::memcpy(image.row(y) + x * 4, bar, 4);
    }
}

// ---- the controls ----------------------------------------------------------------------------------------

HistogramControl::HistogramControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t w,
                                   std::int32_t h)
    : WindowControlRenderTarget(parent, x, y, w, h) {}

void HistogramControl::procPaint() {
    if (!paintable(*this)) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    // From here on coordinates count from the full rectangle, although the scope is opened on
    // controlRect.
    origin = {fullRect.left, fullRect.top};
    const std::int32_t w = fullRect.width, h = fullRect.height;
    const auto grey = [](float v) {
        const float color[4] = {v, v, v, 1.0f};
        return Resource::ColorBrush::create(color);
    };
    fillRectangle(0, 0, static_cast<float>(w), static_cast<float>(h), *grey(48 / 255.0f));
    // The guide lines go in before the bitmap, so bars cover them and the transparent rest lets
    // them through. The quarter lines lie symmetrically: for a width of 256 they fall at 64 and
    // 191.
    drawLine(w / 2, 0, w / 2, h, *grey(80 / 255.0f), 1, nullptr);
    const auto quarter = grey(64 / 255.0f);
    drawLine((w + 2) / 4, 0, (w + 2) / 4, h, *quarter, 1, nullptr);
    drawLine((3 * w - 2) / 4, 0, (3 * w - 2) / 4, h, *quarter, 1, nullptr);
    // There is no bitmap until the first publishResults that finds a render target; the grid then
    // stands alone.
    if (bitmap) drawBitmap(*bitmap, 1, 1, w - 1, h - 1, 1.0f, Platform::Draw2d::Interpolation::NearestNeighbor);
    drawRectangle(0, 0, w, h, Control::brushOf(brushSet->Border), 1, nullptr);
}

HistogramTextControl::HistogramTextControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                                           std::int32_t w, std::int32_t h)
    : WindowControlRenderTarget(parent, x, y, w, h) {}

void HistogramTextControl::procPaint() {
    if (!paintable(*this)) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    origin = {fullRect.left, fullRect.top};
    // Filled before the check for text, so an empty column still gets its background.
    fillRectangle(0, 0, static_cast<float>(fullRect.width), static_cast<float>(fullRect.height),
                  Control::brushOf(brushSet->Background));
    if (text.empty()) return;
    const auto layout = Control::makeTextLayout(statisticsFormat(), text);
    drawTextLayout(*layout, 4.0f, 2.0f, Control::brushOf(brushSet->Text));
}

// ---- the panel -------------------------------------------------------------------------------------------

std::int32_t HistogramComponent::measureLabelWidth() {
    const auto format = statisticsFormat();
    std::int32_t widest = 0;
    for (const wchar_t* text : kLabels)
        widest = std::max(widest, Control::textSize(*Control::makeTextLayout(format, label(text))).width);
    // ": 100.0" is the longest figure formatStatistics writes after a label. The 10 extra pixels
    // include the 4 by which the text is indented when drawn.
    return widest + Control::textSize(*Control::makeTextLayout(format, L": 100.0")).width + 10;
}

std::wstring HistogramComponent::formatStatistics(const HistogramStatistics& s) {
    // A language file may hold labels of any length; the column's text keeps to its limit.
    return System::formatLimited(kStatisticsTextLimit, std::wstring_view(L"%s: %5.1f\n%s: %5.1f\n%s: %5.1f\n%s: %5.1f"),
                                 label(kLabels[0]), s.minimum, label(kLabels[1]), s.maximum, label(kLabels[2]),
                                 s.average, label(kLabels[3]), s.median);
}

HistogramComponent::HistogramComponent()
    : ControlPanel(kTitle, kConfigId, Window::DefaultPlacement::hiddenCenter, Window::kCanFloat),
      header(&container, kTitle),
      area(&container, 0, Control::TitleHeaderControl::barHeight(), 0, 0),
      labelWidth(measureLabelWidth()) {
    acceptContextMenu = true;
    header.menuFiller = [this](Window::BaseMenu& menu) { fillWindowMenu(menu); };
    // A floating window's caption carries the title and its header is not shown: the panes take the
    // window from its top instead of leaving the header's band unpainted.
    if (isFloating()) area.y = 0;
    for (std::size_t i = 0; i < kPaneCount; ++i) {
        // Held by shared pointer because posted tasks keep the panes as well.
        panes[i] = std::make_shared<HistogramPane>(kPaneColors[i]);
        layouts[i] = std::make_unique<Control::LayoutControl>(&area, 0.0f, 0.25f * static_cast<float>(i), 1.0f,
                                                              0.25f * static_cast<float>(i + 1));
        // Graph and text split the strip at the same labelWidth from the right edge, so they meet
        // without a gap.
        graphs[i] = std::make_unique<HistogramControl>(layouts[i].get(), 0, 0, -labelWidth, 0);
        texts[i] = std::make_unique<HistogramTextControl>(layouts[i].get(), -labelWidth, 0, 0, 0);
    }
    if (Event::EventService* events = eventService()) {
        // The first hook reports whether the panel is on show, the second brings finished results
        // to the screen.
        events->setCommandHook(events->histogramVisibleHook, this, [this] { return !isHidden(); });
        events->setCommandHook(events->histogramUpdateHook, this, [this] { publishResults(); });
    }
    // Comes last, when all the child controls exist to be laid out.
    procMove();
}

HistogramComponent::~HistogramComponent() = default;

void HistogramComponent::updateHistogramFrame(const Media::PreviewImage& image) {
    if (isHidden()) return;
    image.read([this](const Media::ImageBuffer& frame) { updateHistogramFrame(frame); });
}

void HistogramComponent::updateHistogramFrame(const Media::ImageBuffer& frame) {
    // An empty frame has nothing to count (every figure would divide by zero pixels).
    if (isHidden() || frame.width == 0 || frame.height == 0) return;
    Event::EventService* events = eventService();
    if (!events) return;
    // The task runs after this call, when the caller's frame may be gone or changed, so it gets
    // its own copy. The copy has the same pitch, which lets one block copy take all rows with
    // their padding.
    auto copy = Media::ImageBuffer::makeShared(frame.format, frame.width, frame.height, frame.pitch);
    std::memcpy(copy->data(), frame.data(), std::size_t{frame.pitch} * frame.height);
    // Captures the pane pointers and the copy but not the panel, so a task still waiting when the
    // panel is destroyed or recreated has valid panes to draw into.
    events->postTask(Event::EventCommandType::UpdateHistogram, [shared = panes, copy] {
        for (const auto& pane : shared) pane->drawHistogram(*copy);
    });
}

void HistogramComponent::publishResults() {
    if (isHidden()) return;
    for (std::size_t i = 0; i < kPaneCount; ++i) {
        HistogramPane& pane = *panes[i];
        // Held for one pane at a time and released before the repaint below; it keeps the image
        // and the figures from the same frame.
        std::lock_guard lock(pane.mutex);
        // Without a render target the bitmap is left as it was, while the text is still brought up
        // to date.
        if (graphs[i]->target)
            graphs[i]->bitmap =
                pane.image.createRenderTargetBitmap(*graphs[i]->target, Platform::Draw2d::AlphaMode::Premultiplied);
        texts[i]->text = formatStatistics(pane.statistics);
    }
    procPaint();
}

void HistogramComponent::procContextMenu(int, int) {
    Window::PopupMenu menu;
    fillWindowMenu(menu);
    menu.show();
}

void HistogramComponent::recreateClient() {
    System::Singleton<HistogramComponent>::recreateInstance("Component::HistogramComponent");
}

}  // namespace Component
