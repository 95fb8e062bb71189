#pragma once
// The undo change of the colour setting window: its current and previous colour
// (Undo::UndoItemTemplate<Component::ColorSetting, Component::ColorSettingUndoUpdate>).
//
// The window implements Component::ColorSettingUndoTarget. Each colour record gets its own
// Component::ColorSetting, which refers to the window only while the window exists: records that outlive
// it capture and restore nothing. Main thread only.

#include <array>
#include <memory>

namespace Edit {
class UpdateSection;
}

namespace Component {

using ColorValue = std::array<float, 4>;  // red, green, blue, alpha

// What the colour undo record reads and writes of the colour setting window.
class ColorSettingUndoTarget {
public:
    virtual ~ColorSettingUndoTarget();
    virtual void getUndoColors(ColorValue& current, ColorValue& previous) const = 0;
    virtual void setUndoColors(const ColorValue& current, const ColorValue& previous) = 0;

    // Cleared when the window goes.
    const std::shared_ptr<ColorSettingUndoTarget*>& liveReference() const { return live_; }

protected:
    ColorSettingUndoTarget();
    ColorSettingUndoTarget(const ColorSettingUndoTarget&);
    ColorSettingUndoTarget& operator=(const ColorSettingUndoTarget&) { return *this; }

private:
    std::shared_ptr<ColorSettingUndoTarget*> live_;
};

// The target of a colour record: the window while it exists.
class ColorSetting {
public:
    explicit ColorSetting(const ColorSettingUndoTarget& window) : window_(window.liveReference()) {}
    ColorSettingUndoTarget* window() const { return *window_; }

private:
    std::shared_ptr<ColorSettingUndoTarget*> window_;
};

struct ColorSettingUndoUpdate {
    ColorValue current = {0, 0, 0, 0};
    ColorValue previous = {0, 0, 0, 0};

    void capture(const ColorSetting& setting);
    void restore(Edit::UpdateSection& section, const std::shared_ptr<ColorSetting>& setting) const;
    // The eight numbers compare as numbers: a NaN counts as a difference.
    static bool commit(ColorSettingUndoUpdate& before, ColorSettingUndoUpdate& after);
};

}  // namespace Component
