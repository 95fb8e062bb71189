#include "effect/EffectItemNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "effect/EffectItemNumberGroup.h"
#include "effect/Movements.h"
#include "system/Exception.h"
#include "system/Format.h"
#include "system/Math.h"
#include "system/NumberText.h"
#include "system/TextUtil.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

constexpr double kInt32Min = static_cast<double>(std::numeric_limits<std::int32_t>::min());
constexpr double kInt32Max = static_cast<double>(std::numeric_limits<std::int32_t>::max());

// The flags token of the text form. toString writes the flags unsigned, so a value from 2^31 on is read in
// that form too; a negative value is taken as its 32-bit pattern, as before.
std::uint32_t parseFlags(const std::string& text) {
    try {
        return static_cast<std::uint32_t>(System::toInt(text));
    } catch (const std::out_of_range&) {
        std::size_t i = text.find_first_not_of(" \t");
        if (i != std::string::npos && text[i] == '+') ++i;
        std::uint32_t value = 0;
        if (i == std::string::npos ||
            std::from_chars(text.data() + i, text.data() + text.size(), value).ec != std::errc{})
            throw;
        return value;
    }
}

// The nearest integer with halves away from zero, saturated to the int32 range (NaN gives 0).
std::int32_t nearestSaturated(double x) {
    if (std::isnan(x)) return 0;
    return static_cast<std::int32_t>(System::Math::roundDecimalHalfAway(std::clamp(x, kInt32Min, kInt32Max)));
}

EffectItemNumber::TrackConverter& trackConverter() {
    static EffectItemNumber::TrackConverter converter;
    return converter;
}

bool isPowerOfTen(std::int32_t scale, int& digits) {
    digits = 0;
    std::int64_t power = 1;
    while (power < scale) {
        power *= 10;
        ++digits;
    }
    return power == scale;
}

double bezier(double a, double b, double c, double d, double u) {
    const double s = 1.0 - u;
    return a * s * s * s + 3.0 * b * u * s * s + 3.0 * c * u * u * s + d * u * u * u;
}

std::vector<double> parseList(const std::string& text) {
    std::vector<double> list;
    for (const std::string& piece : System::split(text, ',')) list.push_back(System::toDouble(piece));
    return list;
}

// The value a number too large or too small for a double stands for: the infinity of its sign when its
// magnitude is above 1, else a zero. The text starts with a number (the reader said it is out of range).
double outOfRangeValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const bool hex = i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
    if (hex) i += 2;
    const auto isDigit = [hex](char c) {
        return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    };
    // The order of magnitude in digits: the significant digits before the point, or minus the zeros after it.
    std::int64_t order = 0;
    bool significant = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        significant = significant || text[i] != '0';
        if (significant) ++order;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            if (significant) continue;
            if (text[i] != '0')
                significant = true;
            else
                --order;
        }
    }
    if (hex) order *= 4;
    if (i < text.size() && (hex ? (text[i] == 'p' || text[i] == 'P') : (text[i] == 'e' || text[i] == 'E'))) {
        std::size_t j = i + 1;
        const bool down = j < text.size() && text[j] == '-';
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        std::int64_t exponent = 0;
        for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j)
            exponent = std::min<std::int64_t>(exponent * 10 + (text[j] - '0'), 1000000000);
        order += down ? -exponent : exponent;
    }
    const double magnitude = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

// A value of the text form. A number beyond what a double holds (1e400) ends at the range's edge like any value
// beyond 32 bits, and one too small for a double (1e-400) is 0, instead of the whole text being refused.
double readValue(const std::string& text) {
    try {
        return System::toDouble(text);
    } catch (const std::out_of_range&) {
        return outOfRangeValue(text);
    }
}

// Whether two lists hold the same numbers, a NaN (which a file may hold as "nan") being the same as a NaN:
// a copy of an item equals the item, so an unchanged item is never taken for a changed one.
bool sameList(const std::vector<double>& a, const std::vector<double>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); });
}

std::string printList(const std::vector<double>& list) {
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string number = System::format("%f", list[i]);
        System::trimTrailingZeros(number);
        if (i) text += ',';
        text += number;
    }
    return text;
}

}  // namespace

std::int32_t EffectItemNumber::nearest(double x) {
    if (!(x >= kInt32Min - 0.5 && x < kInt32Max + 0.5)) return 0;
    const double rounded = System::Math::roundDecimalHalfAway(x);
    if (rounded < kInt32Min || rounded > kInt32Max) return 0;
    return static_cast<std::int32_t>(rounded);
}

