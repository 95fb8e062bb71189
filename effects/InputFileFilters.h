#pragma once
// The file-dialog filters that the file items of the built-in inputs offer, by the id their items hold
// (EffectItemFile::filterId). The video, audio and image filters are built by the input service from the
// extensions of its readers, so that the items always see the current readers; the others are fixed
// texts: description and pattern, each ended by a NUL, the whole ended by a second NUL.

#include <cstdint>
#include <string_view>

namespace Effect::InputFileFilters {

inline constexpr std::uint64_t kVideoFile = 0x101;
inline constexpr std::uint64_t kAudioFile = 0x102;
inline constexpr std::uint64_t kImageFile = 0x103;
inline constexpr std::uint64_t kModelFile = 0x104;

// The literals' own terminator is the closing NUL of the list.
inline constexpr std::wstring_view kModelFilter{L"ObjFile (*.obj)\0*.obj\0", 23};
inline constexpr std::wstring_view kTextFilter{L"TxtFile (*.txt)\0*.txt\0", 23};
inline constexpr std::wstring_view kSvgFilter{L"SvgFile (*.svg)\0*.svg\0", 23};

}  // namespace Effect::InputFileFilters
