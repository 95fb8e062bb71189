/*
 * Decides from plain frame numbers which step buttons are enabled and which range a range button
 * selects. Nothing is stored between calls, so the caller passes the current cursor, selection and
 * length each time.
 */
#include "component/preview/PlayerNavigateRules.h"

namespace Component {

NavigateButtons navigateButtons(std::int32_t cursor, std::int32_t length, bool hasFocus, std::int32_t focusStart,
                                std::int32_t focusEnd) {
    NavigateButtons out;
    out.previousFrame = cursor != 0;
    out.nextFrame = cursor != length;
    out.previousSection = hasFocus && cursor > focusStart;
    out.nextSection = hasFocus && cursor < focusEnd;
    return out;
}

std::pair<std::int32_t, std::int32_t> rangeStartAt(std::int32_t c, std::int32_t /*selectionStart*/,
                                                   std::int32_t selectionEnd, std::int32_t length) {
    if (c < 0) return {c, -1};
    // Tested before the scene's end: with length 100, cursor 120 and a selection ending at 150 the
    // result is (120, 150), while one ending at 50 gives (100, 120).
    if (selectionEnd >= 0 && selectionEnd >= c) return {c, selectionEnd};
    if (c > length) return {length, c};
    return {c, length};
}

std::pair<std::int32_t, std::int32_t> rangeEndAt(std::int32_t c, std::int32_t selectionStart,
                                                 std::int32_t /*selectionEnd*/, std::int32_t /*length*/) {
    if (c < 0) return {-1, c};
    if (selectionStart >= 0 && selectionStart <= c) return {selectionStart, c};
    return {0, c};
}

}  // namespace Component
