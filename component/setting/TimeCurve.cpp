/*
 * Converts a time curve between its value list and control points, evaluates it, and carries out
 * the pointer's edits. A drag takes a part and index such as hitTest returns, places that part
 * with moveAnchor relative to its state at the press, then corrects it with limitAnchor. The point
 * functions rely on the points being in ascending x, which addPoint restores by sorting. Nothing
 * is kept between calls: the caller owns the points and the drag's start.
 */
#include "component/setting/TimeCurve.h"

#include <algorithm>
#include <cmath>

#include "system/Math.h"

namespace Component::TimeCurve {

namespace {

// The distance in x that limitAnchor keeps between a middle point and its neighbours, and
// addPoint's step when it looks for a free x.
constexpr double kGap = 1e-7;

// Handles with equal x and y lie on the diagonal, so the progress equals the time.
std::vector<ControlAnchor> straight() { return {{0, 0, 0.25, 0.25}, {1, 1, 0.25, 0.25}}; }

double bezier(double p0, double p1, double p2, double p3, double u) {
    const double v = 1 - u;
    return v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
}

// The handle length that stays inside the unit square on the handle's two sides: the larger of the two.
double keepInside(double at, double length) {
    // a is the length that fits forwards, b the one that fits backwards, both with their sign. At
    // 0.8 with length 0.5 they are 0.2 and 0.5, and 0.5 is returned: the handle has to fit on one
    // side only.
    const double a = std::clamp(at + length, 0.0, 1.0) - at;
    const double b = at - std::clamp(at - length, 0.0, 1.0);
    return std::abs(b) < std::abs(a) ? a : b;
}

}  // namespace

bool isWellFormed(const std::vector<double>& values) {
    if (values.size() < 4 || values.size() % 4 != 0) return false;
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

std::vector<ControlAnchor> fromValues(const std::vector<double>& values) {
    if (!isWellFormed(values)) return straight();
    // Four values are only the handles, first point then last; the points themselves are the
    // corners (0, 0) and (1, 1).
    if (values.size() == 4) return {{0, 0, values[0], values[1]}, {1, 1, values[2], values[3]}};
    std::vector<ControlAnchor> points;
    // Points are taken as listed, without sorting or limiting.
    for (std::size_t i = 0; i + 3 < values.size(); i += 4)
        points.push_back({values[i], values[i + 1], values[i + 2], values[i + 3]});
    return points;
}

std::vector<double> toValues(const std::vector<ControlAnchor>& points) {
    if (points.size() < 2) return {};
    const bool finite = std::all_of(points.begin(), points.end(), [](const ControlAnchor& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.hx) && std::isfinite(p.hy);
    });
    if (!finite) return {};
    if (points.size() == 2) {
        const ControlAnchor& a = points[0];
        const ControlAnchor& b = points[1];
        // The short form has no room for positions, so it is used only when both ends are exactly
        // at the corners; otherwise even two points are written as eight values.
        if (a.x == 0 && a.y == 0 && b.x == 1 && b.y == 1) {
            // Any handles on the diagonal draw the same straight line, not just those of 0.25, so
            // all of them are stored as the empty list.
            if (a.hx == a.hy && b.hx == b.hy) return {};
            return {a.hx, a.hy, b.hx, b.hy};
        }
    }
    std::vector<double> values;
    values.reserve(points.size() * 4);
    for (const ControlAnchor& p : points) values.insert(values.end(), {p.x, p.y, p.hx, p.hy});
    return values;
}

double evaluate(const std::vector<ControlAnchor>& points, double t) {
    if (points.size() < 2) return t;
    // Starts with the last segment, which also serves a t beyond the last point. A t equal to a
    // point's x uses the segment that ends there.
    std::size_t k = points.size() - 2;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i + 1].x >= t) {
            k = i;
            break;
        }
    const ControlAnchor& a = points[k];
    const ControlAnchor& b = points[k + 1];
    // Each handle is added at its segment's start and subtracted at its end. The u found for time
    // t on the x curve is then put into the y curve.
    const double u = System::Math::solveCubicBezierX(a.x, a.x + a.hx, b.x - b.hx, b.x, t, 1e-6);
    return bezier(a.y, a.y + a.hy, b.y - b.hy, b.y, u);
}

