#pragma once
// Component::EditLayerObjectControl: the object lane of the timeline, right of the layer headers and below
// the time ruler: one row per visible layer with the current scene's objects as bars along the frame
// axis. Here the user points at objects, selects them and starts every gesture of the timeline: moving,
// trimming, moving section points, moving the cursor, the rubber band, scrolling, zooming and changing
// the layer height. Each gesture that changes objects is one undo step: the group opens at the press,
// every drag step runs its own edit section, and the group is committed when the press ends.
//
// The class is split over several files by concern: EditLayerObjectControl.cpp (hit test, hover,
// presses, drag modes, wheel, tooltip, selection commands, listeners), EditLayerObjectMove.cpp (moves,
// trims, section points, snapping, collisions), EditLayerObjectDraw.cpp (drawing), EditLayerObjectDrop.cpp
// (file drops) and EditLayerObjectMenu.cpp (the context menu). What a left press does is decided by
// LanePressPlan from the press's facts; the frame arithmetic of snaps, clamps and collisions is
// LaneGeometry's, over the scene alone. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "component/LaneGeometry.h"
#include "component/LanePressPlan.h"
#include "component/LaneScale.h"
#include "edit/EditInstance.h"
#include "edit/ObjectRange.h"
#include "edit/undo/UndoInstance.h"
#include "media/RenderTarget.h"
#include "media/resource/ResourceService.h"
#include "system/EventInstance.h"
#include "window/WindowControl.h"

namespace Edit {
class LayerLane;
class Object;
class Scene;
class UpdateSection;
}  // namespace Edit

