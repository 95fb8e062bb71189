#include "platform/draw2d/RenderTarget.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/draw2d/CairoDetail.h"

namespace Platform::Draw2d {

namespace {

// The control distance of a cubic Bézier quarter circle of radius 1.
constexpr double kKappa = 0.5522847498307936;

void setMatrix(cairo_t* cr, const Matrix& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
    cairo_set_matrix(cr, &cm);
}

void setSource(cairo_t* cr, const Brush& brush) {
    const float opacity = brush.opacity();
    if (const auto* solid = dynamic_cast<const SolidColorBrush*>(&brush)) {
        const Color& c = solid->color();
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * opacity);
        return;
    }
    if (const auto* gradient = dynamic_cast<const LinearGradientBrush*>(&brush)) {
        const Point s = gradient->startPoint(), e = gradient->endPoint();
        cairo_pattern_t* p = cairo_pattern_create_linear(s.x, s.y, e.x, e.y);
        for (const auto& stop : gradient->stops()) {
            const Color& c = stop.color;
            cairo_pattern_add_color_stop_rgba(p, std::clamp(stop.position, 0.0f, 1.0f), c.r, c.g, c.b, c.a * opacity);
        }
        switch (gradient->extendMode()) {
            case ExtendMode::Clamp:
                cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
                break;
            case ExtendMode::Wrap:
                cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
                break;
            case ExtendMode::Mirror:
                cairo_pattern_set_extend(p, CAIRO_EXTEND_REFLECT);
                break;
        }
        cairo_set_source(cr, p);
        cairo_pattern_destroy(p);
        return;
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
}

cairo_line_cap_t capOf(CapStyle cap) {
    switch (cap) {
        case CapStyle::Flat:
            return CAIRO_LINE_CAP_BUTT;
        case CapStyle::Square:
            return CAIRO_LINE_CAP_SQUARE;
        case CapStyle::Round:
        case CapStyle::Triangle:
            return CAIRO_LINE_CAP_ROUND;
    }
    return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t joinOf(LineJoin join) {
    switch (join) {
        case LineJoin::Bevel:
            return CAIRO_LINE_JOIN_BEVEL;
        case LineJoin::Round:
            return CAIRO_LINE_JOIN_ROUND;
        case LineJoin::Miter:
        case LineJoin::MiterOrBevel:
            return CAIRO_LINE_JOIN_MITER;
    }
    return CAIRO_LINE_JOIN_MITER;
}

// A path gathered before cairo sees it. Cairo keeps device coordinates in 24.8 fixed point, which wraps
// past about 8.4 million pixels: a shape reaching that far (a position or size a script computed) would
// be drawn folded back over the target, a fill to the left landing on the right. When a point lies that
// far out, or is not a number, the path is cut to a box far outside every target first; inside the box,
// and so on every pixel, the shape is unchanged. Paths within the box go to cairo as they are.
class Path {
public:
    void moveTo(double x, double y) { commands_.push_back({Kind::Move, {x, 0, 0}, {y, 0, 0}}); }
    void lineTo(double x, double y) { commands_.push_back({Kind::Line, {x, 0, 0}, {y, 0, 0}}); }
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
        commands_.push_back({Kind::Curve, {x1, x2, x3}, {y1, y2, y3}});
    }
    void close() { commands_.push_back({Kind::Close, {0, 0, 0}, {0, 0, 0}}); }
    void rectangle(double x, double y, double w, double h) {
        moveTo(x, y);
        lineTo(x + w, y);
        lineTo(x + w, y + h);
        lineTo(x, y + h);
        close();
    }

    // Makes the path cairo's current path under the matrix; `fill`: its figures will be filled (and so
    // closed), otherwise stroked.
    void emit(cairo_t* cr, const Matrix& m, bool fill) const {
        if (withinLimit(m)) {
            for (const Command& c : commands_) {
                switch (c.kind) {
                    case Kind::Move:
                        cairo_move_to(cr, c.x[0], c.y[0]);
                        break;
                    case Kind::Line:
                        cairo_line_to(cr, c.x[0], c.y[0]);
                        break;
                    case Kind::Curve:
                        cairo_curve_to(cr, c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2]);
                        break;
                    case Kind::Close:
                        cairo_close_path(cr);
                        break;
                }
            }
            return;
        }
        // In device space, where the limit holds; the pen of a stroke still follows the matrix, as
        // cairo takes it when the path is stroked.
        cairo_matrix_t user;
        cairo_get_matrix(cr, &user);
        cairo_identity_matrix(cr);
        for (const Figure& f : deviceFigures(m)) {
            if (fill || f.closed) {
                const std::vector<D> polygon = clipPolygon(f.points);
                if (polygon.empty()) continue;
                cairo_move_to(cr, polygon[0].x, polygon[0].y);
                for (std::size_t i = 1; i < polygon.size(); ++i) cairo_line_to(cr, polygon[i].x, polygon[i].y);
                cairo_close_path(cr);
                continue;
            }
            bool open = false;
            for (std::size_t i = 1; i < f.points.size(); ++i) {
                D a = f.points[i - 1], b = f.points[i];
                if (!clipSegment(a, b)) {
                    open = false;
                    continue;
                }
                if (!open) cairo_move_to(cr, a.x, a.y);
                cairo_line_to(cr, b.x, b.y);
                // A cut end starts the next piece afresh.
                open = b.x == f.points[i].x && b.y == f.points[i].y;
            }
        }
        cairo_set_matrix(cr, &user);
    }

private:
    enum class Kind { Move, Line, Curve, Close };
    struct Command {
        Kind kind;
        double x[3], y[3];
    };
    struct D {
        double x, y;
    };
    struct Figure {
        std::vector<D> points;
        bool closed = false;
    };
    // 2^22: half the fixed-point range, leaving room for stroke widths and antialiasing.
    static constexpr double kLimit = 4194304.0;
    static constexpr int kCurveSteps = 64;

