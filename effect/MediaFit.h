#pragma once
// Which effects may follow which: the media rule shared by the effect list of an object and the default
// files of the effect definitions; and which entries a menu of a given media offers.

#include <cstdint>

namespace Effect {

// Whether an effect of media m may be set behind a first effect whose sub-media is c (0 for either means
// any; 5 is no media, which only media 0 fits).
constexpr bool mediaFitsSetting(std::uint8_t c, std::uint8_t m) {
    if (m == 5) return false;
    if (c == 5) return m == 0;
    if (m == c || m == 0) return true;
    if (c == 0) return false;
    if (c == 1 || c == 2) return m == 3;
    if (c == 3) return m == 1 || m == 2;
    return false;
}

// Whether a menu asked for media request offers an entry of media entry: 0 or the entry's own media
// passes; video or audio entries pass a request for both; entries of both pass anything but a camera
// request; 5 (no media) offers nothing.
constexpr bool mediaPassesMenu(std::uint8_t request, std::uint8_t entry) {
    if (request == 5) return false;
    if (request == 0 || request == entry) return true;
    if (entry == 1 || entry == 2) return request == 3;
    if (entry == 3) return request != 4;
    return false;
}

}  // namespace Effect
