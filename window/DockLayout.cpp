/*
 * Turns the fractions of the docked panels into a gapless tiling, and that tiling into pixel
 * rectangles and drawing steps. A panel about to appear goes through insert, which may leave
 * overlaps; normalize then clamps the fractions and hands the areas to layoutArea in number order.
 * Each call cuts its share off one common remaining rectangle, and placeAreaClients divides that
 * share among the area's panels. panelRect converts the result with the metrics from dockedArea.
 * Nothing is stored here: the functions change the caller's panel list in place and refer to
 * panels by index.
 */
#include "window/DockLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Window::DockLayout {

namespace {

// The least size a panel counts with. It keeps the divisors in placeAreaClients and insert above
// zero when panels have collapsed to nothing.
constexpr float kMinimumExtent = 0.001f;
// The most of the window's width (or height) a panel takes when it is shown in an empty area beside others.
constexpr double kMaximumNewcomerShare = 0.75;
// Keeps a left or top edge off the far border, so at least 0.001 of the window lies beyond it.
constexpr float kMaximumStart = 0.999f;
// Far beyond any window, and small enough that a float holds every pixel of it exactly.
constexpr std::int32_t kLargestExtent = 1 << 24;

// Left and right areas stack vertically; the others run horizontally.
bool stacksVertically(std::int32_t area) { return area == kLeft || area == kRight; }

std::int32_t alongStart(std::int32_t area) { return stacksVertically(area) ? kEdgeTop : kEdgeLeft; }
std::int32_t alongEnd(std::int32_t area) { return stacksVertically(area) ? kEdgeBottom : kEdgeRight; }

// Negative when the edges are reversed, so callers apply their own lower limit.
float extent(const Fractions& f, std::int32_t start, std::int32_t end) { return f.edge(end) - f.edge(start); }

float toFraction(double value) { return static_cast<float>(value); }

}  // namespace

// Any index other than the first three means the bottom edge. The writable overload below must
// keep the same mapping.
float Fractions::edge(std::int32_t index) const {
    switch (index) {
        case kEdgeLeft:
            return left;
        case kEdgeTop:
            return top;
        case kEdgeRight:
            return right;
        default:
            return bottom;
    }
}

float& Fractions::edge(std::int32_t index) {
    switch (index) {
        case kEdgeLeft:
            return left;
        case kEdgeTop:
            return top;
        case kEdgeRight:
            return right;
        default:
            return bottom;
    }
}

std::int32_t usableSeparator(std::int32_t separatorSize) { return std::clamp(separatorSize, 0, kLargestExtent); }

Metrics dockedArea(std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t separatorSize,
                   std::int32_t footerHeight) {
    // The sums run in 64 bits because the footer height arrives unclamped and could overflow 32. A
    // client 800 wide with a separator of 4 gives 802; one 600 high with a footer of 20 gives 584.
    const std::int64_t s = usableSeparator(separatorSize);
    const auto extent = [](std::int64_t value) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -kLargestExtent, kLargestExtent));
    };
    return Metrics{extent(s - 2 + clientWidth), extent(s - footerHeight + clientHeight), static_cast<std::int32_t>(s)};
}

// Neighbours share a fraction, so both truncate to the same pixel and the strip between them is
// exactly one separator wide. At width 802, separator 4 and a common edge of 0.5, the left panel
// covers pixels 1 to 397 and the right one starts at 402, leaving 398 to 401.
PixelRect panelRect(const Fractions& fractions, const Metrics& metrics) {
    const auto scaled = [](std::int32_t size, float fraction) {
        return static_cast<std::int32_t>(std::trunc(static_cast<float>(size) * fraction));
    };
    const std::int32_t x0 = scaled(metrics.width, fractions.left);
    const std::int32_t right = scaled(metrics.width, fractions.right) - metrics.separator;
    const std::int32_t y0 = scaled(metrics.height, fractions.top);
    const std::int32_t bottom = scaled(metrics.height, fractions.bottom) - metrics.separator;
    // A panel narrower than the separator gets width 0, not a negative one; the height works
    // alike.
    return PixelRect{x0 + 1, y0, std::max(x0, right) - x0, std::max(y0, bottom) - y0};
}