    static D apply(const Matrix& m, double x, double y) {
        return {x * m.m11 + y * m.m21 + m.dx, x * m.m12 + y * m.m22 + m.dy};
    }
    static bool inside(D p) { return std::fabs(p.x) <= kLimit && std::fabs(p.y) <= kLimit; }

    bool withinLimit(const Matrix& m) const {
        for (const Command& c : commands_) {
            const int n = c.kind == Kind::Curve ? 3 : c.kind == Kind::Close ? 0 : 1;
            for (int i = 0; i < n; ++i) {
                if (!inside(apply(m, c.x[i], c.y[i]))) return false;  // also false for NaN
            }
        }
        return true;
    }

    // The figures in device space with curves flattened; a figure with a point that is not a number is
    // left out (it has no shape to draw).
    std::vector<Figure> deviceFigures(const Matrix& m) const {
        std::vector<Figure> figures;
        bool bad = false;
        D current{0, 0}, start{0, 0};
        const auto finish = [&] {
            if (bad && !figures.empty()) figures.pop_back();
            bad = false;
        };
        const auto add = [&](D p) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) bad = true;
            figures.back().points.push_back(p);
            current = p;
        };
        for (const Command& c : commands_) {
            if (c.kind != Kind::Move && figures.empty()) {
                figures.emplace_back();
                figures.back().points.push_back(current);
            }
            switch (c.kind) {
                case Kind::Move:
                    finish();
                    figures.emplace_back();
                    add(apply(m, c.x[0], c.y[0]));
                    start = current;
                    break;
                case Kind::Line:
                    add(apply(m, c.x[0], c.y[0]));
                    break;
                case Kind::Curve: {
                    const D p0 = current, p1 = apply(m, c.x[0], c.y[0]), p2 = apply(m, c.x[1], c.y[1]),
                            p3 = apply(m, c.x[2], c.y[2]);
                    for (int i = 1; i <= kCurveSteps; ++i) {
                        const double t = static_cast<double>(i) / kCurveSteps, u = 1 - t;
                        const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
                        add({a * p0.x + b * p1.x + d * p2.x + e * p3.x, a * p0.y + b * p1.y + d * p2.y + e * p3.y});
                    }
                    break;
                }
                case Kind::Close:
                    figures.back().closed = true;
                    finish();
                    // Cairo goes on from the figure's start after a close.
                    current = start;
                    figures.emplace_back();
                    figures.back().points.push_back(current);
                    break;
            }
        }
        finish();
        return figures;
    }

    // Signed distance inside the box's side (0 left, 1 right, 2 top, 3 bottom); negative outside it.
    static double inner(int side, D p) {
        switch (side) {
            case 0:
                return p.x + kLimit;
            case 1:
                return kLimit - p.x;
            case 2:
                return p.y + kLimit;
            default:
                return kLimit - p.y;
        }
    }
    // Where the segment from `in` (inside the side) to `out` (outside) crosses it. Measured from the
    // inside end and put exactly on the side: from the far end the tiny remainder would be lost.
    static D crossing(int side, D in, D out) {
        const double vi = inner(side, in), vo = inner(side, out);
        const double t = vi / (vi - vo);
        D p{in.x + (out.x - in.x) * t, in.y + (out.y - in.y) * t};
        if (side < 2) {
            p.x = side == 0 ? -kLimit : kLimit;
        } else {
            p.y = side == 2 ? -kLimit : kLimit;
        }
        return p;
    }

    // The polygon cut to the box, side by side (the part of each side's half-plane kept); the winding of
    // every point inside the box is kept, so fills come out the same there.
    static std::vector<D> clipPolygon(std::vector<D> polygon) {
        for (int side = 0; side < 4 && !polygon.empty(); ++side) {
            std::vector<D> out;
            for (std::size_t i = 0; i < polygon.size(); ++i) {
                const D a = polygon[i], b = polygon[(i + 1) % polygon.size()];
                const bool aIn = inner(side, a) >= 0, bIn = inner(side, b) >= 0;
                if (aIn) out.push_back(a);
                if (aIn != bIn) out.push_back(aIn ? crossing(side, a, b) : crossing(side, b, a));
            }
            polygon = std::move(out);
        }
        return polygon;
    }

    // The part of the segment inside the box; false when none is.
    static bool clipSegment(D& a, D& b) {
        for (int side = 0; side < 4; ++side) {
            const bool aIn = inner(side, a) >= 0, bIn = inner(side, b) >= 0;
            if (!aIn && !bIn) return false;
            if (!aIn) a = crossing(side, b, a);
            if (!bIn) b = crossing(side, a, b);
        }
        return true;
    }

    std::vector<Command> commands_;
};

