/*
 * Records figures through a sink and hands them to a path geometry in one step, with arcs and
 * quadratic curves turned into cubics on the way in. The building calls return no result; the
 * first error stays in error_ until close reports it. Only a successful close moves the figures
 * and fill mode into the geometry, so a failed build leaves it empty. A transformed geometry
 * copies its source's figures and maps their points once, at creation.
 */
#include "platform/draw2d/Geometry.h"

#include <algorithm>
#include <cmath>

namespace Platform::Draw2d {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

PathSegment cubic(Point a, Point b, Point c) {
    PathSegment s;
    s.cubic = true;
    s.p[0] = a, s.p[1] = b, s.p[2] = c;
    return s;
}

PathSegment line(Point p) {
    PathSegment s;
    s.p[0] = p;
    return s;
}

}  // namespace

Rect Geometry::bounds() const {
    bool any = false;
    Rect r;
    auto add = [&](Point p) {
        // The first point sets all four edges; growing from the default rectangle instead would
        // stretch the result to the origin.
        if (!any) {
            r = {p.x, p.y, p.x, p.y};
            any = true;
            return;
        }
        r.left = std::min(r.left, p.x), r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x), r.bottom = std::max(r.bottom, p.y);
    };
    for (const auto& f : figures()) {
        add(f.start);
        for (const auto& s : f.segments) {
            for (int i = 0; i < (s.cubic ? 3 : 1); ++i) add(s.p[i]);
        }
    }
    return r;
}

std::vector<PathSegment> arcToBeziers(Point from, const ArcSegment& arc) {
    std::vector<PathSegment> out;
    const Point to = arc.point;
    if (from == to) return out;
    double rx = std::fabs(arc.size.width), ry = std::fabs(arc.size.height);
    if (rx == 0 || ry == 0) {
        out.push_back(line(to));
        return out;
    }
    // The endpoint-to-centre conversion of an elliptical arc, in a frame where the ellipse is unrotated.
    const double phi = arc.rotationAngle * kPi / 180.0;
    const double c = std::cos(phi), s = std::sin(phi);
    const double hx = (from.x - to.x) / 2.0, hy = (from.y - to.y) / 2.0;
    const double x1 = c * hx + s * hy, y1 = -s * hx + c * hy;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // The radii cannot span the two points. With radius 5 and points 20 apart, lambda is 4, so
    // both radii double to 10 and the centre falls midway.
    if (lambda > 1) {
        const double k = std::sqrt(lambda);
        rx *= k, ry *= k;
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Rounding can bring num just below zero when the radii barely reach, and the square root
    // would then give NaN.
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    const bool clockwise = arc.sweepDirection == SweepDirection::Clockwise;
    const bool large = arc.arcSize == ArcSize::Large;
    // Two centres fit, one on each side of the chord. A small clockwise arc of radius 10 from (0,
    // 0) to (10, 10) keeps coef at 1, which puts the centre at (0, 10).
    if (large == clockwise) coef = -coef;
    const double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
    const double cx = c * cx1 - s * cy1 + (from.x + to.x) / 2.0;
    const double cy = s * cx1 + c * cy1 + (from.y + to.y) / 2.0;
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
    const double vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
    const double theta1 = angle(1, 0, ux, uy);
    // atan2 gives the shorter turn, so one in the wrong direction is moved by a full circle: 90°
    // becomes -270° for a counterclockwise arc.
    double delta = angle(ux, uy, vx, vy);
    // y grows downwards, so a growing angle turns clockwise on screen.
    if (clockwise && delta < 0) delta += 2 * kPi;
    if (!clockwise && delta > 0) delta -= 2 * kPi;

    // The small slack keeps a half circle at two pieces when rounding puts the quotient just above
    // 2.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9)));
    const double step = delta / pieces;
    // Control distance on the unit circle, about 0.5523 for a quarter turn; its sign follows step.
    const double t = 4.0 / 3.0 * std::tan(step / 4);
    auto pointAt = [&](double dx, double dy) {
        const double ex = rx * dx, ey = ry * dy;
        return Point{static_cast<float>(cx + c * ex - s * ey), static_cast<float>(cy + s * ex + c * ey)};
    };
    double a = theta1;
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        Point p1 = pointAt(ca - t * sa, sa + t * ca);
        Point p2 = pointAt(cb + t * sb, sb - t * cb);
        // The last piece ends on the exact end point, so rounding leaves no gap before the next
        // segment.
        Point p3 = i + 1 == pieces ? to : pointAt(cb, sb);
        out.push_back(cubic(p1, p2, p3));
        a = b;
    }
    return out;
}

bool GeometrySink::check(Point p) {
    if (!finite(p)) {
        if (error_ == S_OK) error_ = E_BAD_NUMBER;
        return false;
    }
    return true;
}

void GeometrySink::setFillMode(FillMode mode) {
    if (closed_ || inFigure_) {
        if (error_ == S_OK) error_ = E_WRONG_STATE;
        return;
    }
    fillMode_ = mode;
}