std::vector<std::size_t> areaPanels(const std::vector<Panel>& panels, std::int32_t area) {
    std::vector<std::size_t> result;
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (panels[i].visible && panels[i].area == area) result.push_back(i);
    return result;
}

std::vector<std::size_t> sortedAreaPanels(const std::vector<Panel>& panels, std::int32_t area) {
    std::vector<std::size_t> result = areaPanels(panels, area);
    const std::int32_t key = alongStart(area);
    std::stable_sort(result.begin(), result.end(), [&](std::size_t a, std::size_t b) {
        return panels[a].fractions.edge(key) < panels[b].fractions.edge(key);
    });
    return result;
}

Fractions areaBounds(const std::vector<Panel>& panels, const std::function<bool(const Panel&)>& predicate) {
    // Starts inside out, so that the first matching panel sets all four edges. With no match it
    // stays that way and the test after the loop returns zeros.
    Fractions bounds{1.0f, 1.0f, 0.0f, 0.0f};
    for (const Panel& panel : panels) {
        if (!panel.visible || !predicate(panel)) continue;
        bounds.left = std::min(bounds.left, panel.fractions.left);
        bounds.top = std::min(bounds.top, panel.fractions.top);
        bounds.right = std::max(bounds.right, panel.fractions.right);
        bounds.bottom = std::max(bounds.bottom, panel.fractions.bottom);
    }
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return Fractions{};
    return bounds;
}

// Must run in ascending area order: the areas with higher numbers still hold their old fractions,
// and these are what the share is weighed against. A left panel 0.25 wide with 0.75 following it
// gets 1 × 0.25 / (0.25 + 0.75) = 0.25 of a full window.
void layoutArea(std::vector<Panel>& panels, std::int32_t area, Fractions& remaining) {
    const std::vector<std::size_t> members = areaPanels(panels, area);
    if (members.empty()) return;
    Fractions own = areaBounds(panels, [area](const Panel& p) { return p.area == area; });
    const Fractions later = areaBounds(panels, [area](const Panel& p) { return p.area > area; });
    // Panels without any extent still get a sliver instead of a zero share.
    if (own == Fractions{}) own = Fractions{0.0f, 0.0f, kMinimumExtent, kMinimumExtent};

    // The area's share of the remaining extent: its own extent against everything that follows it.
    const auto share = [](float available, float ownExtent, float laterExtent) {
        const double a = std::max(ownExtent, 0.0f);
        const double b = std::max(laterExtent, 0.0f);
        if (b > 0.0) return toFraction(static_cast<double>(available) * a / (a + b));
        // Nothing with an extent follows, so this area fills all that is left.
        return available;
    };
    // Across its own direction an area takes the whole remaining extent, so only one edge is moved
    // below.
    Fractions rect = remaining;
    switch (area) {
        case kLeft: {
            const float width = share(remaining.right - remaining.left, own.right - own.left, later.right - later.left);
            rect.right = remaining.left + width;
            remaining.left = remaining.left + width;
            break;
        }
        case kRight: {
            const float width = share(remaining.right - remaining.left, own.right - own.left, later.right - later.left);
            rect.left = remaining.right - width;
            remaining.right = remaining.right - width;
            break;
        }
        case kTop: {
            const float height =
                share(remaining.bottom - remaining.top, own.bottom - own.top, later.bottom - later.top);
            rect.bottom = remaining.top + height;
            remaining.top = remaining.top + height;
            break;
        }
        case kBottom: {
            const float height =
                share(remaining.bottom - remaining.top, own.bottom - own.top, later.bottom - later.top);
            rect.top = remaining.bottom - height;
            remaining.bottom = remaining.bottom - height;
            break;
        }
        // The centre keeps the whole remaining rectangle.
        default:
            break;
    }
    placeAreaClients(panels, members, rect, area);
}

