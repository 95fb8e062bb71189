#pragma once
// Path geometry of the 2-D drawing layer: figures made of lines, elliptical arcs and Bézier curves,
// built through a sink (open, begin figure, add segments, end figure, close) and then filled or stroked
// by a RenderTarget. Arcs and quadratic curves are kept as cubic Bézier segments, so that a transformed
// geometry is the same figures with every point mapped.
// Thread-safe after close: a closed geometry is immutable and may be drawn from any thread. A sink belongs
// to the thread that fills it.

#include <memory>
#include <vector>

#include "platform/draw2d/Draw2dTypes.h"

namespace Platform::Draw2d {

// One figure: a start point and segments, each a line (only p[0] used) or a cubic Bézier (p[0], p[1]
// control points, p[2] end point).
struct PathSegment {
    bool cubic = false;
    Point p[3];
    Point end() const { return cubic ? p[2] : p[0]; }
};

struct PathFigure {
    Point start;
    bool filled = true;  // hollow figures are stroked but never filled
    bool closed = false;
    std::vector<PathSegment> segments;
};

class Geometry {
public:
    virtual ~Geometry() = default;
    virtual const std::vector<PathFigure>& figures() const = 0;
    virtual FillMode fillMode() const = 0;
    // The smallest rectangle holding every point of the figures (control points included); an empty
    // geometry gives an empty rectangle at the origin.
    Rect bounds() const;
};

class PathGeometry;

// The sink of a PathGeometry. Calls out of order (a segment outside a figure, a figure inside a figure)
// are remembered and make close fail with E_WRONG_STATE; a NaN or infinite coordinate makes it fail with
// E_BAD_NUMBER. After close the sink accepts nothing more.
class GeometrySink {
public:
    void setFillMode(FillMode mode);
    void beginFigure(Point start, FigureBegin begin);
    void addLine(Point point);
    void addLines(const Point* points, std::size_t count);
    void addBezier(const BezierSegment& bezier);
    void addQuadraticBezier(const QuadraticBezierSegment& bezier);
    void addArc(const ArcSegment& arc);
    void endFigure(FigureEnd end);
    HResult close();

private:
    friend class PathGeometry;
    explicit GeometrySink(std::shared_ptr<PathGeometry> geometry) : geometry_(std::move(geometry)) {}
    bool check(Point p);

    std::shared_ptr<PathGeometry> geometry_;
    std::vector<PathFigure> figures_;
    FillMode fillMode_ = FillMode::Alternate;
    bool inFigure_ = false;
    bool closed_ = false;
    HResult error_ = S_OK;
};

class PathGeometry : public Geometry, public std::enable_shared_from_this<PathGeometry> {
public:
    static std::shared_ptr<PathGeometry> create();

    // A geometry is opened once; a second open fails with E_WRONG_STATE. The geometry holds its figures
    // only once the sink is closed.
    HResult open(std::shared_ptr<GeometrySink>* sink);

    const std::vector<PathFigure>& figures() const override { return figures_; }
    FillMode fillMode() const override { return fillMode_; }
    std::size_t figureCount() const { return figures_.size(); }

private:
    friend class GeometrySink;
    PathGeometry() = default;
    std::vector<PathFigure> figures_;
    FillMode fillMode_ = FillMode::Alternate;
    bool opened_ = false;
};

// A geometry seen through a matrix; it keeps the source alive. create gives null for a null source.
class TransformedGeometry : public Geometry {
public:
    static std::shared_ptr<TransformedGeometry> create(std::shared_ptr<const Geometry> source, const Matrix& matrix);

    const std::vector<PathFigure>& figures() const override { return figures_; }
    FillMode fillMode() const override { return source_->fillMode(); }
    const std::shared_ptr<const Geometry>& source() const { return source_; }
    const Matrix& matrix() const { return matrix_; }

private:
    TransformedGeometry() = default;
    std::shared_ptr<const Geometry> source_;
    Matrix matrix_;
    std::vector<PathFigure> figures_;
};

// The cubic Bézier segments of an elliptical arc from `from` as the arc segment describes it (the
// endpoint form of an arc: radii too small to reach the end point are scaled up just enough; zero radii
// give a straight line; an end point equal to the start gives nothing). Each cubic covers at most 90°.
std::vector<PathSegment> arcToBeziers(Point from, const ArcSegment& arc);

}  // namespace Platform::Draw2d
