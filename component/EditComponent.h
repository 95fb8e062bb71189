#pragma once
// Component::EditComponent: the timeline panel ("Window.edit", "レイヤー編集"). The current scene's
// layers run as rows from top to bottom and time from left to right: the time ruler above the object
// lane, the layer headers left of it, a scroll bar for layers and one for frames, the zoom gauge and the
// scene button in the corner. The panel keeps its view of the scene (left frame, top layer, zoom, layer
// height, visible and total ranges) in step with the scene, repaints exactly the parts an edit event
// names, and offers the scroll, zoom, layer-height and frame-range operations that the lane, the header,
// the display menu and the plug-in host call. One instance, a System::Singleton. Main thread only.
//
// Geometry, with T the top layer and h the layer height: frames and x follow the scene's LaneScale
// (its left frame and zoom); the y of layer n is (n - T) * h.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "edit/EditInstance.h"
#include "edit/FrameZoom.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "window/WindowClientRenderTarget.h"
#include "window/WindowControl.h"
#include "window/control/TextControls.h"

namespace Edit {
class Scene;
}

namespace Control {
class AreaControl;
class RectControl;
class ScrollBarControl;
class ZoomGaugeControl;
}  // namespace Control

namespace Component {

class EditLayerHeaderControl;
class EditLayerObjectControl;
class TimeGaugeControl;

class EditComponent : public Window::WindowClientRenderTarget, public Edit::EditInstance, public Event::EventInstance {
public:
    static constexpr wchar_t kTitle[] = L"レイヤー編集";
    static constexpr char kConfigId[] = "Window.edit";

    // The button in the corner cell: the current scene's name; a click opens the scene chooser, the
    // context menu the scene commands, the hover the scene's information.
    class SceneButtonControl : public Control::TextButtonControl {
    public:
        SceneButtonControl(EditComponent* owner, Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                           std::int32_t width, std::int32_t height);
        void procContextMenu(int x, int y) override;
        void procMouseHover() override;

        EditComponent* owner;
    };

    // An entry of the layer-height list (LayerHeightMenu0..9 of the style's Layout section).
    struct LayerHeightEntry {
        std::wstring label;
        std::int32_t height = 0;
    };

    // Throws "ini file parameter invalid format(int) or undefined." when style.conf lacks
    // TimeGaugeHeight, LayerHeaderWidth or LayerHeight.
    EditComponent();
    ~EditComponent() override;

    void procPaint() override;
    void procMove() override;
    void recreateClient() override;
    // The timeline's display switches and options, then the common window items.
    void fillWindowMenu(Window::BaseMenu& menu) override;
    // The tempo grid of the current scene; OK also makes the values the defaults of new scenes.
    void showGridTempDialog();
    // A popup of the project's scenes; choosing one makes it current.
    void showSceneMenu();

    // The scene the panel shows (the edit service's current scene; null without one).
    Edit::Scene* scene() const;

    // Scroll without recomputing the ranges; repaints what moved.
    void setScrollPosition(std::int32_t topLayer, std::int32_t leftFrame);
    // As setScrollPosition, then the cursor frame (clamped to the scene) and, unless -1, the current
    // layer. Returns whether anything changed.
    bool setViewAndCursor(std::int32_t topLayer, std::int32_t leftFrame, std::int32_t cursorFrame,
                          std::int32_t currentLayer);
    // The zoom (through the limiter); the frame stays at its x, or becomes the left edge.
    void setFrameZoom(const Edit::FrameZoom& zoom, std::int32_t frame, bool frameIsLeftEdge);
    void stepLayerHeight(std::int32_t steps);
    void setLayerHeight(std::int32_t height);
    // -1 leaves an end open.
    void setSelectFrameRange(std::int32_t start, std::int32_t end);
    // After edits: both scroll ranges recomputed, the cursor clamped, then a repaint.
    void refreshView();
    // The same without recomputing; one layer row (or the whole lane with -1).
    void updateView(std::int32_t layer);
    // The left frame while a drag is held at lane x outside the lane.
    std::int32_t getAutoScrollFrame(std::int32_t x) const;
    // What changed since the last paint, and so what a redraw paints.
    struct ViewChange {
        bool lane = false;    // the lane's content: one row (layer) or, with -1, the whole lane
        bool layers = false;  // the top or current layer: the vertical bar, the header and the lane
        bool frames = false;  // the left frame or the zoom: the horizontal bar, the ruler and the lane
        bool cursor = false;  // the cursor frame: as frames
        std::int32_t layer = -1;
    };
    void redraw(const ViewChange& change);
    // Grows the scene's lane list so that the layer at the total layer count exists (an edit section, so
    // it waits for readers). Run wherever the row count is computed, never by a paint: a paint during
    // playback would wait for a frame. Inside a section this thread holds it waits for the next count.
    void ensureLayerLanes();