std::int32_t EffectItemNumber::scaleForStep(double step, double minimum, double maximum) {
    // Coarsen the step by factors of ten until its scale is at least 1 and the range fits in 32 bits.
    // A step above 2 can never get there (its scale rounds to 0), nor can a NaN step: those fall back
    // to scale 1 instead of searching for ever.
    double s = step;
    for (int guard = 0; guard < 400; ++guard) {
        const std::int32_t scale = nearest(1.0 / s);
        if (scale >= 1 && minimum / s >= kInt32Min && maximum / s <= kInt32Max) return scale;
        if (!(s <= 2.0)) break;
        s *= 10.0;
        if (s <= 0.0) s = 1e-9;
    }
    return 1;
}

void EffectItemNumber::setTrackConverter(TrackConverter converter) { trackConverter() = std::move(converter); }

EffectItemNumber::EffectItemNumber(std::vector<EffectItem*>& items, std::wstring name, double defaultValue,
                                   double minimum, double maximum, double step, std::uint8_t type)
    : EffectItem(&items, type, std::move(name)), movement_(&Movements::noMove()) {
    scale_ = scaleForStep(step, minimum, maximum);
    // Stored values are value * scale, the same rule the setters use, so a declared value reads back as
    // itself also for steps that are not a power of ten.
    minimum_ = nearestSaturated(minimum * scale_);
    maximum_ = nearestSaturated(maximum * scale_);
    default_ = std::min(std::max(nearestSaturated(defaultValue * scale_), minimum_), maximum_);
    assignMovement(*movement_);
}

void EffectItemNumber::copyFrom(const EffectItem& other) {
    const auto& source = same<EffectItemNumber>(other);
    if (&source == this) return;
    values_ = source.values_;
    default_ = source.default_;
    minimum_ = source.minimum_;
    maximum_ = source.maximum_;
    scale_ = source.scale_;
    movement_ = source.movement_;
    flags = source.flags;
    timeCurve = source.timeCurve;
    params = source.params;
}

bool EffectItemNumber::equals(const EffectItem& other) const {
    const auto& source = same<EffectItemNumber>(other);
    return values_ == source.values_ && sameList(timeCurve, source.timeCurve) && sameList(params, source.params) &&
           default_ == source.default_ && minimum_ == source.minimum_ && maximum_ == source.maximum_ &&
           scale_ == source.scale_ && movement_ == source.movement_ && flags == source.flags;
}

std::unique_ptr<EffectItem> EffectItemNumber::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemNumber(*this));
}

void EffectItemNumber::throwNoValues() {
    throw System::Exception::fromMessage("Effect::EffectItemNumber::clampValueIndex", "item value index out of range.",
                                         nullptr);
}

void EffectItemNumber::storeAt(std::size_t index, std::int64_t stored) {
    values_[index] =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(stored, minimum_), maximum_));
}

void EffectItemNumber::setValue(double value, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= values_.size()) return;
    // Saturated before clamping: a value beyond the 32-bit range ends at the range's edge, not at 0.
    storeAt(static_cast<std::size_t>(index), nearestSaturated(value * scale_));
}

bool EffectItemNumber::addValue(double delta, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= values_.size()) return false;
    const std::int32_t old = values_[static_cast<std::size_t>(index)];
    storeAt(static_cast<std::size_t>(index), static_cast<std::int64_t>(old) + nearestSaturated(delta * scale_));
    return values_[static_cast<std::size_t>(index)] != old;
}

bool EffectItemNumber::addValueToAll(double delta) {
    bool changed = false;
    for (std::size_t k = 0; k < values_.size(); ++k) {
        if (movement_->isMovablePoint(*this, static_cast<std::int32_t>(k))) {
            changed |= addValue(delta, static_cast<std::int32_t>(k));
        }
    }
    return changed;
}

std::int32_t EffectItemNumber::anchorPoint(std::int32_t sectionIndex, std::uint32_t sections) const {
    const std::size_t count = values_.size();
    if (sectionIndex <= 0 || count < 2) return 0;
    if (static_cast<std::uint32_t>(sectionIndex) >= sections) return static_cast<std::int32_t>(count) - 1;
    if (count == static_cast<std::size_t>(sections) + 1) return sectionIndex;
    return -1;
}

bool EffectItemNumber::setDragValue(std::int32_t sectionIndex, std::uint32_t sections, double value) {
    if (values_.empty()) return false;
    bool changed = false;
    auto apply = [&](std::int32_t point) {
        if (!movement_->isMovablePoint(*this, point)) return;
        const std::int32_t old = values_[static_cast<std::size_t>(point)];
        setValue(value, point);
        changed |= values_[static_cast<std::size_t>(point)] != old;
    };
    if (sectionIndex == kAllPoints) {
        for (std::size_t k = 0; k < values_.size(); ++k) apply(static_cast<std::int32_t>(k));
    } else if (const std::int32_t point = anchorPoint(sectionIndex, sections); point >= 0) {
        apply(point);
    }
    return changed;
}