// Ellipse quarter arcs as cubics, clockwise from the angle's start point.
void appendEllipse(Path& path, double cx, double cy, double rx, double ry) {
    const double kx = rx * kKappa, ky = ry * kKappa;
    path.moveTo(cx + rx, cy);
    path.curveTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    path.curveTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    path.curveTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    path.curveTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    path.close();
}

void appendRoundedRect(Path& path, const RoundedRect& r) {
    const double l = std::min(r.rect.left, r.rect.right), t = std::min(r.rect.top, r.rect.bottom);
    const double rt = std::max(r.rect.left, r.rect.right), b = std::max(r.rect.top, r.rect.bottom);
    // Radii larger than half the rectangle are limited to it, as the corners would otherwise overlap.
    const double rx = std::clamp<double>(std::fabs(r.radiusX), 0, (rt - l) / 2);
    const double ry = std::clamp<double>(std::fabs(r.radiusY), 0, (b - t) / 2);
    if (rx == 0 || ry == 0) {
        path.rectangle(l, t, rt - l, b - t);
        return;
    }
    const double kx = rx * (1 - kKappa), ky = ry * (1 - kKappa);
    path.moveTo(l + rx, t);
    path.lineTo(rt - rx, t);
    path.curveTo(rt - kx, t, rt, t + ky, rt, t + ry);
    path.lineTo(rt, b - ry);
    path.curveTo(rt, b - ky, rt - kx, b, rt - rx, b);
    path.lineTo(l + rx, b);
    path.curveTo(l + kx, b, l, b - ky, l, b - ry);
    path.lineTo(l, t + ry);
    path.curveTo(l, t + ky, l + kx, t, l + rx, t);
    path.close();
}

