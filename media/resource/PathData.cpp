/*
 * Stores shapes as lists of drawing commands and replays them into a geometry sink, scaled to a
 * rectangle. The add methods append commands; createPathGeometry works out the mapping from the
 * view box and applies the commands in order, with PathSink::map placing the points. A path must
 * open a figure with addMoveTo and end it with addClosePath, since these begin and end the sink's
 * figure. BuiltinPathList builds its shapes through the same methods.
 */
#include "media/resource/PathData.h"

#include <cmath>

#include "system/Exception.h"

namespace Resource {

namespace Draw2d = Platform::Draw2d;

namespace {

constexpr const char* kGeometryPlace = "Resource::PathData::createPathGeometry";

double degrees(double a) { return a * 3.14159265358979323846 / 180.0; }
float sinDeg(double a) { return static_cast<float>(std::sin(degrees(a))); }
float cosDeg(double a) { return static_cast<float>(std::cos(degrees(a))); }

// A regular polygon in the view box (−1, −1, 2, 2), starting at the top and going clockwise.
std::unique_ptr<PathData> polygon(float innerRatio, std::initializer_list<double> angles) {
    auto path = std::make_unique<PathData>(-1.0f, -1.0f, 2.0f, 2.0f, innerRatio);
    path->addMoveTo(0.0f, -1.0f);
    // Angles run clockwise from the top with y pointing down: 120 gives (0.866, 0.5). The first
    // corner comes from the move above, so a triangle lists two angles.
    for (double a : angles) path->addLineTo(sinDeg(a), -cosDeg(a));
    path->addClosePath();
    return path;
}

}  // namespace

void PathCommandMoveTo::apply(const PathSink& sink) const {
    sink.sink->beginFigure(sink.map(x, y), Draw2d::FigureBegin::Filled);
}

void PathCommandLineTo::apply(const PathSink& sink) const { sink.sink->addLine(sink.map(x, y)); }

void PathCommandArcTo::apply(const PathSink& sink) const {
    Draw2d::ArcSegment arc;
    arc.point = sink.map(x, y);
    // Radii are lengths, so they take the scale but not the offset. The built-in arcs have
    // rotation 0, which keeps the axes of the ellipse in line with the two scales.
    arc.size = {static_cast<float>(radiusX * sink.scaleX), static_cast<float>(radiusY * sink.scaleY)};
    arc.rotationAngle = rotation;
    arc.sweepDirection = clockwise ? Draw2d::SweepDirection::Clockwise : Draw2d::SweepDirection::CounterClockwise;
    arc.arcSize = largeArc ? Draw2d::ArcSize::Large : Draw2d::ArcSize::Small;
    sink.sink->addArc(arc);
}

void PathCommandBezier2To::apply(const PathSink& sink) const {
    sink.sink->addQuadraticBezier({sink.map(controlX, controlY), sink.map(x, y)});
}

void PathCommandClosePath::apply(const PathSink& sink) const { sink.sink->endFigure(Draw2d::FigureEnd::Closed); }

std::shared_ptr<Draw2d::PathGeometry> PathData::createPathGeometry(float x, float y, float w, float h) const {
    // Made here rather than through the window drawing service: figures are drawn on the render thread,
    // also in tools that have no such service.
    std::shared_ptr<Draw2d::PathGeometry> geometry = Draw2d::PathGeometry::create();
    if (!geometry) {
        throw System::Exception::fromHResult("Direct2DService::Get().factory->CreatePathGeometry", kGeometryPlace,
                                             Draw2d::E_OUTOFMEMORY);
    }
    std::shared_ptr<Draw2d::GeometrySink> sink;
    Draw2d::HResult hr = geometry->open(&sink);
    if (Draw2d::failed(hr)) throw System::Exception::fromHResult("path->Open", kGeometryPlace, hr);
    PathSink mapping;
    mapping.sink = sink.get();
    mapping.scaleX = double(w) / double(width);
    mapping.scaleY = double(h) / double(height);
    // Takes the view box's corner to the target's corner: a box from −1 of width 2 drawn at x = 0,
    // w = 100 has scale 50 and offset 50, so −1 lands on 0 and 1 lands on 100.
    mapping.offsetX = double(x) - double(x0) * double(w) / double(width);
    mapping.offsetY = double(y) - double(y0) * double(h) / double(height);
    for (const std::unique_ptr<PathCommand>& command : commands) command->apply(mapping);
    // The sink must be closed before the geometry can be drawn. The commands check no results, so
    // a figure that went wrong can show up as a failure here.
    hr = sink->close();
    if (Draw2d::failed(hr)) throw System::Exception::fromHResult("slink->Close", kGeometryPlace, hr);
    return geometry;
}

void PathData::addMoveTo(float x, float y) { commands.push_back(std::make_unique<PathCommandMoveTo>(x, y)); }
void PathData::addLineTo(float x, float y) { commands.push_back(std::make_unique<PathCommandLineTo>(x, y)); }
void PathData::addArcTo(float radiusX, float radiusY, float rotation, bool largeArc, float x, float y) {
    commands.push_back(std::make_unique<PathCommandArcTo>(x, y, radiusX, radiusY, rotation, largeArc, true));
}
void PathData::addBezier2To(float controlX, float controlY, float x, float y) {
    commands.push_back(std::make_unique<PathCommandBezier2To>(x, y, controlX, controlY));
}
void PathData::addClosePath() { commands.push_back(std::make_unique<PathCommandClosePath>()); }

// FigureList picks its paths by position, so the shapes must keep their slots.
BuiltinPathList::BuiltinPathList() {
    auto circle = std::make_unique<PathData>(0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    circle->addMoveTo(1.0f, 0.5f);
    // Two half turns, because a single arc from a point back to itself would not define a circle.
    // With y pointing down, the first one passes through the bottom.
    circle->addArcTo(0.5f, 0.5f, 0.0f, true, 0.0f, 0.5f);
    circle->addArcTo(0.5f, 0.5f, 0.0f, true, 1.0f, 0.5f);
    circle->addClosePath();
    paths_[0] = std::move(circle);

    auto square = std::make_unique<PathData>(0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    square->addMoveTo(0.0f, 0.0f);
    square->addLineTo(1.0f, 0.0f);
    square->addLineTo(1.0f, 1.0f);
    square->addLineTo(0.0f, 1.0f);
    square->addClosePath();
    paths_[1] = std::move(square);

    // The inner ratio of a regular polygon is its inner radius over its corner radius, cos(180° /
    // n), written here as a sine: 0.5 for the triangle, 0.809 for the pentagon and 0.866 for the
    // hexagon.
    paths_[2] = polygon(sinDeg(30), {120, 240});
    paths_[3] = polygon(sinDeg(54), {72, 144, 216, 288});
    paths_[4] = polygon(sinDeg(60), {60, 120, 180, 240, 300});

    auto star = std::make_unique<PathData>(-1.0f, -1.0f, 2.0f, 2.0f, sinDeg(18));
    // Radius of the inner corners when the tips lie at radius 1: 0.309 / 0.809 = 0.382.
    const float q = static_cast<float>(std::cos(degrees(72)) / std::cos(degrees(36)));
    for (int a = 0; a < 360; a += 72) {
        if (a == 0) {
            star->addMoveTo(sinDeg(a), -cosDeg(a));
        } else {
            star->addLineTo(sinDeg(a), -cosDeg(a));
        }
        // The negative radius turns the point half way round, so 216 − 180 puts the inner corner
        // 36 degrees after the tip: for a = 0 it is (0.225, −0.309).
        const double b = a + 216;
        star->addLineTo(sinDeg(b) * -q, -cosDeg(b) * -q);
    }
    star->addClosePath();
    paths_[5] = std::move(star);

    // The end points lie between 0.1 and 0.9; the view box from 0.09 to 0.91 leaves a small margin
    // around them.
    auto heart = std::make_unique<PathData>(0.09f, 0.09f, 0.82f, 0.82f, 0.6666f);
    heart->addMoveTo(0.1f, 0.35f);
    heart->addArcTo(0.2f, 0.2f, 0.0f, false, 0.5f, 0.3f);
    heart->addArcTo(0.2f, 0.2f, 0.0f, false, 0.9f, 0.35f);
    heart->addBezier2To(0.9f, 0.5f, 0.5f, 0.9f);
    heart->addBezier2To(0.1f, 0.5f, 0.1f, 0.35f);
    heart->addClosePath();
    paths_[6] = std::move(heart);

    auto diamond = std::make_unique<PathData>(0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    diamond->addMoveTo(0.5f, 0.0f);
    diamond->addLineTo(1.0f, 0.5f);
    diamond->addLineTo(0.5f, 1.0f);
    diamond->addLineTo(0.0f, 0.5f);
    diamond->addClosePath();
    paths_[7] = std::move(diamond);
}

}  // namespace Resource
