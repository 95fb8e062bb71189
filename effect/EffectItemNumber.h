#pragma once
// The number item: a numeric parameter (position, size, angle, strength ...) with one value per section
// point of its object, moved between the points by a movement mode.
//
// Values are stored as scaled 32-bit integers (value = stored / scale), so they keep exactly the
// resolution the effect declared; every stored value lies in minimum..maximum. The render workers read
// the value at a frame through getValue, which calls the movement directly and allocates nothing.
// Changed on the main thread inside an edit section; read by the render threads under the shared lock.
//
// Text form: "5.00" for a value without movement; otherwise "v0,v1,...,<movement>,<flags>", then
// "|" and the movement parameters when there are any, then "|" and the time curve when there is one.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "effect/EffectItem.h"
#include "effect/FrameContext.h"
#include "effect/MovementBase.h"

namespace Effect {

class EffectItemNumberGroup;
class MovementDefine;

class EffectItemNumber : public EffectItem {
public:
    static constexpr std::uint8_t kType = 1;
    static constexpr std::uint8_t kTypePlaybackPosition = 2;  // 再生位置
    static constexpr std::uint8_t kTypeDisplayNumber = 3;     // 表示番号
    static constexpr std::uint8_t kTypePlaybackSpeed = 4;     // 再生速度
    // Whether an item of this type is a number item (of any of the four number types).
    static constexpr bool isNumberType(std::uint8_t type) { return type >= kType && type <= kTypePlaybackSpeed; }

    // Flag bits.
    static constexpr std::uint32_t kAccelerate = 1;       // 加速
    static constexpr std::uint32_t kDecelerate = 2;       // 減速
    static constexpr std::uint32_t kIgnoreMidpoints = 4;  // 中間点無視

    // An anchor's point reference that stands for every point.
    static constexpr std::int32_t kAllPoints = 100000000;

    // The scale comes from the step (0.01 gives 100); the movement is "移動無し" with one point.
    EffectItemNumber(std::vector<EffectItem*>& items, std::wstring name, double defaultValue, double minimum,
                     double maximum, double step, std::uint8_t type = kType);

    // Item slots.
    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    // A script number is read as text; a predecessor value goes through the installed track converter
    // first (see setTrackConverter).
    void fromTxoString(const std::string& value, const std::string& key, const wchar_t* effectName,
                       bool number) override;
    void insertPoint(std::int32_t index, const PreparedValues* prepared) override;
    void erasePoint(std::int32_t index) override;
    void resetPoint(std::int32_t index, const PreparedValues* prepared, std::int32_t source) override;
    void setSectionCount(std::uint32_t sections) override;
    ControlKind controlKind() const override { return hasControl ? ControlKind::Number : ControlKind::None; }

    // Values.
    const std::vector<std::int32_t>& values() const { return values_; }
    std::int32_t scale() const { return scale_; }
    std::int32_t defaultValue() const { return default_; }
    std::int32_t minimum() const { return minimum_; }
    std::int32_t maximum() const { return maximum_; }
    // The value of point k in item units, with k clamped to the points.
    double pointValue(std::int64_t k) const { return values_[clampValueIndex(k)] / static_cast<double>(scale_); }
    // 0 for k <= 0, count - 1 for k >= count; an item without points throws "item value index out of range.".
    std::size_t clampValueIndex(std::int64_t k) const {
        if (values_.empty()) throwNoValues();
        if (k <= 0) return 0;
        const auto last = static_cast<std::int64_t>(values_.size()) - 1;
        return static_cast<std::size_t>(k < last ? k : last);
    }

    // Stores nearest(value * scale) clamped to the range; an index outside the points is ignored.
    void setValue(double value, std::int32_t index);
    // Adds nearest(delta * scale), clamped; false for an index outside the points or no change.
    bool addValue(double delta, std::int32_t index);
    // addValue on every point that the movement marks as movable; whether any changed.
    bool addValueToAll(double delta);
    // The point an anchor addresses (a section index of an object with sections sections; kAllPoints for
    // all), set or moved when the movement marks it movable. False when nothing changed.
    bool setDragValue(std::int32_t sectionIndex, std::uint32_t sections, double value);
    bool dragValue(std::int32_t sectionIndex, std::uint32_t sections, double delta);