// A figure whose every point is its start: it has no length at all.
bool withoutLength(const PathFigure& f) {
    const auto atStart = [&](const Point& p) { return p.x == f.start.x && p.y == f.start.y; };
    for (const auto& s : f.segments) {
        const int n = s.cubic ? 3 : 1;
        for (int i = 0; i < n; ++i) {
            if (!atStart(s.p[i])) return false;
        }
    }
    return true;
}

// `filledOnly`: the figures will be filled, so hollow ones are left out; otherwise they will be stroked.
void appendFigures(Path& path, const Geometry& geometry, bool filledOnly) {
    for (const auto& f : geometry.figures()) {
        if (filledOnly && !f.filled) continue;
        // A closed figure has no ends, so no caps: one without length strokes nothing. Cairo would draw
        // it as a dot under round caps, which only the ends of open figures (and dashes) may show.
        if (!filledOnly && f.closed && withoutLength(f)) continue;
        path.moveTo(f.start.x, f.start.y);
        for (const auto& s : f.segments) {
            if (s.cubic) {
                path.curveTo(s.p[0].x, s.p[0].y, s.p[1].x, s.p[1].y, s.p[2].x, s.p[2].y);
            } else {
                path.lineTo(s.p[0].x, s.p[0].y);
            }
        }
        if (f.closed) path.close();
    }
}

}  // namespace

namespace {

// The smallest rectangle holding both; an empty one adds nothing.
Rect unite(const Rect& a, const Rect& b) {
    if (b.width() <= 0 || b.height() <= 0) return a;
    if (a.width() <= 0 || a.height() <= 0) return b;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

}  // namespace

RenderTarget::RenderTarget() : context_(std::make_unique<Detail::CairoContext>()) {}
RenderTarget::~RenderTarget() = default;

std::shared_ptr<RenderTarget> RenderTarget::create() { return std::shared_ptr<RenderTarget>(new RenderTarget()); }

void RenderTarget::setTarget(std::shared_ptr<Bitmap> bitmap) {
    if (drawing_) {
        fail(E_WRONG_STATE);
        return;
    }
    target_ = std::move(bitmap);
}

Size RenderTarget::size() const {
    if (!target_) return {};
    return {static_cast<float>(target_->width()), static_cast<float>(target_->height())};
}

void RenderTarget::fail(HResult hr) {
    if (error_ == S_OK) error_ = hr;
}

void RenderTarget::beginDraw() {
    if (drawing_) {
        fail(E_WRONG_STATE);
        return;
    }
    drawing_ = true;
    clips_ = 0;
    drawn_ = Rect{};
    if (!target_) {
        fail(E_NOT_INITIALIZED);
        return;
    }
    context_->cr = cairo_create(target_->surface().surface);
    if (cairo_status(context_->cr) != CAIRO_STATUS_SUCCESS) fail(E_OUTOFMEMORY);
}

HResult RenderTarget::endDraw() {
    if (!drawing_) {
        HResult hr = error_ != S_OK ? error_ : E_WRONG_STATE;
        error_ = S_OK;
        return hr;
    }
    if (cairo_t* cr = context_->cr) {
        if (clips_ > 0) fail(E_WRONG_STATE);
        for (; clips_ > 0; --clips_) cairo_restore(cr);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) fail(E_FAIL);
        cairo_surface_flush(target_->surface().surface);
        cairo_destroy(cr);
        context_->cr = nullptr;
    }
    drawing_ = false;
    clips_ = 0;
    const HResult hr = error_;
    error_ = S_OK;
    return hr;
}