bool EffectItemNumber::dragValue(std::int32_t sectionIndex, std::uint32_t sections, double delta) {
    if (values_.empty()) return false;
    if (sectionIndex == kAllPoints) return addValueToAll(delta);
    const std::int32_t point = anchorPoint(sectionIndex, sections);
    if (point < 0 || !movement_->isMovablePoint(*this, point)) return false;
    return addValue(delta, point);
}

void EffectItemNumber::setPointCount(std::uint32_t n) {
    std::size_t target = movement_->pointCount >= 0   ? static_cast<std::size_t>(movement_->pointCount)
                         : (flags & kIgnoreMidpoints) ? 2
                                                      : n;
    // An item always keeps one value: every evaluation reads point 0.
    target = std::max<std::size_t>(target, 1);
    if (values_.empty()) values_.push_back(default_);
    while (values_.size() > target) values_.erase(values_.end() - 2);
    while (values_.size() < target) values_.push_back(values_.back());
}

void EffectItemNumber::setSectionCount(std::uint32_t sections) { setPointCount(sections + 1); }

void EffectItemNumber::assignMovement(const MovementBase& movement) {
    movement_ = &movement;
    if (movement.pointCount < 0) return;
    const auto target = std::max<std::size_t>(static_cast<std::size_t>(movement.pointCount), 1);
    values_.resize(target, default_);
}

void EffectItemNumber::recount(const ObjectFrames& object) { setPointCount(object.sectionCount() + 1); }

void EffectItemNumber::setMovement(const MovementBase& movement, const ObjectFrames& object) {
    if (group && group->linked) {
        for (EffectItemNumber* member : group->members) {
            member->movement_ = &movement;
            member->recount(object);
        }
        return;
    }
    movement_ = &movement;
    recount(object);
}

void EffectItemNumber::applyMovementDefaults(const ObjectFrames& object) {
    auto apply = [&](EffectItemNumber& item) {
        const MovementBase& mode = *item.movement_;
        const auto setBit = [&](std::uint32_t bit, bool on) {
            const std::uint32_t updated = on ? (item.flags | bit) : (item.flags & ~bit);
            if (updated == item.flags) return;
            item.flags = updated;
            item.recount(object);
        };
        setBit(kAccelerate, mode.accelerate == 1);
        setBit(kDecelerate, mode.decelerate == 1);
        setBit(kIgnoreMidpoints, mode.twoPoint >= 1);
        item.timeCurve = mode.defaultTimeCurve;
        item.params = mode.defaultParams;
    };
    if (group && group->linked) {
        for (EffectItemNumber* member : group->members) apply(*member);
    } else {
        apply(*this);
    }
}

void EffectItemNumber::chooseMovement(const MovementBase& movement, const ObjectFrames& object) {
    setMovement(movement, object);
    applyMovementDefaults(object);
}

const std::vector<double>& EffectItemNumber::getMovementParams() {
    if (params.size() != movement_->defaultParams.size()) params = movement_->defaultParams;
    return params;
}

const std::vector<double>& EffectItemNumber::effectiveParams() const {
    return params.size() == movement_->defaultParams.size() ? params : movement_->defaultParams;
}

void EffectItemNumber::insertPoint(std::int32_t index, const PreparedValues* prepared) {
    if (movement_->pointCount >= 0 || (flags & kIgnoreMidpoints)) return;
    std::int64_t at = static_cast<std::int64_t>(index) + 1;
    std::int64_t stored = default_;
    if (prepared) {
        if (const auto found = prepared->find(this); found != prepared->end()) {
            stored = nearestSaturated(found->second.value * scale_);
            if (found->second.position != PreparedValue::kNoPosition) {
                at = static_cast<std::int64_t>(found->second.position) + 1;
            }
        }
    }
    const std::size_t position = clampValueIndex(at);
    values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(position), 0);
    storeAt(position, stored);
}

void EffectItemNumber::erasePoint(std::int32_t index) {
    if (movement_->pointCount >= 0 || (flags & kIgnoreMidpoints)) return;
    const std::size_t position = clampValueIndex(index);
    // The last remaining value stays: an item without values cannot be evaluated.
    if (values_.size() > 1) values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(position));
}

