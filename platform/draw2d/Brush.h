#pragma once
// Brushes of the 2-D drawing layer: a solid colour, or a linear gradient whose start and end points the
// caller moves before each fill. Colours are straight alpha; the brush's opacity multiplies their alpha.
// Thread-compatible: a brush is changed and used by one thread at a time.

#include <memory>
#include <vector>

#include "platform/draw2d/Draw2dTypes.h"

namespace Platform::Draw2d {

class Brush {
public:
    virtual ~Brush() = default;
    float opacity() const { return opacity_; }
    void setOpacity(float opacity) { opacity_ = opacity; }

private:
    float opacity_ = 1.0f;
};

class SolidColorBrush : public Brush {
public:
    static std::shared_ptr<SolidColorBrush> create(const Color& color) {
        return std::shared_ptr<SolidColorBrush>(new SolidColorBrush(color));
    }
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }

private:
    explicit SolidColorBrush(const Color& color) : color_(color) {}
    Color color_;
};

struct GradientStop {
    float position = 0;  // 0 to 1 along the line from the start point to the end point
    Color color;
};

// How the colour continues past the first and last stop.
enum class ExtendMode { Clamp, Wrap, Mirror };

// Colours between stops are interpolated in the stored (gamma-encoded) values, as the program's gradients
// always were.
class LinearGradientBrush : public Brush {
public:
    // Needs at least one stop; stops are sorted by position. Fails with E_INVALIDARG otherwise.
    static HResult create(std::vector<GradientStop> stops, ExtendMode extend,
                          std::shared_ptr<LinearGradientBrush>* out);

    Point startPoint() const { return start_; }
    Point endPoint() const { return end_; }
    void setStartPoint(Point p) { start_ = p; }
    void setEndPoint(Point p) { end_ = p; }
    const std::vector<GradientStop>& stops() const { return stops_; }
    ExtendMode extendMode() const { return extend_; }

private:
    LinearGradientBrush() = default;
    std::vector<GradientStop> stops_;
    ExtendMode extend_ = ExtendMode::Clamp;
    Point start_, end_;
};

}  // namespace Platform::Draw2d