namespace Component {

class EditComponent;

class EditLayerObjectControl : public LaneModes,
                               public Edit::EditInstance,
                               public Undo::UndoInstance,
                               public Event::EventInstance,
                               public Window::WindowControlRenderTarget,
                               public Resource::FontResource,
                               public Resource::StrokeStyleResource {
public:
    // One dropped file at the layer and frame of the current scene; false when nothing handles its type.
    // lowestLayer gets the lowest layer the file took (its separated sound's, below its object). Shared with
    // the edit preview's drop, which has no lane.
    static bool dropFile(const std::wstring& path, std::int32_t layer, std::int32_t frame, std::int32_t& lowestLayer);
    // The files at the frame, the first at the layer and each next one on the layer below the lowest one the
    // file before took (its object's, or its separated sound's), each its own undo step with its sound. A file nothing
    // handles ends the drop with the error box and false; one that would pass the last layer an object may stand on
    // throws "invalid layer index." naming it, with the place given. The files before stay.
    static bool dropFiles(const std::vector<std::wstring>& files, std::int32_t layer, std::int32_t frame,
                          const char* place);

    // The hovered object, or (focus mark) the focus object with the section the setting window shows.
    struct ObjectMark {
        std::shared_ptr<Edit::Object> object;
        std::int32_t zone = Body;  // the focus mark keeps its section here (-1 until reported)
        std::int32_t point = -1;
        std::function<void(std::int32_t layer)> changed;
    };

    struct HitZone {
        std::int32_t zone = Body;
        std::int32_t point = -1;
    };

    // What a press keeps until it ends.
    struct DragState {
        LaneDragMode mode = LaneDragMode::None;
        bool pressedRightOfPoint = false;
        std::int32_t topLayer = 0;
        std::int32_t leftFrame = 0;
        std::int32_t pressLayer = 0;
        std::int32_t pressFrame = 0;
        std::int32_t appliedLayer = 0;
        std::int32_t appliedFrame = 0;
        std::vector<std::int32_t> keptFrames;  // trims: each selected object's edge at the press
        std::vector<std::int32_t> keptPoints;  // section drags: each selected object's point index
        std::int32_t zoom = 0;
        std::int32_t layerHeight = 0;
    };

    struct RubberBandState {
        std::int32_t left = 0, top = 0, right = 0, bottom = 0;
        std::int32_t originX = 0, originY = 0;
        std::int32_t width = 0, height = 0;
    };

    // Left edge at the header width, to the container's right and bottom. Throws the settings error
    // when style.conf lacks LayerSectionSize.
    EditLayerObjectControl(EditComponent* owner, Window::WindowControlParent* container, std::int32_t left,
                           std::int32_t top, std::int32_t width, std::int32_t height);
    ~EditLayerObjectControl() override;

    // --- hit test, hover, presses, drags, wheel, tooltip, selection (EditLayerObjectControl.cpp) ---
    void updateRowMetrics(std::int32_t height);
    std::shared_ptr<Edit::Object> hitTestObject(std::int32_t x, std::int32_t y) const;
    HitZone getHitZone(const Edit::Object& object, std::int32_t x) const;
    std::int32_t hitTestSectionPoint(const Edit::Object& object, std::int32_t x) const;
    void beginDrag(LaneDragMode mode, std::int32_t x, std::int32_t y);
    void endDrag();
    void selectAllObject();
    void selectObjectAfterCurrentFrame();
    void selectObjectBeforeCurrentFrame();
    void selectObjectOnCurrentFrame();

    void procMouseMove(int x, int y) override;
    void procMouseDrag(int x, int y) override;
    void procCaptureCancel() override;
    bool procCaptureKey(std::uint32_t virtualKey) override;
    void procKeyRelease() override;
    void procLeftDown(int x, int y) override;
    void procRightDown(int x, int y) override;
    void procMouseLeave() override;
    void procCaptureEnd() override;
    void procMouseWheel(int x, int y, std::int32_t delta) override;
    void procMouseHover() override;

    // Lane geometry on the current scene's view.
    std::int32_t frameAtX(std::int32_t x) const;
    std::int32_t xOfFrame(std::int32_t frame) const;
    std::int32_t layerAtY(std::int32_t y) const;

    // EditLayerObjectControl.cpp
    // A length as "%s%02d:%02d.%02d" (sign, minutes, seconds, hundredths, all truncated).
    static std::wstring formatLength(double seconds);
    // Frames of the scene as seconds; 0 for a scene without a frame rate.
    static double framesToSeconds(const Edit::Scene& scene, std::int64_t frames);

    // --- moves, trims, section points and snapping (EditLayerObjectMove.cpp) ---
    // The frame snapped to objects (selected ones included), the grid and the cursor when
    // LayerObjectMoveSnap is on; the context menu uses it.
    std::int32_t snapFrame(std::int32_t frame);

    // EditLayerObjectMove.cpp
    // Frames of snapping reach: 80000 / zoom + 1 (8 pixels and one frame).
    std::int32_t snapRadius() const;
    // LaneGeometry::findSnapFrame on the current scene; the grid counts only while the panel shows it.
    void findSnapFrame(std::int32_t frame, std::int32_t& offset, LaneGeometry::SnapOptions options);
    void snapDragFrame(std::int32_t& delta);
    void dragMoveObject(std::int32_t x, std::int32_t y);
    void moveSelectedObject(std::int32_t& layerDelta, std::int32_t& frameDelta);
    bool resolveMoveCollision(std::int32_t& layerDelta, std::int32_t& frameDelta, std::int32_t requested);
    void prepareTrimSelection(LaneGeometry::Edge edge);
    void prepareSectionSelection();
    // One trim step of the selection's start or end edge (with Shift, whole objects align on it); delta
    // becomes what the first selected object took.
    void moveObjectStartFrame(std::int32_t& delta);
    void moveObjectEndFrame(std::int32_t& delta);
    void moveObjectSectionFrame(std::int32_t& delta);
    // The selected objects that are (related) or are not the grabbed edge's touching neighbours move the
    // edge to base + delta as far as their own limits allow; the first object's step becomes delta.
    void applyObjectStartFrame(Edit::UpdateSection& section, std::int32_t base, std::int32_t& delta, bool related);
    void applyObjectEndFrame(Edit::UpdateSection& section, std::int32_t base, std::int32_t& delta, bool related);
    // The limits of one object on the current scene (LaneGeometry::clampStartTrim, clampEndTrim and
    // clampPointMove); a point drag with Shift moves the side of the point the press was on.
    void moveLayerObjectStartFrame(const Edit::Object& object, std::int32_t& delta) const;
    void moveLayerObjectEndFrame(const Edit::Object& object, std::int32_t& delta) const;
    void moveLayerObjectSectionFrame(const Edit::Object& object, bool shift, std::int32_t point,
                                     std::int32_t& delta) const;
    void notifyMediaTrim();
    void showMoveTimeTip();

    // --- drawing (EditLayerObjectDraw.cpp) ---
    void procPaint() override;
    void drawLayer(std::int32_t layer);
    // The player-position overlay line at the scene's play position.
    void drawPlayerCursor();
    // Puts back what the play cursor covered, when a picture is saved; returns whether one was.
    bool restorePlayerCursor();
    // Puts back what the play or drop cursor line covered, when one is on screen; returns whether it was.
    bool restoreOverlay();
    void drawDropCursor(std::int32_t frame);

    // --- file drops (EditLayerObjectDrop.cpp) ---
    bool procDragOver(int x, int y, Window::DropTarget::DropData* data) override;
    bool procDrop(int x, int y, Window::DropTarget::DropData* data) override;
    void procDragLeave() override;

    // --- the context menu (EditLayerObjectMenu.cpp) ---
    void procContextMenu(int x, int y) override;

    EditComponent* owner;
    Media::WindowTemporaryImage overlayImage;
    Edit::ObjectRange dragRange{{}};
    DragState drag;
    std::int32_t layerHeight = 0;
    std::int32_t sectionStripHeight = 0;  // LayerSectionSize: the section strip at the top of each row
    std::int32_t barTop = 0;              // sectionStripHeight + 1
    std::int32_t moveRowOffset = 0;       // 1 - sectionStripHeight
    std::int32_t nameTextTop = 0;
    ObjectMark hoverMark;
    ObjectMark focusMark;
    RubberBandState rubberBand;

private:
    void trimEdge(LaneGeometry::Edge edge, std::int32_t& delta);
    void applyTrim(Edit::UpdateSection& section, LaneGeometry::Edge edge, std::int32_t base, std::int32_t& delta,
                   bool related);
    LaneGeometry::PointShift pointShift(bool shift) const;
    void registerListeners();
    void clearHoverObject();
    void setDragState(LaneDragMode mode, std::int32_t x, std::int32_t y);
    void finishDrag(bool release);
    void dragView(const Edit::Scene& scene, int x, int y);

    // EditLayerObjectDrop.cpp
    // The frame a drop at lane x puts its objects at (snapped like a move).
    std::int32_t dropFrameAt(std::int32_t x);

    // EditLayerObjectControl.cpp
    void selectRubberBand();
    void selectWithinSelectionRange();
    void setFocusMark(const std::shared_ptr<Edit::Object>& object);
    void clearFocusMark();
    void watchControlKey();
    // The facts planLeftPress decides a press from; the steps that run its plan.
    PressFacts gatherPressFacts(const Edit::Scene& scene, const std::shared_ptr<Edit::Object>& object, int y) const;
    void runPressSelection(PressSelection step, Edit::Scene& scene, const std::shared_ptr<Edit::Object>& object, int x);
    void runPressGesture(const PressPlan& plan, Edit::Scene& scene, const std::shared_ptr<Edit::Object>& object, int x,
                         int y);
    void selectAlongLayer(PressSelection step, Edit::Scene& scene, const Edit::Object& object);
    // Ends the selection commands: the Control watch and selectionChanged when anything is selected.
    void announceSelection();
    std::int32_t pressX_ = 0;  // the lane point of the press (right drags report positions relative to it)
    std::int32_t pressY_ = 0;

public:
    // EditLayerObjectDraw.cpp
    // The layer the layer header shows as hovered (-1 when none); its row takes the hover colour.
    std::int32_t headerHoverLayer = -1;
    // Whether overlayImage holds the picture under a play or drop cursor line that is on screen.
    bool overlayActive = false;
    // Which line that is, and the frame of a drop line: a row drawn on its own puts the line back.
    bool overlayIsDrop = false;
    std::int32_t overlayDropFrame = 0;

private:
    // EditLayerObjectDraw.cpp
    // The row being drawn: its layer, its drawn width and height and the visible frames f0 .. f1.
    struct RowView {
        const Edit::Scene* scene = nullptr;
        std::int32_t layer = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        LaneScale scale;
        std::int32_t leftFrame = 0;
        std::int32_t rightFrame = 0;
        bool wideCursor = false;
        std::int32_t x(std::int64_t frame) const;
        // The middle of the frame's cell, where section marks stand with the wide cursor.
        std::int32_t midX(std::int64_t frame) const;
    };
    // Shown, with a target, a non-empty rectangle and a scene.
    bool canDraw() const;
    std::int32_t visibleRowCount() const;
    void drawRow(std::int32_t layer);
    void drawObject(const RowView& row, const Edit::Object& object, bool layerHidden, std::int32_t xs, std::int32_t xe);
    void drawRowObjects(const RowView& row, const Edit::LayerLane& lane, bool layerHidden);
    void drawRowCursor(const RowView& row);
    void drawHoverMark(const RowView& row);
    void drawFocusMark(const RowView& row);
    void drawLayerRange(const RowView& row, std::int32_t start, std::int32_t end, bool last);
    void drawTempoGrid(const RowView& row);
    bool drawWaveform(const RowView& row, const Edit::Object& object, std::int32_t xs, std::int32_t xe);
    void drawSectionMark(std::int32_t x, std::int32_t xMin, std::int32_t xMax, const Platform::Draw2d::Brush& brush);
    std::int32_t getSectionPointX(const RowView& row, const Edit::Object& object, std::int32_t point,
                                  std::int32_t offset) const;
};

}  // namespace Component