void placeAreaClients(std::vector<Panel>& panels, const std::vector<std::size_t>& members, const Fractions& area,
                      std::int32_t areaNumber) {
    const std::int32_t start = alongStart(areaNumber);
    const std::int32_t end = alongEnd(areaNumber);
    std::vector<std::size_t> order = members;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Fractions& fa = panels[a].fractions;
        const Fractions& fb = panels[b].fractions;
        // The sum of both edges is twice the centre, which orders the panels the same way without
        // halving.
        return fa.edge(start) + fa.edge(end) < fb.edge(start) + fb.edge(end);
    });
    // The sizes are collected first because the loop below overwrites the fractions they come
    // from. Sizes 0.3 and 0.1 in an area from 0 to 1 become 0 to 0.75 and 0.75 to 1.
    std::vector<double> sizes;
    sizes.reserve(order.size());
    for (std::size_t index : order)
        sizes.push_back(std::max(extent(panels[index].fractions, start, end), kMinimumExtent));
    const double total = std::accumulate(sizes.begin(), sizes.end(), 0.0);
    const double areaStart = area.edge(start);
    const double span = static_cast<double>(area.edge(end)) - areaStart;
    double sum = 0.0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        Fractions& f = panels[order[i]].fractions;
        // Copies the edges across from the area; the two along it are then replaced.
        f = area;
        f.edge(start) = toFraction(areaStart + span * sum / total);
        // The next panel starts from this same sum, so both edges round to the same float and no
        // gap opens.
        f.edge(end) = toFraction(areaStart + span * (sum + sizes[i]) / total);
        sum += sizes[i];
    }
}

void normalize(std::vector<Panel>& panels) {
    for (Panel& panel : panels) {
        Fractions& f = panel.fractions;
        // A NaN from a damaged settings file counts as 0 instead of spreading through the layout.
        const auto clean = [](float v) { return std::isnan(v) ? 0.0f : v; };
        // Left and top come first because they are the lower limits for right and bottom. With
        // left 0.5 and right 0.2, right becomes 0.5: reversed edges collapse to no extent.
        f.left = std::clamp(clean(f.left), 0.0f, kMaximumStart);
        f.top = std::clamp(clean(f.top), 0.0f, kMaximumStart);
        const float right = clean(f.right);
        f.right = right > 1.0f ? 1.0f : std::max(right, f.left);
        const float bottom = clean(f.bottom);
        f.bottom = bottom > 1.0f ? 1.0f : std::max(bottom, f.top);
    }
    Fractions remaining{0.0f, 0.0f, 1.0f, 1.0f};
    // Left and right go first and so get the full height; top and bottom share the width between
    // them, and the centre gets the rest.
    for (std::int32_t area = 0; area < kAreaCount; ++area) layoutArea(panels, area, remaining);
}

namespace {

// The centre takes what the other areas leave. A centre panel that comes back to an empty centre opens a gap
// of its own size between the top and bottom areas (or, without them, between the left and right ones) and
// takes its place in it, across as wide (or high) as the panels it lies between; else the neighbours keep
// the share they took while it was away, and it shrinks at every round of floating and docking, while its
// old extent across takes a share from the areas at its sides.
void makeRoomForCentre(std::vector<Panel>& panels, Panel& client, double w, double h) {
    const auto anyVisibleIn = [&](std::int32_t a, std::int32_t b) {
        return std::any_of(panels.begin(), panels.end(),
                           [&](const Panel& p) { return p.visible && (p.area == a || p.area == b); });
    };
    const bool vertical = anyVisibleIn(kTop, kBottom);
    // With no neighbours there is nothing to move, and the client keeps its fractions.
    if (!vertical && !anyVisibleIn(kLeft, kRight)) return;
    const std::int32_t before = vertical ? kTop : kLeft;
    const std::int32_t after = vertical ? kBottom : kRight;
    const std::int32_t start = vertical ? kEdgeTop : kEdgeLeft;
    const std::int32_t end = vertical ? kEdgeBottom : kEdgeRight;
    const double size = vertical ? h : w;
    // Stays 0 when no panel lies before the gap, which then opens at the window's edge.
    double gapStart = 0.0;
    for (Panel& panel : panels) {
        if (!panel.visible || (panel.area != before && panel.area != after)) continue;
        for (const std::int32_t edge : {start, end}) {
            const double v = panel.fractions.edge(edge);
            // Panels before the gap shrink towards 0 and those after it towards 1. With size 0.2,
            // a top area of 0 to 0.5 becomes 0 to 0.4 and a bottom area of 0.5 to 1 becomes 0.6 to
            // 1, so the client gets 0.4 to 0.6.
            panel.fractions.edge(edge) =
                toFraction(panel.area == before ? v * (1.0 - size) : (v - 1.0) * (1.0 - size) + 1.0);
        }
        // Reads the edge after it was scaled, so the gap begins where the last panel before it now
        // ends.
        if (panel.area == before) gapStart = std::max(gapStart, static_cast<double>(panel.fractions.edge(end)));
    }
    client.fractions.edge(start) = toFraction(gapStart);
    client.fractions.edge(end) = toFraction(gapStart + size);
    const Fractions beside = areaBounds(panels, [&](const Panel& p) { return p.area == before || p.area == after; });
    const std::int32_t crossStart = vertical ? kEdgeLeft : kEdgeTop;
    const std::int32_t crossEnd = vertical ? kEdgeRight : kEdgeBottom;
    client.fractions.edge(crossStart) = beside.edge(crossStart);
    client.fractions.edge(crossEnd) = beside.edge(crossEnd);
}

}  // namespace

