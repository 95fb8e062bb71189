#pragma once
// Edit::SettingRefresh: what a closing edit section asks of the setting windows (the object setting
// window, the time-curve, colour and text windows), after the edit lock is released. Each window
// implements the steps that concern it and registers with the edit service while it exists.
// Main thread only.

#include <cstdint>
#include <memory>

namespace Edit {

class Object;

class SettingRefresh {
public:
    virtual ~SettingRefresh() = default;

    // The object setting window recounts the focus object's sections on its next refresh.
    virtual void resetSettingSection() {}
    // The object setting window discards its effect blocks (rebuilt on its next layout).
    virtual void rebuildSetting() {}
    // The object setting window's blocks take their enabled and locked marks and values again.
    virtual void refreshSettingValues() {}
    // The time-curve window re-reads its target; targetObject empty: whatever object it shows.
    virtual void refreshTimeSetting(const std::shared_ptr<Object>& /*targetObject*/) {}
    // The colour window reloads its target colour.
    virtual void refreshColorSetting() {}
    // The text window takes its item's text again (or drops an item whose object or effect is gone).
    virtual void refreshTextSetting() {}

    // The section cursor of the object setting window: whether it shows that section of the focus object,
    // and moving its cursor to a frame.
    virtual bool showsSettingSection(std::int32_t /*section*/) const { return false; }
    virtual void setSettingCursorFrame(std::int32_t /*frame*/) {}
};

}  // namespace Edit