bool RenderTarget::ready() {
    if (!prepared()) return false;
    cairo_t* cr = context_->cr;
    // The clip in the target's pixels bounds what the step can change.
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_identity_matrix(cr);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_set_matrix(cr, &user);
    const auto w = static_cast<double>(target_->width()), h = static_cast<double>(target_->height());
    const Rect area{
        static_cast<float>(std::clamp(std::floor(x1), 0.0, w)), static_cast<float>(std::clamp(std::floor(y1), 0.0, h)),
        static_cast<float>(std::clamp(std::ceil(x2), 0.0, w)), static_cast<float>(std::clamp(std::ceil(y2), 0.0, h))};
    drawn_ = unite(drawn_, area);
    return true;
}

bool RenderTarget::prepared() {
    if (!drawing_) {
        fail(E_WRONG_STATE);
        return false;
    }
    if (!context_->cr) return false;  // the failure was kept by beginDraw
    setMatrix(context_->cr, transform_);
    cairo_set_antialias(context_->cr,
                        antialias_ == AntialiasMode::Aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    cairo_new_path(context_->cr);
    return true;
}

void RenderTarget::fillPath(const Brush& brush) {
    setSource(context_->cr, brush);
    cairo_fill(context_->cr);
}

void RenderTarget::strokePath(const Brush& brush, float width, const StrokeStyle* style) {
    cairo_t* cr = context_->cr;
    if (!(width > 0)) {
        cairo_new_path(cr);
        return;
    }
    // The fixed point of cairo's device space also bounds how far a stroke may reach from its path: a pen
    // millions of pixels wide, or a miter that long, folds back like a far point. No target comes near
    // the bound, so a narrower pen there paints the same pixels.
    constexpr double kMaxPen = 262144.0, kMaxMiter = 4194304.0;
    const Matrix& m = transform_;
    const double scale = std::hypot(std::hypot(m.m11, m.m12), std::hypot(m.m21, m.m22));
    double pen = width;
    if (scale > 0 && pen * scale > kMaxPen) pen = kMaxPen / scale;
    cairo_set_line_width(cr, pen);
    StrokeStyleProperties p;
    if (style) p = style->properties();
    cairo_set_line_cap(cr, capOf(p.startCap));
    cairo_set_line_join(cr, joinOf(p.lineJoin));
    const double miterLimit =
        scale > 0 ? std::min<double>(p.miterLimit, std::max(1.0, kMaxMiter / (pen * scale))) : p.miterLimit;
    cairo_set_miter_limit(cr, miterLimit);
    if (style && !style->dashes().empty()) {
        std::vector<double> dashes;
        for (float d : style->dashes()) dashes.push_back(static_cast<double>(d) * width);
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), static_cast<double>(p.dashOffset) * width);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    // Under round joins curves go to the stroker as the lines that approximate them. Its curve offsetting
    // runs the inner edge of a curve tighter than half the pen through the centre and back out, and that
    // edge then cancels part of the outer one: a small circle under a wide round pen came out as a ring
    // instead of a disc. Lines with round joins cover what the pen sweeps, their outer edge as close to the
    // curve's as the flattening; other joins would show the lines' corners on the outside.
    if (p.lineJoin == LineJoin::Round) {
        cairo_path_t* flat = cairo_copy_path_flat(cr);
        if (flat->status == CAIRO_STATUS_SUCCESS) {
            cairo_new_path(cr);
            cairo_append_path(cr, flat);
        }
        cairo_path_destroy(flat);
    }
    setSource(cr, brush);
    cairo_stroke(cr);
}

void RenderTarget::clear(const Color* color) {
    if (!ready()) return;
    cairo_t* cr = context_->cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (color) {
        cairo_set_source_rgba(cr, color->r, color->g, color->b, color->a);
    } else {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
    }
    cairo_paint(cr);
    cairo_restore(cr);
}

void RenderTarget::fillRectangle(const Rect& r, const Brush& brush) {
    if (!ready()) return;
    Path path;
    path.rectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
    path.emit(context_->cr, transform_, true);
    fillPath(brush);
}