void insert(std::vector<Panel>& panels, std::size_t index) {
    if (index >= panels.size()) return;
    Panel& client = panels[index];
    const std::int32_t area = client.area;
    // The client itself is not yet among the visible panels.
    const bool wasVisible = client.visible;
    // Hidden for the duration, so the helpers that look at visible panels skip it. Both ways out
    // below restore the flag.
    client.visible = false;
    const std::vector<std::size_t> members = areaPanels(panels, area);
    // A copy, because the client's own fractions are changed before its old size and centre are
    // last used.
    const Fractions own = client.fractions;

    if (members.empty()) {
        // A panel that was alone in the window spans all of it; making room of that size would squeeze every
        // shown panel to nothing, out of sight and out of reach. The shown panels keep a share of their own.
        const bool others = std::any_of(panels.begin(), panels.end(), [](const Panel& p) { return p.visible; });
        const double most = others ? kMaximumNewcomerShare : 1.0;
        const double w = std::clamp<double>(own.right - own.left, kMinimumExtent, most);
        const double h = std::clamp<double>(own.bottom - own.top, kMinimumExtent, most);
        // The panel must shrink to the limit as well, or normalize would weigh it with its old
        // full size. Only the direction in which its area takes room matters.
        if ((area == kLeft || area == kRight) && own.right - own.left > w)
            client.fractions.right = toFraction(own.left + w);
        if ((area == kTop || area == kBottom) && own.bottom - own.top > h)
            client.fractions.bottom = toFraction(own.top + h);
        // Both edges go through the same map, so panels that touched before still touch.
        const auto squeeze = [&](std::int32_t first, std::int32_t second, auto map) {
            for (Panel& panel : panels) {
                if (!panel.visible) continue;
                panel.fractions.edge(first) = toFraction(map(panel.fractions.edge(first)));
                panel.fractions.edge(second) = toFraction(map(panel.fractions.edge(second)));
            }
        };
        switch (area) {
            case kLeft:
                // Keeps 1 fixed and moves 0 to w: with w = 0.25, an edge at 0.5 goes to 0.625. The
                // right and bottom cases keep 0 fixed instead.
                squeeze(kEdgeLeft, kEdgeRight, [w](double x) { return (x - 1.0) * (1.0 - w) + 1.0; });
                break;
            case kRight:
                squeeze(kEdgeLeft, kEdgeRight, [w](double x) { return x * (1.0 - w); });
                break;
            case kTop:
                squeeze(kEdgeTop, kEdgeBottom, [h](double y) { return (y - 1.0) * (1.0 - h) + 1.0; });
                break;
            case kBottom:
                squeeze(kEdgeTop, kEdgeBottom, [h](double y) { return y * (1.0 - h); });
                break;
            default:
                makeRoomForCentre(panels, client, w, h);
                break;
        }
        client.visible = wasVisible;
        return;
    }

    const std::int32_t start = alongStart(area);
    const std::int32_t end = alongEnd(area);
    const std::int32_t crossStart = stacksVertically(area) ? kEdgeLeft : kEdgeTop;
    const std::int32_t crossEnd = stacksVertically(area) ? kEdgeRight : kEdgeBottom;
    const Fractions bounds = areaBounds(panels, [area](const Panel& p) { return p.area == area; });
    // The client takes its width across from the panels already there, whatever it had before.
    client.fractions.edge(crossStart) = bounds.edge(crossStart);
    client.fractions.edge(crossEnd) = bounds.edge(crossEnd);
    const double along = std::max(extent(bounds, start, end), kMinimumExtent);
    const double size = std::max(extent(own, start, end), kMinimumExtent);
    // The part of the area's length left to its present panels. For panels at 0 to 0.5 and 0.5 to
    // 1 and a newcomer at 0.4 to 0.6, k is 0.8; they become 0 to 0.4 and 0.6 to 1, and the gap
    // fits the newcomer.
    const double k = (along - size) / along;
    // A newcomer as long as the area or longer leaves no positive factor, and scaling would
    // flatten or mirror the others. They stay put, and normalize divides the length by size.
    if (k > 0.0) {
        const double centre = (static_cast<double>(own.edge(start)) + own.edge(end)) / 2.0;
        for (std::size_t member : members) {
            Fractions& f = panels[member].fractions;
            const double memberCentre = (static_cast<double>(f.edge(start)) + f.edge(end)) / 2.0;
            // A panel with the same centre moves towards the end, so the newcomer comes before it.
            const double anchor = memberCentre < centre ? bounds.edge(start) : bounds.edge(end);
            f.edge(start) = toFraction((f.edge(start) - anchor) * k + anchor);
            f.edge(end) = toFraction((f.edge(end) - anchor) * k + anchor);
        }
    }
    client.visible = wasVisible;
}