void GeometrySink::beginFigure(Point start, FigureBegin begin) {
    if (closed_ || inFigure_) {
        if (error_ == S_OK) error_ = E_WRONG_STATE;
        return;
    }
    // A bad start is recorded but the figure still opens, so the calls that follow stay paired;
    // close fails all the same.
    check(start);
    PathFigure f;
    f.start = start;
    f.filled = begin == FigureBegin::Filled;
    figures_.push_back(std::move(f));
    inFigure_ = true;
}

void GeometrySink::addLine(Point point) {
    if (closed_ || !inFigure_) {
        if (error_ == S_OK) error_ = E_WRONG_STATE;
        return;
    }
    if (check(point)) figures_.back().segments.push_back(line(point));
}

void GeometrySink::addLines(const Point* points, std::size_t count) {
    // A count of zero records no error, even outside a figure.
    for (std::size_t i = 0; i < count; ++i) addLine(points[i]);
}

void GeometrySink::addBezier(const BezierSegment& b) {
    if (closed_ || !inFigure_) {
        if (error_ == S_OK) error_ = E_WRONG_STATE;
        return;
    }
    if (check(b.point1) && check(b.point2) && check(b.point3))
        figures_.back().segments.push_back(cubic(b.point1, b.point2, b.point3));
}

void GeometrySink::addQuadraticBezier(const QuadraticBezierSegment& q) {
    if (closed_ || !inFigure_) {
        if (error_ == S_OK) error_ = E_WRONG_STATE;
        return;
    }
    if (!check(q.point1) || !check(q.point2)) return;
    auto& f = figures_.back();
    const Point p0 = f.segments.empty() ? f.start : f.segments.back().end();
    // A quadratic curve is the cubic whose control points lie two thirds of the way to its control point.
    const Point c1{p0.x + 2.0f / 3.0f * (q.point1.x - p0.x), p0.y + 2.0f / 3.0f * (q.point1.y - p0.y)};
    // From (0, 0) through (3, 3) to (6, 0), the cubic's control points are (2, 2) and (4, 2).
    const Point c2{q.point2.x + 2.0f / 3.0f * (q.point1.x - q.point2.x),
                   q.point2.y + 2.0f / 3.0f * (q.point1.y - q.point2.y)};
    f.segments.push_back(cubic(c1, c2, q.point2));
}

void GeometrySink::addArc(const ArcSegment& arc) {
    if (closed_ || !inFigure_) {
        if (error_ == S_OK) error_ = E_WRONG_STATE;
        return;
    }
    if (!check(arc.point) || !std::isfinite(arc.size.width) || !std::isfinite(arc.size.height) ||
        !std::isfinite(arc.rotationAngle)) {
        if (error_ == S_OK) error_ = E_BAD_NUMBER;
        return;
    }
    auto& f = figures_.back();
    const Point p0 = f.segments.empty() ? f.start : f.segments.back().end();
    // An arc ending where it starts adds no segment, and this is no error.
    for (auto& s : arcToBeziers(p0, arc)) f.segments.push_back(s);
}

void GeometrySink::endFigure(FigureEnd end) {
    if (closed_ || !inFigure_) {
        if (error_ == S_OK) error_ = E_WRONG_STATE;
        return;
    }
    figures_.back().closed = end == FigureEnd::Closed;
    inFigure_ = false;
}

// Marks the sink closed before looking at the errors, so a failed close is final too and a second
// call gives E_WRONG_STATE. A figure still open counts as an error, unless an earlier one is
// already kept. On success the sink also lets go of the geometry.
HResult GeometrySink::close() {
    if (closed_) return E_WRONG_STATE;
    closed_ = true;
    if (inFigure_ && error_ == S_OK) error_ = E_WRONG_STATE;
    if (error_ != S_OK) return error_;
    geometry_->figures_ = std::move(figures_);
    geometry_->fillMode_ = fillMode_;
    geometry_.reset();
    return S_OK;
}

std::shared_ptr<PathGeometry> PathGeometry::create() { return std::shared_ptr<PathGeometry>(new PathGeometry()); }

// opened_ is not cleared when the sink fails, so a geometry whose build failed stays empty for
// good. shared_from_this needs an owning shared_ptr, which create provides.
HResult PathGeometry::open(std::shared_ptr<GeometrySink>* sink) {
    if (opened_) return E_WRONG_STATE;
    opened_ = true;
    sink->reset(new GeometrySink(shared_from_this()));
    return S_OK;
}

std::shared_ptr<TransformedGeometry> TransformedGeometry::create(std::shared_ptr<const Geometry> source,
                                                                 const Matrix& matrix) {
    if (!source) return nullptr;
    std::shared_ptr<TransformedGeometry> g(new TransformedGeometry());
    g->matrix_ = matrix;
    // This is a snapshot: a source whose sink is not yet closed gives no figures here, and closing
    // it later does not add them.
    g->figures_ = source->figures();
    for (auto& f : g->figures_) {
        f.start = matrix.apply(f.start);
        for (auto& s : f.segments) {
            // Maps the two unused points of a line as well; end and bounds read only p[0] there.
            for (auto& p : s.p) p = matrix.apply(p);
        }
    }
    g->source_ = std::move(source);
    return g;
}

}  // namespace Platform::Draw2d
