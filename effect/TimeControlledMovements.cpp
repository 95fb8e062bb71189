#include "effect/TimeControlledMovements.h"

#include <algorithm>
#include <array>

#include "effect/EffectItemNumber.h"
#include "effect/MovementMath.h"

namespace Effect {

using MovementMath::Vec3;

namespace {

struct Place {
    std::int64_t section = 0;
    double fraction = 0.0;
};

// The section and fraction at position p of a path made of m segments of the lengths len(0..m-1).
template <typename Length>
Place searchSegments(std::int64_t m, double p, const Length& len) {
    if (m < 2) return {0, p};
    double target = 0.0;
    for (std::int64_t k = 0; k < m; ++k) target += len(k);
    target *= p;
    for (std::int64_t k = 0; k < m; ++k) {
        const double length = len(k);
        if (length >= target) return {k, length == 0.0 ? 0.0 : target / length};
        target -= length;
    }
    // Above the end (p over 1, or rounding at p = 1): past the end of the last segment.
    const double last = len(m - 1);
    return {m - 1, last == 0.0 ? 1.0 : target / last + 1.0};
}

// The midpoint positions along a path of m segments: running sums over the total, one per inner point.
template <typename Length>
std::vector<double> pathPositions(std::int64_t points, const Length& len) {
    std::vector<double> positions;
    if (points <= 2) return positions;
    const std::int64_t m = points - 1;
    double total = 0.0;
    for (std::int64_t k = 0; k < m; ++k) total += len(k);
    if (!(total > 0.0)) return positions;
    double sum = 0.0;
    for (std::int64_t k = 0; k < m - 1; ++k) {
        sum += len(k);
        positions.push_back(sum / total);
    }
    return positions;
}

// Items with up to this many points keep their lengths and records in a table on the stack, so that a
// value costs one pass over the points; longer items compute them on demand.
constexpr std::int64_t kTabled = 32;

// Segment lengths of 直線移動(時間制御): distances between neighbouring points in the item's dimensions,
// the first and last doubled by the accelerate and decelerate flags.
struct LinearLengths {
    const EffectItemNumber& item;
    MovementMath::Coordinates coordinates;
    std::int64_t m;
    std::array<double, kTabled> table;
    bool tabled;

    explicit LinearLengths(const EffectItemNumber& item)
        : item(item), coordinates(item), m(static_cast<std::int64_t>(item.values().size()) - 1), tabled(m <= kTabled) {
        if (!tabled) return;
        for (std::int64_t k = 0; k < m; ++k) table[static_cast<std::size_t>(k)] = compute(k);
    }

    double compute(std::int64_t k) const {
        double length = (coordinates.point(k + 1) - coordinates.point(k)).length();
        if (k == 0 && (item.flags & EffectItemNumber::kAccelerate)) length *= 2.0;
        if (k == m - 1 && (item.flags & EffectItemNumber::kDecelerate)) length *= 2.0;
        return length;
    }
    double operator()(std::int64_t k) const { return tabled ? table[static_cast<std::size_t>(k)] : compute(k); }
};

// Point records of 補間移動(時間制御): rec(0) and rec(N + 1) extrapolate the end points, rec(1..N) are the
// points. Indices are clamped to the records, so items with very few points stay inside them.
struct Records {
    MovementMath::Coordinates coordinates;
    std::int64_t count;  // N, the number of points
    std::array<Vec3, kTabled + 2> records;
    std::array<double, kTabled + 1> chords;
    bool tabled;

    explicit Records(const EffectItemNumber& item)
        : coordinates(item), count(static_cast<std::int64_t>(item.values().size())), tabled(count <= kTabled) {
        if (!tabled) return;
        for (std::int64_t j = 0; j <= count + 1; ++j) records[static_cast<std::size_t>(j)] = compute(j);
        for (std::int64_t j = 0; j <= count; ++j) {
            chords[static_cast<std::size_t>(j)] =
                (records[static_cast<std::size_t>(j + 1)] - records[static_cast<std::size_t>(j)]).length();
        }
    }

