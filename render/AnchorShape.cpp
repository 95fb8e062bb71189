// The screen shapes and hit tests of anchor records.

#include <algorithm>
#include <cmath>

#include "render/AnchorList.h"

namespace Anchor {

namespace {

float distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

Point rotate(const Point& p, float c, float s) { return {p.x * c - p.y * s, p.x * s + p.y * c}; }

// The distance from p to the straight line through a and b (to a itself when they coincide).
float lineDistance(const Point& p, const Point& a, const Point& b) {
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float length = std::hypot(ex, ey);
    if (length == 0.0f) return distance(p, a);
    return std::fabs((p.x - a.x) * ey - (p.y - a.y) * ex) / length;
}

// A thin or degenerate outline becomes a box of at least 16 × 16 pixels aligned with its longest edge, so
// it can still be hit and seen.
void widenOutline(std::vector<Point>& screen, const Point& centre) {
    const std::size_t n = screen.size();
    bool thin = false;
    for (std::size_t i = 0; i < n && !thin; ++i) {
        const Point& previous = screen[(i + n - 1) % n];
        thin = distance(screen[i], centre) < 1.0f || lineDistance(centre, previous, screen[i]) < 8.0f;
    }
    if (!thin) return;
    std::size_t longest = 0;
    float longestLength = -1.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const float length = distance(screen[(i + n - 1) % n], screen[i]);
        if (length > longestLength) {
            longestLength = length;
            longest = i;
        }
    }
    if (longestLength < 1.0f) return;
    const Point& from = screen[(longest + n - 1) % n];
    const float ex = screen[longest].x - from.x, ey = screen[longest].y - from.y;
    const float angle = std::atan2(ex, ey);
    const float c = std::cos(angle), s = std::sin(angle);
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Point& p : screen) {
        const Point r = rotate({p.x - centre.x, p.y - centre.y}, c, s);
        minX = std::min(minX, r.x);
        maxX = std::max(maxX, r.x);
        minY = std::min(minY, r.y);
        maxY = std::max(maxY, r.y);
    }
    auto widen = [](float& lo, float& hi) {
        const float missing = 16.0f - (hi - lo);
        if (missing > 0.0f) {
            lo -= missing / 2;
            hi += missing / 2;
        }
    };
    widen(minX, maxX);
    widen(minY, maxY);
    const Point box[4] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    screen.clear();
    for (const Point& corner : box) {
        const Point back = rotate(corner, c, -s);
        screen.push_back({back.x + centre.x, back.y + centre.y});
    }
}

}  // namespace

void AnchorItem::updateScreenShape(float centreX, float centreY, float scaleX, float scaleY) {
    screen.clear();
    screen.reserve(points.size());
    Point sum;
    for (const Point& p : points) {
        screen.push_back({p.x * scaleX + centreX, p.y * scaleY + centreY});
        sum.x += screen.back().x;
        sum.y += screen.back().y;
    }
    screenCenter = {};
    if (!screen.empty()) {
        const auto count = static_cast<float>(screen.size());
        screenCenter = {sum.x / count, sum.y / count};
    }
    screenRadius = 0;
    switch (kind) {
        case AnchorKind::kAxisHandle: {
            if (screen.size() < 3) break;
            // One local unit at the start covers d pixels; the arrow keeps its length whatever the depth.
            const float d = distance(screen[0], screen[2]);
            if (d != 0.0f) {
                screen[1] = {screen[0].x + (screen[1].x - screen[0].x) / d,
                             screen[0].y + (screen[1].y - screen[0].y) / d};
            } else {
                screen[1] = screen[0];
            }
            const float length = distance(screen[0], screen[1]);
            // An arrow of no length gives no drag factor (an infinite one would throw the item to its edge).
            pivot = {length > 0.0f ? 40.0f / length : 0.0f, 0, 0, 0};
            break;
        }
        case AnchorKind::kCornerHandle: {
            if (screen.size() < 3) break;
            const Point s = screen[0];
            for (std::size_t i = 1; i < 3; ++i) {
                const float d = distance(s, screen[i]);
                if (d < 16.0f && d > 0.0f) {
                    const float push = (16.0f - d) / 2;
                    screen[0].x += push * (s.x - screen[i].x) / d;
                    screen[0].y += push * (s.y - screen[i].y) / d;
                }
            }
            break;
        }
        case AnchorKind::kPolygon:
            if (!screen.empty()) widenOutline(screen, screenCenter);
            break;
        default:
            break;
    }
    // Every shape's extent, not only an outline's: of two anchors whose centres are equally near the
    // pointer, the smaller one is offered first.
    for (const Point& p : screen) screenRadius = std::max(screenRadius, distance(p, screenCenter));
}

bool AnchorItem::hitTest(std::int32_t x, std::int32_t y) const {
    const Point mouse{static_cast<float>(x), static_cast<float>(y)};
    auto within = [&](std::size_t i, float radius) {
        if (screen.size() <= i) return false;
        const float dx = mouse.x - screen[i].x, dy = mouse.y - screen[i].y;
        return dx * dx + dy * dy <= radius * radius;
    };
    switch (kind) {
        case AnchorKind::kIconButton:
            return screen.size() >= 2 && screen[0].x <= mouse.x && mouse.x <= screen[1].x && screen[0].y <= mouse.y &&
                   mouse.y <= screen[1].y;
        case AnchorKind::kAxisHandle:
            return within(1, 5.0f);
        case AnchorKind::kCircleHandle:
            return within(0, 16.0f);
        case AnchorKind::kCornerHandle:
            return !screen.empty() && std::fabs(mouse.x - screen[0].x) <= 6.0f &&
                   std::fabs(mouse.y - screen[0].y) <= 6.0f;
        case AnchorKind::kEffectPoint:
            return within(0, 20.0f);
        case AnchorKind::kMarkerPoint:
            return within(0, 10.0f);
        case AnchorKind::kObjectPoint:
            return within(0, 36.0f);
        case AnchorKind::kPolygon: {
            int winding = 0;
            const std::size_t n = screen.size();
            for (std::size_t i = 0; i < n; ++i) {
                const Point& a = screen[(i + n - 1) % n];
                const Point& b = screen[i];
                const bool up = a.y <= mouse.y && mouse.y < b.y;
                const bool down = b.y <= mouse.y && mouse.y < a.y;
                if (!up && !down) continue;
                // In double: far past the frame (a script's zoom) a float difference drops the pointer's own
                // pixels, and the crossing moved by hundreds of them.
                const double ax = a.x, ay = a.y;
                const double crossX = ax + (mouse.y - ay) * (b.x - ax) / (b.y - ay);
                if (crossX > mouse.x) winding += up ? 1 : -1;
            }
            return winding != 0;
        }
        default:
            return false;
    }
}

}  // namespace Anchor
