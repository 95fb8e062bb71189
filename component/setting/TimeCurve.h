#pragma once
// The time curve of a time-controlled number item as the time window edits it: control points, each with
// one tangent handle that points forward into the following segment and, mirrored, backward into the
// preceding one. The value list (the item's timeCurve, the presets' "params" line and the copy buffer)
// holds either the two handles of the end points (4 values) or x, y, handle x, handle y of every point.
//
// A list holding a number that is not finite is malformed: it reads as the default curve, and a curve is
// never written with one. Pure functions; any thread.

#include <cstdint>
#include <vector>

namespace Component::TimeCurve {

struct ControlAnchor {
    double x = 0, y = 0;    // time within the object and progress of the motion, 0 to 1
    double hx = 0, hy = 0;  // the handle; hx is kept at 0 or more
    friend bool operator==(const ControlAnchor&, const ControlAnchor&) = default;
};

// Which part of a point a pointer is over or a drag moves.
enum Part : std::uint32_t { kNone = 0, kEndPoint = 1, kMiddlePoint = 2, kInHandle = 3, kOutHandle = 4 };

// The points of a value list (the default straight curve for a list of any other shape).
std::vector<ControlAnchor> fromValues(const std::vector<double>& values);
// The value list of the points: none for fewer than two points or the straight default.
std::vector<double> toValues(const std::vector<ControlAnchor>& points);
// Whether the list reads as points of its own (4 or 4n values, all finite).
bool isWellFormed(const std::vector<double>& values);

// The progress at time t.
double evaluate(const std::vector<ControlAnchor>& points, double t);

// The plot of a control: 10 pixels of margin on every side; w and h are the plot size.
struct Plot {
    std::int32_t w = 0, h = 0;
    static constexpr std::int32_t kMargin = 10;
    // Pointer mapping with max(w, 1) and max(h, 1), so that a plot under one pixel maps to finite points.
    double toCurveX(double px) const;
    double toCurveY(double py) const;
    double toPixelX(double x) const { return kMargin + w * x; }
    double toPixelY(double y) const { return kMargin + (1 - y) * h; }
    // Curve samples for drawing: at least one segment, however narrow the plot.
    std::int32_t sampleCount() const;
};

struct Hit {
    Part part = kNone;
    std::int32_t index = -1;
};
Hit hitTest(const std::vector<ControlAnchor>& points, const Plot& plot, double px, double py);

// A drag of the part of point i by (dx, dy) control pixels from the point as it was at the press (start),
// before any limit. Nothing happens for fewer than two points.
void moveAnchor(std::vector<ControlAnchor>& points, const Plot& plot, Part part, std::int32_t i,
                const ControlAnchor& start, double dx, double dy, bool shift);
// Brings point i back inside its limits: its x between its neighbours, its y and its handle inside the unit
// square. Run after any snap, so that a snapped point's handle is limited where the point ends up.
void limitAnchor(std::vector<ControlAnchor>& points, std::int32_t i);
// moveAnchor, then limitAnchor.
void dragAnchor(std::vector<ControlAnchor>& points, const Plot& plot, Part part, std::int32_t i,
                const ControlAnchor& start, double dx, double dy, bool shift);

// The nearest candidate (a later one only when strictly nearer), taken when it lies under 8 pixels away.
double snap(double value, const std::vector<double>& candidates, std::int32_t pixels);

// Adds a point near (x, y) with a handle of 1 / (n + 3): x moves off any point with exactly that x.
void addPoint(std::vector<ControlAnchor>& points, double x, double y);
// Removes a middle point; end points stay. False when nothing was removed.
bool deletePoint(std::vector<ControlAnchor>& points, std::int32_t index);

}  // namespace Component::TimeCurve