void RenderTarget::drawRectangle(const Rect& r, const Brush& brush, float strokeWidth, const StrokeStyle* style) {
    if (!ready()) return;
    Path path;
    path.rectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
    path.emit(context_->cr, transform_, false);
    strokePath(brush, strokeWidth, style);
}

void RenderTarget::fillRoundedRectangle(const RoundedRect& r, const Brush& brush) {
    if (!ready()) return;
    Path path;
    appendRoundedRect(path, r);
    path.emit(context_->cr, transform_, true);
    fillPath(brush);
}

void RenderTarget::drawRoundedRectangle(const RoundedRect& r, const Brush& brush, float strokeWidth,
                                        const StrokeStyle* style) {
    if (!ready()) return;
    Path path;
    appendRoundedRect(path, r);
    path.emit(context_->cr, transform_, false);
    strokePath(brush, strokeWidth, style);
}

void RenderTarget::fillEllipse(const Ellipse& e, const Brush& brush) {
    if (!ready()) return;
    Path path;
    appendEllipse(path, e.center.x, e.center.y, e.radiusX, e.radiusY);
    path.emit(context_->cr, transform_, true);
    fillPath(brush);
}

void RenderTarget::drawEllipse(const Ellipse& e, const Brush& brush, float strokeWidth, const StrokeStyle* style) {
    if (!ready()) return;
    Path path;
    appendEllipse(path, e.center.x, e.center.y, e.radiusX, e.radiusY);
    path.emit(context_->cr, transform_, false);
    strokePath(brush, strokeWidth, style);
}

void RenderTarget::drawLine(Point p0, Point p1, const Brush& brush, float strokeWidth, const StrokeStyle* style) {
    if (!ready()) return;
    Path path;
    path.moveTo(p0.x, p0.y);
    path.lineTo(p1.x, p1.y);
    path.emit(context_->cr, transform_, false);
    strokePath(brush, strokeWidth, style);
}

void RenderTarget::fillGeometry(const Geometry& geometry, const Brush& brush) {
    if (!ready()) return;
    cairo_set_fill_rule(context_->cr,
                        geometry.fillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    Path path;
    appendFigures(path, geometry, true);
    path.emit(context_->cr, transform_, true);
    fillPath(brush);
    cairo_set_fill_rule(context_->cr, CAIRO_FILL_RULE_WINDING);
}

void RenderTarget::drawGeometry(const Geometry& geometry, const Brush& brush, float strokeWidth,
                                const StrokeStyle* style) {
    if (!ready()) return;
    Path path;
    appendFigures(path, geometry, false);
    path.emit(context_->cr, transform_, false);
    strokePath(brush, strokeWidth, style);
}

void RenderTarget::drawBitmap(const Bitmap& bitmap, const Rect* destination, float opacity, Interpolation interpolation,
                              const Rect* source) {
    if (!ready()) return;
    cairo_t* cr = context_->cr;
    const Rect src =
        source ? *source : Rect{0, 0, static_cast<float>(bitmap.width()), static_cast<float>(bitmap.height())};
    const Rect dst = destination ? *destination : Rect{0, 0, src.width(), src.height()};
    if (src.width() <= 0 || src.height() <= 0 || dst.width() == 0 || dst.height() == 0) return;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(bitmap.surface().surface);
    // The pattern matrix maps the destination (user space) to the bitmap's pixels.
    const double sx = src.width() / dst.width(), sy = src.height() / dst.height();
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx, 0, 0, sy, src.left - dst.left * sx, src.top - dst.top * sy);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_filter(p, interpolation == Interpolation::NearestNeighbor ? CAIRO_FILTER_NEAREST
                                : interpolation == Interpolation::BoxAverage    ? CAIRO_FILTER_GOOD
                                                                                : CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_save(cr);
    cairo_rectangle(cr, dst.left, dst.top, dst.width(), dst.height());
    cairo_clip(cr);
    cairo_set_source(cr, p);
    cairo_paint_with_alpha(cr, std::clamp(opacity, 0.0f, 1.0f));
    cairo_restore(cr);
    cairo_pattern_destroy(p);
}

void RenderTarget::pushAxisAlignedClip(const Rect& rect, AntialiasMode mode) {
    if (!prepared()) return;
    cairo_t* cr = context_->cr;
    const Point a = transform_.apply({rect.left, rect.top}), b = transform_.apply({rect.right, rect.bottom});
    double l = std::min(a.x, b.x), t = std::min(a.y, b.y), r = std::max(a.x, b.x), btm = std::max(a.y, b.y);
    if (mode == AntialiasMode::Aliased) {
        // Whole pixels whose centres lie inside the rectangle.
        l = std::ceil(l - 0.5), t = std::ceil(t - 0.5), r = std::ceil(r - 0.5), btm = std::ceil(btm - 0.5);
    }
    // Held inside cairo's fixed-point range, as paths are: an edge at the far end of an int (a control
    // reaching past the last frame) would fold back over the target. No target reaches the bound, so the
    // held rectangle clips the same pixels. A bound that is no number clips everything away.
    static constexpr double kLimit = 4194304.0;
    const auto held = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -kLimit, kLimit); };
    l = held(l), t = held(t), r = held(r), btm = held(btm);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, l, t, std::max(0.0, r - l), std::max(0.0, btm - t));
    cairo_clip(cr);
    ++clips_;
}