    // Movement.
    const MovementBase* movement() const { return movement_; }
    // The movement's fixed point count, 2 when midpoints are ignored, else n. Shrinking removes the
    // second-to-last value repeatedly; growing appends copies of the last value.
    void setPointCount(std::uint32_t n);
    // The movement for this item, or for every member of its linked group, recounting points for the object.
    void setMovement(const MovementBase& movement, const ObjectFrames& object);
    // The movement's defaults (flags, curve, parameters), for the group members too when linked.
    void applyMovementDefaults(const ObjectFrames& object);
    // What the movement menu does: setMovement, then applyMovementDefaults.
    void chooseMovement(const MovementBase& movement, const ObjectFrames& object);
    // A movement with a fixed point count, resizing the points to it (new values take the default).
    void assignMovement(const MovementBase& movement);
    // The parameters, reset to the movement's defaults when their count differs.
    const std::vector<double>& getMovementParams();
    // The parameters as the movement reads them: the movement's defaults while the counts differ.
    const std::vector<double>& effectiveParams() const;

    // Evaluation (any thread; nothing is allocated).
    double getValue(const FrameContext& context) const;
    double getValueAtFrame(const FrameContext& context, std::int32_t frame) const;
    double getValueAtTime(const FrameContext& context, double time) const;
    // Section index + time in section / section length at the time.
    double getSectionPosition(const FrameContext& context, double time) const;
    // The section time the item evaluates with at a time (its own whole-object record when it ignores
    // midpoints).
    Render::SectionTime sectionTimeAt(const FrameContext& context, std::int32_t frame, double time) const;
    // The object position t mapped through the time curve (for time-controlled movements only).
    double mapTimeCurve(double t) const;
    // The member of the linked group at own position + offset (modulo the member count) when it has the
    // same movement and flags; otherwise this item.
    const EffectItemNumber& getGroupSibling(std::int32_t offset) const;
    // The number of dimensions the movement works in: 2 or 3 for a linked group of that size, else 1.
    std::int32_t groupDimensions() const;
    // Whether the item has a value of its own at the context's time.
    bool isEditableAt(const FrameContext& context) const;
    // The seed of the random movement and the script random functions.
    std::uint32_t getRandomSeed() const;

    // The exact text of a stored value.
    std::string valueText(std::int32_t stored) const;

    // nearest(x): the integer nearest to x, halves away from zero (also a decimal half that its binary error
    // puts a hair below the half); outside the int32 range (or NaN) 0.
    static std::int32_t nearest(double x);
    // The scale that a declared step gives within the range (see the constructor).
    static std::int32_t scaleForStep(double step, double minimum, double maximum);

    // Converts the predecessor's track text (start value, end value, mode) to the current text; the
    // project converter installs it. Without one, predecessor values are read as current text.
    using TrackConverter = std::function<std::string(const std::string& predecessorText)>;
    static void setTrackConverter(TrackConverter converter);

    std::uint32_t flags = 0;
    std::vector<double> timeCurve;
    std::vector<double> params;
    EffectItemNumberGroup* group = nullptr;
    // Called with the movements the menu would offer; may change the list.
    std::function<void(std::vector<MovementDefine*>&)> movementListFilter;
    std::wstring zeroText;   // shown instead of the number while the value is 0
    double dragRatio = 1.0;  // how much a slider drag changes the value
    std::uint8_t hasControl = 1;

protected:
    // Clones copy everything, the group, the movement list filter, the zero text, the drag ratio and
    // the has-a-control flag included.
    EffectItemNumber(const EffectItemNumber&) = default;

private:
    friend class EffectItemLayerObject;
    [[noreturn]] static void throwNoValues();
    void storeAt(std::size_t index, std::int64_t stored);
    void recount(const ObjectFrames& object);
    // The point an anchor's section index addresses, or -1 for none.
    std::int32_t anchorPoint(std::int32_t sectionIndex, std::uint32_t sections) const;

    std::vector<std::int32_t> values_;
    std::int32_t default_ = 0;
    std::int32_t minimum_ = 0;
    std::int32_t maximum_ = 0;
    std::int32_t scale_ = 1;
    const MovementBase* movement_;
};

// Shows playback positions as source frames and reads them back (the media inputs implement it).
class EffectItemTimeRangeConverter {
public:
    virtual ~EffectItemTimeRangeConverter() = default;
    // Seconds to a one-based source frame number.
    virtual double toDisplayValue(double seconds) const = 0;
    // A one-based source frame number to seconds.
    virtual double fromDisplayValue(double number) const = 0;
};

// The playback position of media inputs (type 2): seconds, shown as source frames through its converter.
class EffectItemTimeRangeNumber : public EffectItemNumber {
public:
    EffectItemTimeRangeNumber(std::vector<EffectItem*>& items, std::wstring name, double defaultValue, double minimum,
                              double maximum, double step);
    std::unique_ptr<EffectItem> clone() const override;

    const EffectItemTimeRangeConverter* converter = nullptr;  // bound by the media input

protected:
    EffectItemTimeRangeNumber(const EffectItemTimeRangeNumber&) = default;
};

}  // namespace Effect