    std::int32_t getLayerHeight() const { return layerHeight_; }
    std::int32_t getLayerHeaderWidth() const { return headerWidth_; }
    std::int32_t getTimeGaugeHeight() const { return rulerHeight_; }
    std::int32_t getVisibleFrames() const { return visibleFrames_; }
    std::int32_t getVisibleLayers() const { return visibleLayers_; }
    std::int32_t getTotalFrames() const { return totalFrames_; }
    // The furthest left frame the frames can be scrolled to: total less visible frames, or, for a scene
    // that reaches the end of the frame axis, where the scene's last frame stands under the lane's last
    // pixel.
    std::int32_t getLastLeftFrame() const { return lastLeftFrame_; }
    // The furthest top layer likewise: total less visible layers, or, when the rows stop at the last layer
    // an object may stand on, where that layer's row is the lane's last.
    std::int32_t getLastTopLayer() const { return lastTopLayer_; }
    std::int32_t getTotalLayers() const { return totalLayers_; }
    std::int32_t getMinLayerHeight() const { return minLayerHeight_; }
    std::int32_t getMaxLayerHeight() const { return maxLayerHeight_; }
    const std::vector<LayerHeightEntry>& getLayerHeightMenu() const { return layerHeightMenu_; }
    EditLayerObjectControl* getLane() const { return lane_.get(); }
    EditLayerHeaderControl* getHeader() const { return header_.get(); }
    TimeGaugeControl* getTimeGauge() const { return ruler_.get(); }
    SceneButtonControl* getSceneButton() const { return sceneButton_.get(); }
    Control::ScrollBarControl* getHorizontalScrollBar() const { return horizontalBar_.get(); }
    Control::ScrollBarControl* getVerticalScrollBar() const { return verticalBar_.get(); }
    Control::ZoomGaugeControl* getZoomGauge() const { return zoomGauge_.get(); }
    // The cursor frame moved through this window: Shift with MoveFrameSelectRangeMode extends the
    // frame-range selection from the anchor, otherwise the anchor follows.
    void updateSelectAnchor(std::int32_t frame);
    // Places the scroll-bar strip at the bottom or (displayScrollBarUp) at the top.
    void placeScrollStrip();

    // The timeline's settings (section "Edit" of mobrix2.ini).
    System::Config::Group config{"Edit"};
    System::Config::Int displayLayerRange{config, "DisplayLayerRange", 1};
    System::Config::Int tempoGrid{config, "TempoGrid", 0};
    System::Config::Int showMoveObjectTime{config, "ShowMoveObjectTime", 1};
    System::Config::Int layerWheelMode{config, "LayerWheelMode", 0};
    System::Config::Int displayObjectNameFromHead{config, "DisplayObjectNameFromHead", 0};
    System::Config::Int displayWaveform{config, "DisplayWaveform", 1};
    System::Config::Int hideObjectNameWaveform{config, "HideObjectNameWaveform", 0};
    System::Config::Int displayAbsoluteWaveform{config, "DisplayAbsoluteWaveform", 0};
    System::Config::Int displayScrollBarUp{config, "displayScrollBarUp", 0};
    System::Config::Int separateVideoAudio{config, "SeparateVideoAudio", 0};
    System::Config::Int displayFrameCursorWide{config, "DisplayFrameCursorWide", 1};
    System::Config::Int zoomFrameByCursorFrame{config, "ZoomFrameByCursorFrame", 1};

private:
    bool setFrameScroll(std::int32_t frame, bool recompute);
    bool setLayerScroll(std::int32_t layer, bool recompute);
    void applyFrameZoom(const Edit::FrameZoom& zoom);
    void applyLayerHeight(std::int32_t height);
    void loadLayerHeightMenu();
    void registerListeners();
    // The controls of the panel a repaint paints, in this order.
    struct ViewParts {
        bool gauge = false;
        bool horizontal = false;
        bool vertical = false;
        bool ruler = false;
        bool header = false;
        bool lane = false;
        bool button = false;
    };
    static constexpr ViewParts kAllParts{true, true, true, true, true, true, true};
    void repaintParts(const ViewParts& parts);

    std::int32_t visibleLayers_ = 0;
    std::int32_t visibleFrames_ = 0;
    std::int32_t totalLayers_ = 0;
    std::int32_t totalFrames_ = 0;
    std::int32_t lastLeftFrame_ = 0;
    std::int32_t lastTopLayer_ = 0;
    std::int32_t rulerHeight_ = 0;
    std::int32_t headerWidth_ = 0;
    std::int32_t defaultLayerHeight_ = 0;
    std::int32_t layerHeight_ = 0;
    std::int32_t minLayerHeight_ = 0;
    std::int32_t maxLayerHeight_ = 0;
    std::int32_t reportedVisibleFrames_ = -1;  // the visible frame count last announced
    std::int32_t lastCursorFrame_ = -1;
    std::int32_t lastCurrentLayer_ = -1;
    std::vector<LayerHeightEntry> layerHeightMenu_;

    System::Config::GroupBinding configBinding_{config};
    Window::ControlRect clientRect_;
    Window::WindowControlParent container_;
    // The parts in construction (and painting) order; released in reverse.
    std::unique_ptr<Control::AreaControl> rootLayout_;
    std::unique_ptr<Control::AreaControl> rulerRowLayout_;
    std::unique_ptr<Control::AreaControl> layerAreaLayout_;
    std::unique_ptr<Control::AreaControl> scrollStripLayout_;
    std::unique_ptr<Control::ScrollBarControl> verticalBar_;
    std::unique_ptr<Control::RectControl> corner_;
    std::unique_ptr<SceneButtonControl> sceneButton_;
    std::unique_ptr<TimeGaugeControl> ruler_;
    std::unique_ptr<EditLayerHeaderControl> header_;
    std::unique_ptr<EditLayerObjectControl> lane_;
    std::unique_ptr<Control::ZoomGaugeControl> zoomGauge_;
    std::unique_ptr<Control::ScrollBarControl> horizontalBar_;
};

}  // namespace Component
