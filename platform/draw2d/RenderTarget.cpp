#include "platform/draw2d/RenderTarget.h"

#include <algorithm>
#include <cmath>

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

// Ellipse quarter arcs as cubics, clockwise from the angle's start point.
void appendEllipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    const double kx = rx * kKappa, ky = ry * kKappa;
    cairo_move_to(cr, cx + rx, cy);
    cairo_curve_to(cr, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    cairo_curve_to(cr, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    cairo_curve_to(cr, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    cairo_curve_to(cr, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    cairo_close_path(cr);
}

void appendRoundedRect(cairo_t* cr, const RoundedRect& r) {
    const double l = std::min(r.rect.left, r.rect.right), t = std::min(r.rect.top, r.rect.bottom);
    const double rt = std::max(r.rect.left, r.rect.right), b = std::max(r.rect.top, r.rect.bottom);
    // Radii larger than half the rectangle are limited to it, as the corners would otherwise overlap.
    const double rx = std::clamp<double>(std::fabs(r.radiusX), 0, (rt - l) / 2);
    const double ry = std::clamp<double>(std::fabs(r.radiusY), 0, (b - t) / 2);
    if (rx == 0 || ry == 0) {
        cairo_rectangle(cr, l, t, rt - l, b - t);
        return;
    }
    const double kx = rx * (1 - kKappa), ky = ry * (1 - kKappa);
    cairo_move_to(cr, l + rx, t);
    cairo_line_to(cr, rt - rx, t);
    cairo_curve_to(cr, rt - kx, t, rt, t + ky, rt, t + ry);
    cairo_line_to(cr, rt, b - ry);
    cairo_curve_to(cr, rt, b - ky, rt - kx, b, rt - rx, b);
    cairo_line_to(cr, l + rx, b);
    cairo_curve_to(cr, l + kx, b, l, b - ky, l, b - ry);
    cairo_line_to(cr, l, t + ry);
    cairo_curve_to(cr, l, t + ky, l + kx, t, l + rx, t);
    cairo_close_path(cr);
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
    cairo_set_line_width(cr, width);
    StrokeStyleProperties p;
    if (style) p = style->properties();
    cairo_set_line_cap(cr, capOf(p.startCap));
    cairo_set_line_join(cr, joinOf(p.lineJoin));
    cairo_set_miter_limit(cr, p.miterLimit);
    if (style && !style->dashes().empty()) {
        std::vector<double> dashes;
        for (float d : style->dashes()) dashes.push_back(static_cast<double>(d) * width);
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), static_cast<double>(p.dashOffset) * width);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    setSource(cr, brush);
    cairo_stroke(cr);
}

void RenderTarget::appendFigures(const Geometry& geometry, bool filledOnly) {
    cairo_t* cr = context_->cr;
    for (const auto& f : geometry.figures()) {
        if (filledOnly && !f.filled) continue;
        cairo_move_to(cr, f.start.x, f.start.y);
        for (const auto& s : f.segments) {
            if (s.cubic) {
                cairo_curve_to(cr, s.p[0].x, s.p[0].y, s.p[1].x, s.p[1].y, s.p[2].x, s.p[2].y);
            } else {
                cairo_line_to(cr, s.p[0].x, s.p[0].y);
            }
        }
        if (f.closed) cairo_close_path(cr);
    }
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
    cairo_rectangle(context_->cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    fillPath(brush);
}

void RenderTarget::drawRectangle(const Rect& r, const Brush& brush, float strokeWidth, const StrokeStyle* style) {
    if (!ready()) return;
    cairo_rectangle(context_->cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    strokePath(brush, strokeWidth, style);
}

void RenderTarget::fillRoundedRectangle(const RoundedRect& r, const Brush& brush) {
    if (!ready()) return;
    appendRoundedRect(context_->cr, r);
    fillPath(brush);
}

void RenderTarget::drawRoundedRectangle(const RoundedRect& r, const Brush& brush, float strokeWidth,
                                        const StrokeStyle* style) {
    if (!ready()) return;
    appendRoundedRect(context_->cr, r);
    strokePath(brush, strokeWidth, style);
}

void RenderTarget::fillEllipse(const Ellipse& e, const Brush& brush) {
    if (!ready()) return;
    appendEllipse(context_->cr, e.center.x, e.center.y, e.radiusX, e.radiusY);
    fillPath(brush);
}

void RenderTarget::drawEllipse(const Ellipse& e, const Brush& brush, float strokeWidth, const StrokeStyle* style) {
    if (!ready()) return;
    appendEllipse(context_->cr, e.center.x, e.center.y, e.radiusX, e.radiusY);
    strokePath(brush, strokeWidth, style);
}

void RenderTarget::drawLine(Point p0, Point p1, const Brush& brush, float strokeWidth, const StrokeStyle* style) {
    if (!ready()) return;
    cairo_move_to(context_->cr, p0.x, p0.y);
    cairo_line_to(context_->cr, p1.x, p1.y);
    strokePath(brush, strokeWidth, style);
}

void RenderTarget::fillGeometry(const Geometry& geometry, const Brush& brush) {
    if (!ready()) return;
    cairo_set_fill_rule(context_->cr,
                        geometry.fillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    appendFigures(geometry, true);
    fillPath(brush);
    cairo_set_fill_rule(context_->cr, CAIRO_FILL_RULE_WINDING);
}

void RenderTarget::drawGeometry(const Geometry& geometry, const Brush& brush, float strokeWidth,
                                const StrokeStyle* style) {
    if (!ready()) return;
    appendFigures(geometry, false);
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

HResult WindowTarget::resize(std::uint32_t width, std::uint32_t height) {
    if (drawing()) return E_WRONG_STATE;
    std::shared_ptr<Bitmap> buffer;
    HResult hr = Bitmap::create(std::max(width, 1u), std::max(height, 1u), SurfaceFormat::Bgra32Premultiplied, &buffer);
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