double Plot::toCurveX(double px) const { return (px - kMargin) / std::max(w, 1); }
// Pixel y grows downwards: pixel 10 is progress 1, and pixel 10 + h is progress 0.
double Plot::toCurveY(double py) const { return 1 - (py - kMargin) / std::max(h, 1); }
std::int32_t Plot::sampleCount() const { return std::max(w / 3, 1); }

Hit hitTest(const std::vector<ControlAnchor>& points, const Plot& plot, double px, double py) {
    Hit hit;
    if (points.size() < 2) return hit;
    // Whole pixels, kept in floating point: a point stored far outside the square (or a handle reaching
    // there) lies beyond any integer and must not turn into a near one.
    double best = 12;
    const auto n = static_cast<std::int32_t>(points.size());
    // Truncating makes distances such as 3.1 and 3.9 equal. Since a later candidate must be
    // strictly nearer, the order of the tests below settles such ties: outgoing handle, incoming
    // handle, then the point.
    const auto distance = [&](double x, double y) { return std::trunc(std::hypot(px - x, py - y)); };
    for (std::int32_t i = 0; i < n; ++i) {
        const ControlAnchor& p = points[static_cast<std::size_t>(i)];
        const double sx = plot.toPixelX(p.x), sy = plot.toPixelY(p.y);
        const double dx = plot.w * p.hx, dy = -plot.h * p.hy;
        // The last point has no outgoing handle and the first no incoming one, as no segment lies
        // there.
        if (i < n - 1) {
            const double d = distance(sx + dx, sy + dy);
            if (d < best) best = d, hit = {kOutHandle, i};
        }
        if (i > 0) {
            const double d = distance(sx - dx, sy - dy);
            if (d < best) best = d, hit = {kInHandle, i};
        }
        const double d = distance(sx, sy);
        if (d < best) best = d, hit = {(i == 0 || i == n - 1) ? kEndPoint : kMiddlePoint, i};
    }
    return hit;
}

void moveAnchor(std::vector<ControlAnchor>& points, const Plot& plot, Part part, std::int32_t i,
                const ControlAnchor& start, double dx, double dy, bool shift) {
    const auto n = static_cast<std::int32_t>(points.size());
    if (n < 2 || i < 0 || i >= n || part == kNone) return;
    // At least 1, so that an empty plot does not divide by zero.
    const double w = std::max(plot.w, 1), h = std::max(plot.h, 1);
    ControlAnchor& p = points[static_cast<std::size_t>(i)];
    const auto shiftHandle = [&] {
        if (!shift) return;
        // Compared in pixels, not curve units, so the axis kept is the one that looks longer on
        // the plot; a tie keeps the horizontal one.
        if (std::abs(static_cast<float>(h * p.hy)) <= std::abs(static_cast<float>(w * p.hx)))
            p.hy = 0;
        else
            p.hx = 0;
    };
    switch (part) {
        case kEndPoint:
            p.y = start.y - dy / h;
            break;
        case kMiddlePoint:
            // Zeroes the smaller movement, or dy on a tie, so the point slides along one axis.
            if (shift) (std::abs(dx) < std::abs(dy) ? dx : dy) = 0;
            p.x = start.x + dx / w;
            p.y = start.y - dy / h;
            break;
        case kInHandle:
            // The incoming handle is drawn mirrored, so both signs are reversed: 20 pixels to the
            // left on a plot 200 wide lengthen hx by 0.1.
            p.hx = start.hx - dx / w;
            p.hy = start.hy + dy / h;
            shiftHandle();
            break;
        case kOutHandle:
            p.hx = start.hx + dx / w;
            p.hy = start.hy - dy / h;
            shiftHandle();
            break;
        case kNone:
            return;
    }
}

