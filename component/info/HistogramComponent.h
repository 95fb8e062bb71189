#pragma once
// Component::HistogramComponent: the docked panel "ヒストグラム" ("Window.graph.histogram") with the luminance,
// red, green and blue histograms of the frame last rendered for the edit preview, each with its minimum,
// maximum, average and median in percent of full scale.
//
// Three threads meet: the main thread copies the frame (updateHistogramFrame) and posts the analysis to
// the event service's worker, which draws each histogram into its pane's CPU image under the pane's mutex;
// event command 14 brings the main thread back, which turns the images into bitmaps and texts. The panes'
// analysis state is shared with the posted task, so a task still running when the panel goes writes into
// state that outlives it. Posting cancels queued analyses: only the running one and the newest frame stay.
// Hidden, the panel analyses nothing and keeps its last results. One instance (System::Singleton).

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "media/ImageBuffer.h"
#include "system/EventInstance.h"
#include "window/WindowClientRenderTarget.h"
#include "window/control/AreaControl.h"
#include "window/control/LayoutControl.h"
#include "window/control/TitleHeaderControl.h"

namespace Media {
class PreviewImage;
}
namespace Platform::Draw2d {
class Bitmap;
}

namespace Component {

class HistogramComponent;

// One histogram's figures, in percent of full scale.
struct HistogramStatistics {
    float minimum = 0, maximum = 0, average = 0, median = 0;
};

// The analysis of one channel: its bins (summing to 8192) and figures. A colour (0, 0, 255) measures blue,
// (0, 255, 0) green, (255, 0, 0) red, any other the luminance. Pixels are 4 bytes, red first.
struct HistogramResult {
    std::array<float, 256> bins{};
    HistogramStatistics statistics;
};
HistogramResult computeHistogram(const Media::ImageBuffer& image, const std::array<std::uint8_t, 3>& color);

// What a pane's analysis leaves for the main thread, shared with the posted task.
struct HistogramPane {
    explicit HistogramPane(std::array<std::uint8_t, 3> color);
    // The analysis into the 256 × 256 image (one bar a bin, in the pane's colour) and the figures.
    void drawHistogram(const Media::ImageBuffer& frame);

    std::mutex mutex;
    Media::ImageBuffer image{Media::ImageFormat::kRGBA};
    HistogramStatistics statistics;
    const std::array<std::uint8_t, 3> color;
};

class HistogramControl : public Window::WindowControlRenderTarget {
public:
    HistogramControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    void procPaint() override;

    std::shared_ptr<Platform::Draw2d::Bitmap> bitmap;
};

class HistogramTextControl : public Window::WindowControlRenderTarget {
public:
    HistogramTextControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    void procPaint() override;

    std::wstring text;
};

class HistogramComponent : public Window::ControlPanel, public Event::EventInstance {
public:
    static constexpr const wchar_t* kTitle = L"ヒストグラム";
    static constexpr const char* kConfigId = "Window.graph.histogram";
    static constexpr std::size_t kPaneCount = 4;

    HistogramComponent();
    ~HistogramComponent() override;

    // A frame the edit preview has shown: copied and analysed on the worker (nothing while hidden or for
    // an empty image).
    void updateHistogramFrame(const Media::PreviewImage& image);
    // The same for a frame the caller holds (4 bytes a pixel, red first).
    void updateHistogramFrame(const Media::ImageBuffer& frame);
    // Command 14 on the main thread: the panes' images become their bitmaps and texts, then a repaint.
    void publishResults();
    // The statistics column's width: the widest label, ": 100.0" and 10 pixels.
    static std::int32_t measureLabelWidth();
    // "最小: %5.1f" and the three others, one a line.
    static std::wstring formatStatistics(const HistogramStatistics& statistics);

    void procContextMenu(int x, int y) override;
    void recreateClient() override;

    std::array<std::shared_ptr<HistogramPane>, kPaneCount> panes;
    Control::TitleHeaderControl header;
    Control::AreaControl area;
    std::array<std::unique_ptr<Control::LayoutControl>, kPaneCount> layouts;
    std::array<std::unique_ptr<HistogramControl>, kPaneCount> graphs;
    std::array<std::unique_ptr<HistogramTextControl>, kPaneCount> texts;
    std::int32_t labelWidth;
};

}  // namespace Component
