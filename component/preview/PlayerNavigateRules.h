#pragma once
// The player bar's decisions over plain values: which stepping buttons are enabled, and the frame range
// that the range buttons select. Thread-safe: pure functions.

#include <cstdint>
#include <utility>

namespace Component {

struct NavigateButtons {
    bool previousFrame = false, nextFrame = false, previousSection = false, nextSection = false;
    friend bool operator==(const NavigateButtons&, const NavigateButtons&) = default;
};
// With the focus object's first and last frame when there is one (hasFocus).
NavigateButtons navigateButtons(std::int32_t cursor, std::int32_t length, bool hasFocus, std::int32_t focusStart,
                                std::int32_t focusEnd);

// "Range start" at cursor c: (c, the selection's end when it lies at or after c, else the scene's end);
// a cursor past the scene's end selects (end, c); a negative cursor (c, -1).
std::pair<std::int32_t, std::int32_t> rangeStartAt(std::int32_t c, std::int32_t selectionStart,
                                                   std::int32_t selectionEnd, std::int32_t length);
// "Range end" at c: (the selection's start when it lies at or before c, else 0, c); a negative cursor
// (-1, c).
std::pair<std::int32_t, std::int32_t> rangeEndAt(std::int32_t c, std::int32_t selectionStart, std::int32_t selectionEnd,
                                                 std::int32_t length);

}  // namespace Component