void EffectItemNumber::resetPoint(std::int32_t index, const PreparedValues* prepared, std::int32_t source) {
    if (movement_->pointCount >= 0 || (flags & kIgnoreMidpoints)) return;
    const std::size_t position = clampValueIndex(index);
    if (type == kTypePlaybackSpeed && source != -1) {
        values_[position] = values_[clampValueIndex(source)];
        return;
    }
    std::int64_t stored = default_;
    if (prepared) {
        if (const auto found = prepared->find(this); found != prepared->end()) {
            stored = nearestSaturated(found->second.value * scale_);
        }
    }
    storeAt(position, stored);
}

Render::SectionTime EffectItemNumber::sectionTimeAt(const FrameContext& context, std::int32_t frame,
                                                    double time) const {
    if (flags & kIgnoreMidpoints) return makeWholeObjectTime(context.object, time);
    return makeSectionTime(context.object, frame, time);
}

double EffectItemNumber::getValue(const FrameContext& context) const {
    if (flags & kIgnoreMidpoints) {
        const Render::SectionTime whole = makeWholeObjectTime(context.object, context.time);
        return movement_->getValue(*this, whole, context);
    }
    return movement_->getValue(*this, context.sectionTime, context);
}

double EffectItemNumber::getValueAtFrame(const FrameContext& context, std::int32_t frame) const {
    return movement_->getValue(*this, sectionTimeAt(context, frame, frame), context);
}

double EffectItemNumber::getValueAtTime(const FrameContext& context, double time) const {
    const std::int32_t frame = frameOfTime(time);
    return movement_->getValue(*this, sectionTimeAt(context, frame, time), context);
}

double EffectItemNumber::getSectionPosition(const FrameContext& context, double time) const {
    const std::int32_t frame = frameOfTime(time);
    const Render::SectionTime section = sectionTimeAt(context, frame, time);
    return section.index + section.time / section.length;
}

double EffectItemNumber::mapTimeCurve(double t) const {
    const std::size_t n = timeCurve.size();
    if (!movement_->timeControl || n < 4 || n % 4 != 0) return t;
    // A curve with a value that is not finite (a project's "nan" or "inf") is no curve: time runs straight, as
    // the time setting window shows it.
    if (!std::all_of(timeCurve.begin(), timeCurve.end(), [](double v) { return std::isfinite(v); })) return t;
    constexpr double kTolerance = 1e-6;
    if (n == 4) {
        const double x1 = timeCurve[0], y1 = timeCurve[1], x2 = timeCurve[2], y2 = timeCurve[3];
        const double u = System::Math::solveCubicBezierX(0.0, x1, 1.0 - x2, 1.0, t, kTolerance);
        return bezier(0.0, y1, 1.0 - y2, 1.0, u);
    }
    // Points of four values (x, y, hx, hy), each with one handle mirrored on both sides.
    const std::size_t points = n / 4;
    for (std::size_t p = 1; p < points; ++p) {
        const double* cur = &timeCurve[p * 4];
        if (cur[0] < t) continue;
        const double* prev = &timeCurve[(p - 1) * 4];
        const double u =
            System::Math::solveCubicBezierX(prev[0], prev[0] + prev[2], cur[0] - cur[2], cur[0], t, kTolerance);
        return bezier(prev[1], prev[1] + prev[3], cur[1] - cur[3], cur[1], u);
    }
    return timeCurve[(points - 1) * 4 + 1];
}

const EffectItemNumber& EffectItemNumber::getGroupSibling(std::int32_t offset) const {
    if (!group || !group->linked || group->members.empty()) return *this;
    const std::int32_t own = group->indexOf(this);
    if (own < 0) return *this;
    const auto count = static_cast<std::int32_t>(group->members.size());
    const std::int32_t at = ((own + offset) % count + count) % count;
    const EffectItemNumber* member = group->members[static_cast<std::size_t>(at)];
    if (member->movement_ == movement_ && member->flags == flags) return *member;
    return *this;
}

std::int32_t EffectItemNumber::groupDimensions() const {
    if (!group || !group->linked) return 1;
    const std::size_t count = group->members.size();
    return count == 2 || count == 3 ? static_cast<std::int32_t>(count) : 1;
}

bool EffectItemNumber::isEditableAt(const FrameContext& context) const {
    return isEditableWithCount(values_.size(), context);
}