Rect RenderTarget::clipBounds() const {
    const Size whole = size();
    if (!drawing_ || !context_ || !context_->cr) return {0, 0, whole.width, whole.height};
    cairo_t* cr = context_->cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double l = 0, t = 0, r = 0, b = 0;
    cairo_clip_extents(cr, &l, &t, &r, &b);
    cairo_restore(cr);
    return {static_cast<float>(std::max(0.0, l)), static_cast<float>(std::max(0.0, t)),
            static_cast<float>(std::min<double>(whole.width, r)),
            static_cast<float>(std::min<double>(whole.height, b))};
}

void RenderTarget::popAxisAlignedClip() {
    if (!drawing_ || clips_ == 0) {
        fail(E_WRONG_STATE);
        return;
    }
    cairo_restore(context_->cr);
    --clips_;
}

HResult WindowTarget::create(std::uint32_t width, std::uint32_t height, Presenter presenter,
                             std::shared_ptr<WindowTarget>* out) {
    std::shared_ptr<WindowTarget> target(new WindowTarget());
    target->presenter_ = std::move(presenter);
    HResult hr = target->resize(width, height);
    if (failed(hr)) return hr;
    *out = std::move(target);
    return S_OK;
}

namespace {
// The longest side Bitmap::create makes.
constexpr std::uint32_t kMaxBufferSide = 16384;
}  // namespace

HResult WindowTarget::resize(std::uint32_t width, std::uint32_t height) {
    if (drawing()) return E_WRONG_STATE;
    // A window larger than a bitmap can be (spread over many screens) keeps a buffer of the largest size:
    // it shows what fits from its top left, instead of failing to draw at all.
    std::shared_ptr<Bitmap> buffer;
    HResult hr = Bitmap::create(std::clamp(width, 1u, kMaxBufferSide), std::clamp(height, 1u, kMaxBufferSide),
                                SurfaceFormat::Bgra32Premultiplied, &buffer);
    if (failed(hr)) return hr;
    setTarget(std::move(buffer));
    fresh_ = true;
    return S_OK;
}

HResult WindowTarget::endDraw() {
    HResult hr = RenderTarget::endDraw();
    // A frame that failed is not shown, but its pixels were drawn: they count for the next one.
    unshown_ = unite(unshown_, drawnRect());
    if (succeeded(hr) && presenter_ && target()) {
        // A new back buffer holds none of the frame shown before: all of it is new.
        const Bitmap& frame = *target();
        const Rect whole{0, 0, static_cast<float>(frame.width()), static_cast<float>(frame.height())};
        presenter_(frame, fresh_ ? whole : unshown_);
        fresh_ = false;
        unshown_ = Rect{};
    }
    return hr;
}

}  // namespace Platform::Draw2d
