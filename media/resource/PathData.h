#pragma once
// Resource::PathData: a vector path in its own view box (move, line, arc, quadratic Bézier, close) that
// becomes 2-D path geometry at the size a drawing needs. The built-in figures and the transition shapes
// are such paths (Resource::BuiltinPathList). innerRatio is the size of the largest centred copy that
// stays inside the shape, as a fraction of the shape's size: outlines use it to stay inside the box.
// Immutable once built; geometry may be made on any thread.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/draw2d/Geometry.h"

namespace Resource {

// Maps path points to geometry points: X = px × scaleX + offsetX (double precision, then f32).
struct PathSink {
    Platform::Draw2d::GeometrySink* sink = nullptr;
    double offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1;
    Platform::Draw2d::Point map(float x, float y) const {
        return {static_cast<float>(x * scaleX + offsetX), static_cast<float>(y * scaleY + offsetY)};
    }
};

class PathCommand {
public:
    virtual ~PathCommand() = default;
    virtual void apply(const PathSink& sink) const = 0;
};

class PathCommandMoveTo : public PathCommand {
public:
    PathCommandMoveTo(float x, float y) : x(x), y(y) {}
    void apply(const PathSink& sink) const override;
    float x, y;
};

class PathCommandLineTo : public PathCommand {
public:
    PathCommandLineTo(float x, float y) : x(x), y(y) {}
    void apply(const PathSink& sink) const override;
    float x, y;
};

class PathCommandArcTo : public PathCommand {
public:
    PathCommandArcTo(float x, float y, float radiusX, float radiusY, float rotation, bool largeArc, bool clockwise)
        : x(x),
          y(y),
          radiusX(radiusX),
          radiusY(radiusY),
          rotation(rotation),
          largeArc(largeArc),
          clockwise(clockwise) {}
    void apply(const PathSink& sink) const override;
    float x, y, radiusX, radiusY, rotation;
    std::uint8_t largeArc, clockwise;
};

class PathCommandBezier2To : public PathCommand {
public:
    PathCommandBezier2To(float x, float y, float controlX, float controlY)
        : x(x), y(y), controlX(controlX), controlY(controlY) {}
    void apply(const PathSink& sink) const override;
    float x, y, controlX, controlY;
};

class PathCommandClosePath : public PathCommand {
public:
    void apply(const PathSink& sink) const override;
};

class PathData {
public:
    PathData(float x0, float y0, float width, float height, float innerRatio)
        : x0(x0), y0(y0), width(width), height(height), innerRatio(innerRatio) {}

    // The path mapped onto the rectangle, as filled figures with the default (alternate) fill mode.
    // Throws the platform-call exception when the geometry can not be made or closed.
    std::shared_ptr<Platform::Draw2d::PathGeometry> createPathGeometry(float x, float y, float width,
                                                                       float height) const;

    void addMoveTo(float x, float y);
    void addLineTo(float x, float y);
    // Always clockwise.
    void addArcTo(float radiusX, float radiusY, float rotation, bool largeArc, float x, float y);
    void addBezier2To(float controlX, float controlY, float x, float y);
    void addClosePath();

    float x0, y0, width, height;
    float innerRatio;
    std::vector<std::unique_ptr<PathCommand>> commands;
};

// The eight built-in paths: 0 circle, 1 square, 2 triangle, 3 pentagon, 4 hexagon, 5 star, 6 heart,
// 7 diamond.
class BuiltinPathList {
public:
    static constexpr std::size_t kCount = 8;
    BuiltinPathList();
    const PathData& operator[](std::size_t index) const { return *paths_.at(index); }

private:
    std::array<std::unique_ptr<PathData>, kCount> paths_;
};

}  // namespace Resource