    // The record before the end records are replaced: point j - 1, clamped.
    Vec3 raw(std::int64_t j) const { return coordinates.point(j - 1); }
    Vec3 compute(std::int64_t j) const {
        if (j == 0) return raw(1) * (5.0 / 3.0) - raw(2) + raw(3) * (1.0 / 3.0);
        if (j == count + 1) return raw(count) * (5.0 / 3.0) - raw(count - 1) + raw(count - 2) * (1.0 / 3.0);
        return raw(j);
    }
    Vec3 operator()(std::int64_t j) const {
        j = std::clamp<std::int64_t>(j, 0, count + 1);
        return tabled ? records[static_cast<std::size_t>(j)] : compute(j);
    }
    // The chord from record j to record j + 1 (0 beyond the last record).
    double chord(std::int64_t j) const {
        if (tabled) return j >= 0 && j <= count ? chords[static_cast<std::size_t>(j)] : 0.0;
        return ((*this)(j + 1) - (*this)(j)).length();
    }
    // Segment k of the search: the chord between real points k and k + 1.
    double segment(std::int64_t k) const { return chord(k + 1); }
};

}  // namespace

LinearSpeed::LinearSpeed() : MovementBase(L"直線移動(時間制御)") {
    pointCount = -1;
    accelerate = 0;
    decelerate = 0;
    twoPoint = 0;
    followsMidpoints = 0;
    timeControl = 1;
}

double LinearSpeed::getValue(const EffectItemNumber& item, const Render::SectionTime& time, const FrameContext&) const {
    const LinearLengths lengths(item);
    const Place place = searchSegments(lengths.m, item.mapTimeCurve(time.position), lengths);
    const double a = item.pointValue(place.section);
    const double b = item.pointValue(place.section + 1);
    const bool easeIn = (item.flags & EffectItemNumber::kAccelerate) && place.section == 0;
    const bool easeOut =
        (item.flags & EffectItemNumber::kDecelerate) && place.section == static_cast<std::int64_t>(time.count) - 1;
    return MovementMath::linear(a, b, place.fraction, easeIn, easeOut);
}

std::int32_t LinearSpeed::getSectionIndex(const EffectItemNumber& item, const Render::SectionTime& time) const {
    const LinearLengths lengths(item);
    return static_cast<std::int32_t>(searchSegments(lengths.m, item.mapTimeCurve(time.position), lengths).section);
}

std::vector<double> LinearSpeed::getPointPositions(const ObjectFrames&, const EffectItemNumber& item) const {
    const LinearLengths lengths(item);
    return pathPositions(static_cast<std::int64_t>(item.values().size()), lengths);
}

InterpolationSpeed::InterpolationSpeed() : MovementBase(L"補間移動(時間制御)") {
    pointCount = -1;
    accelerate = -1;
    decelerate = -1;
    twoPoint = -1;
    followsMidpoints = 0;
    timeControl = 1;
}

double InterpolationSpeed::getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                                    const FrameContext&) const {
    const Records rec(item);
    const auto segment = [&rec](std::int64_t k) { return rec.segment(k); };
    const Place place = searchSegments(rec.count - 1, item.mapTimeCurve(time.position), segment);
    const std::int64_t k = place.section;
    const double u = place.fraction;
    const Vec3 A = rec(k), B = rec(k + 1), C = rec(k + 2), D = rec(k + 3);
    const double dA = rec.chord(k), dB = rec.chord(k + 1), dC = rec.chord(k + 2);

    const double kIn = dB / std::max(dA + dB, 0.0001) / 3.0;
    const double kOut = dB / std::max(dB + dC, 0.0001) / 3.0;
    const double w = MovementMath::bezier(0.0, 2.0 * kIn, 1.0 - 2.0 * kOut, 1.0, u);

    const double tb = ((C.x - B.x) * dA + dB * (B.x - A.x)) / std::max(dA + dB, 0.0001);
    const double tc = ((C.x - B.x) * dC + dB * (D.x - C.x)) / std::max(dB + dC, 0.0001);
    return MovementMath::bezier(B.x, B.x + tb / 3.0, C.x - tc / 3.0, C.x, w);
}

std::int32_t InterpolationSpeed::getSectionIndex(const EffectItemNumber& item, const Render::SectionTime& time) const {
    const Records rec(item);
    const auto segment = [&rec](std::int64_t k) { return rec.segment(k); };
    return static_cast<std::int32_t>(searchSegments(rec.count - 1, item.mapTimeCurve(time.position), segment).section);
}

std::vector<double> InterpolationSpeed::getPointPositions(const ObjectFrames&, const EffectItemNumber& item) const {
    const Records rec(item);
    return pathPositions(rec.count, [&rec](std::int64_t k) { return rec.segment(k); });
}

}  // namespace Effect