std::vector<DrawOp> backgroundOps(const Metrics& metrics, bool anyVisible) {
    if (anyVisible) return {};
    // Taking the separator off again gives the size of a panel that fills the whole area.
    const float w = static_cast<float>(metrics.width - metrics.separator);
    const float h = static_cast<float>(metrics.height - metrics.separator);
    return {
        DrawOp{DrawOp::Kind::kFill, 1.0f, 0.0f, w + 1.0f, h, "Background", 1.0f},
        DrawOp{DrawOp::Kind::kFrame, 0.0f, -1.0f, w + 2.0f, h + 1.0f, "WindowBorder", 1.0f},
    };
}

std::vector<DrawOp> separatorOps(const std::vector<DrawnPanel>& panels, const Metrics& metrics) {
    std::vector<DrawOp> ops;
    const std::int32_t s = metrics.separator;
    const auto f = [](std::int32_t v) { return static_cast<float>(v); };
    for (const DrawnPanel& panel : panels) {
        const PixelRect& r = panel.rect;
        const std::int32_t t = panel.tabHeight;
        // A panel at the right border fails this test: at width 802 and separator 4 it has left 1
        // and width 798, and 803 is not below 802. The strip starts above the rectangle to run
        // beside the tabs too.
        if (r.left + r.width + s < metrics.width)
            ops.push_back(DrawOp{DrawOp::Kind::kFill, f(r.left + r.width), f(r.top - t), f(r.left + r.width + s),
                                 f(r.top + r.height), "WindowSeparator", 1.0f});
        // This strip reaches one separator further right, which fills the corner where strips
        // meet.
        if (r.top + r.height + s < metrics.height)
            ops.push_back(DrawOp{DrawOp::Kind::kFill, f(r.left), f(r.top + r.height), f(r.left + r.width + s),
                                 f(r.top + r.height + s), "WindowSeparator", 1.0f});
    }
    // A second pass, because the frames lie one pixel outside the panels, on the strips; a strip
    // drawn later would cover a neighbour's frame.
    for (const DrawnPanel& panel : panels) {
        const PixelRect& r = panel.rect;
        ops.push_back(DrawOp{DrawOp::Kind::kFrame, f(r.left - 1), f(r.top - panel.tabHeight - 1),
                             f(r.left + r.width + 1), f(r.top + r.height + 1),
                             panel.focused ? "BorderFocus" : "WindowBorder", 1.0f});
    }
    return ops;
}

}  // namespace Window::DockLayout