std::uint32_t EffectItemNumber::getRandomSeed() const {
    // 64-bit FNV-1a over the name as UTF-16LE bytes.
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto byte = [&h](std::uint8_t b) {
        h ^= b;
        h *= 0x100000001b3ull;
    };
    auto unit = [&](char16_t u) {
        byte(static_cast<std::uint8_t>(u & 0xFF));
        byte(static_cast<std::uint8_t>(u >> 8));
    };
    for (wchar_t c : name) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code >= 0x10000) {
            const std::uint32_t v = code - 0x10000;
            unit(static_cast<char16_t>(0xD800 + (v >> 10)));
            unit(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(code));
        }
    }
    const auto scale = static_cast<std::uint32_t>(scale_);
    const auto maximum = static_cast<std::uint32_t>(maximum_);
    const auto minimum = static_cast<std::uint32_t>(minimum_);
    return (((scale << 8) ^ maximum) << 8) ^ static_cast<std::uint32_t>(h >> 32) ^ minimum ^
           static_cast<std::uint32_t>(h);
}

std::string EffectItemNumber::valueText(std::int32_t stored) const {
    int digits;
    if (!isPowerOfTen(scale_, digits)) {
        // Printed as the value itself, in the shortest form that reads back to the same stored integer.
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(stored) / scale_);
        return std::string(buffer, result.ptr);
    }
    const std::int64_t value = stored;
    std::string text = std::to_string(value < 0 ? -value : value);
    if (digits > 0) {
        if (text.size() <= static_cast<std::size_t>(digits)) text.insert(0, digits + 1 - text.size(), '0');
        text.insert(text.size() - digits, 1, '.');
    }
    return value < 0 ? "-" + text : text;
}

std::string EffectItemNumber::toString() const {
    if (std::wstring_view(movement_->name) == Movements::noMove().name) return valueText(values_.at(0));
    std::string text;
    for (std::int32_t stored : values_) {
        text += valueText(stored);
        text += ',';
    }
    text += System::wideToUtf8(movement_->name);
    text += ',';
    text += std::to_string(flags);
    // The reader takes the part after the first "|" as parameters whenever the mode has parameters, and
    // the curve from the part after them. So a curve is only written behind a parameter part the reader
    // expects: the parameters in force for a mode with parameters, none for a mode without, else the curve
    // would be read back as parameters (or parameters as the curve) and lost.
    if (timeCurve.empty()) {
        if (!params.empty()) text += "|" + printList(params);
        return text;
    }
    if (!movement_->defaultParams.empty()) text += "|" + printList(effectiveParams());
    text += "|" + printList(timeCurve);
    return text;
}

void EffectItemNumber::fromString(const std::string& text) {
    // Everything is parsed before anything is stored, so bad text leaves the item as it was.
    const std::vector<std::string> parts = System::split(text, '|');
    const std::vector<std::string> tokens = System::split(parts[0], ',');
    if (tokens.size() < 2) {
        const double value = readValue(text);
        movement_ = &Movements::noMove();
        flags = 0;
        timeCurve.clear();
        params.clear();
        values_.assign(1, default_);
        setValue(value, 0);
        return;
    }
    const std::size_t n = tokens.size() - 2;
    if (n < 1) {
        throw System::Exception::fromMessage("Effect::EffectItemNumber::fromString", "invalid effect parameter.",
                                             nullptr);
    }
    const MovementBase& movement = Movements::find(System::utf8ToWide(tokens[n]));
    const std::uint32_t newFlags = parseFlags(tokens[n + 1]);
    std::vector<double> points(n);
    for (std::size_t i = 0; i < n; ++i) points[i] = readValue(tokens[i]);
    std::vector<double> newParams;
    std::vector<double> newCurve;
    std::size_t next = 1;
    if (!movement.defaultParams.empty() && next < parts.size()) newParams = parseList(parts[next++]);
    if (movement.timeControl && next < parts.size()) newCurve = parseList(parts[next++]);

    movement_ = &movement;
    flags = newFlags;
    params = std::move(newParams);
    timeCurve = std::move(newCurve);
    setPointCount(static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n && i < values_.size(); ++i) setValue(points[i], static_cast<std::int32_t>(i));
}

void EffectItemNumber::fromTxoString(const std::string& value, const std::string&, const wchar_t*, bool number) {
    if (number || !trackConverter()) {
        fromString(value);
        return;
    }
    fromString(trackConverter()(value));
}

EffectItemTimeRangeNumber::EffectItemTimeRangeNumber(std::vector<EffectItem*>& items, std::wstring name,
                                                     double defaultValue, double minimum, double maximum, double step)
    : EffectItemNumber(items, std::move(name), defaultValue, minimum, maximum, step, kTypePlaybackPosition) {}

std::unique_ptr<EffectItem> EffectItemTimeRangeNumber::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemTimeRangeNumber(*this));
}

}  // namespace Effect