void limitAnchor(std::vector<ControlAnchor>& points, std::int32_t i) {
    const auto n = static_cast<std::int32_t>(points.size());
    if (n < 2 || i < 0 || i >= n) return;
    ControlAnchor& p = points[static_cast<std::size_t>(i)];
    if (i == 0) {
        p.x = 0;
    } else if (i == n - 1) {
        p.x = 1;
    } else {
        double low = points[static_cast<std::size_t>(i - 1)].x + kGap;
        double high = points[static_cast<std::size_t>(i + 1)].x - kGap;
        // Neighbours closer than two gaps leave no room; both bounds become the middle, because
        // std::clamp needs low <= high.
        if (low > high) low = high = (low + high) / 2;
        p.x = std::clamp(p.x, low, high);
    }
    // Must come before the handle limits, which measure from p.y.
    p.y = std::clamp(p.y, 0.0, 1.0);
    // Written as a negation so that NaN becomes 0 too.
    if (!(p.hx >= 0)) p.hx = 0;
    if (i == 0) {
        p.hx = std::min(p.hx, 1.0);
        // Only the forward side counts here: with y 0.75, a hy of 0.5 is cut to 0.25. The last
        // point below is limited on its backward side instead.
        p.hy = std::clamp(p.y + p.hy, 0.0, 1.0) - p.y;
    } else if (i == n - 1) {
        p.hx = std::min(p.hx, 1.0);
        p.hy = p.y - std::clamp(p.y - p.hy, 0.0, 1.0);
    } else {
        p.hx = keepInside(p.x, p.hx);
        p.hy = keepInside(p.y, p.hy);
    }
}

void dragAnchor(std::vector<ControlAnchor>& points, const Plot& plot, Part part, std::int32_t i,
                const ControlAnchor& start, double dx, double dy, bool shift) {
    // Without this, limitAnchor would still change point i although nothing was dragged.
    if (part == kNone) return;
    moveAnchor(points, plot, part, i, start, dx, dy, shift);
    limitAnchor(points, i);
}

double snap(double value, const std::vector<double>& candidates, std::int32_t pixels) {
    if (candidates.empty()) return value;
    double nearest = candidates.front();
    for (double c : candidates)
        if (std::abs(c - value) < std::abs(nearest - value)) nearest = c;
    // With 200 pixels, a distance of 0.03 is 6 pixels and snaps, while 0.05 is 10 and leaves the
    // value alone.
    return pixels * std::abs(nearest - value) < 8 ? nearest : value;
}

void addPoint(std::vector<ControlAnchor>& points, double x, double y) {
    const double clamped = std::isfinite(x) ? std::clamp(x, kGap, 1 - kGap) : kGap;
    y = std::clamp(y, 0.0, 1.0);
    // The clamp has already dealt with infinities, so only NaN gets here.
    if (!std::isfinite(y)) y = 0;
    const auto taken = [&](double at) {
        return std::any_of(points.begin(), points.end(), [at](const ControlAnchor& p) { return p.x == at; });
    };
    x = clamped;
    while (taken(x) && x > 0 && x < 1) x += kGap;
    // The steps upwards reached the end, so the search runs down from the same place. If that
    // fails too, the point shares its x with another.
    if (!(x > 0 && x < 1)) {
        x = clamped;
        while (taken(x) && x > 0 && x < 1) x -= kGap;
        if (!(x > 0 && x < 1)) x = clamped;
    }
    // Taken before the insertion: a third point gets 1/5 = 0.2. Its hy of 0 makes the curve level
    // there.
    const double handle = 1.0 / static_cast<double>(points.size() + 3);
    points.push_back({x, y, handle, 0});
    // Indices of points behind the new one go up by one.
    std::stable_sort(points.begin(), points.end(),
                     [](const ControlAnchor& a, const ControlAnchor& b) { return a.x < b.x; });
}

bool deletePoint(std::vector<ControlAnchor>& points, std::int32_t index) {
    const auto n = static_cast<std::int32_t>(points.size());
    // Also refuses every index in a list of fewer than three points.
    if (index <= 0 || index >= n - 1) return false;
    points.erase(points.begin() + index);
    return true;
}

}  // namespace Component::TimeCurve
