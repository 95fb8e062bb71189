#pragma once
// The rules of the edit preview that need no window, as free functions over plain values:
//
// - the XY grid's lines over a frame (the guide lines the render callback adds to the frame's anchors);
// - the peak and root mean square of a frame's audio block (the still frame's level meter);
// - what a drop of files does (the drag-over tooltip and the drop itself read one plan).
//
// Thread-safe: pure functions.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Media {
class AudioBuffer;
}

namespace Component {

// A line in the frame's normalised device coordinates: x from -1 (left) to 1 (right), y from 1 (top) to
// -1 (bottom).
struct GridLine {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const GridLine&, const GridLine&) = default;
};

// The grid of a w × h frame: vertical lines every gridWidth pixels from the centre outwards (none for a
// width below 8), horizontal lines every gridHeight pixels likewise, then one vertical line per free X
// axis (pixels from the left edge, or from the right edge when negative) and one horizontal line per free
// Y axis (from the top, or from the bottom when negative); free axes outside the frame are left out.
std::vector<GridLine> previewGridLines(std::int32_t w, std::int32_t h, std::int32_t gridWidth, std::int32_t gridHeight,
                                       const std::vector<std::int32_t>& freeX, const std::vector<std::int32_t>& freeY);

// Linear levels of the two channels of a block; a mono block gives channel 0 for both.
struct BlockLevels {
    float leftPeak = 0, leftRms = 0, rightPeak = 0, rightRms = 0;
};
// The peak is the largest sample, at least 0 (negative excursions never raise it); the root mean square
// is sqrt(sum of squares / max(count, 1)), 0 for a silent block.
BlockLevels measureBlockLevels(const Media::AudioBuffer& block);

// What a drop of files does, decided by the files alone.
enum class PreviewDrop {
    kRefuse,        // nothing takes it: no tooltip, not accepted
    kLanguageFile,  // one language file: it becomes the language
    kInstall,       // plug-ins, scripts and packages, every one of them
    kOpenProject,   // the first file is a project: it is opened, the others ignored
    kAddToLayers,   // the first file is an object alias or a media file: the files go onto layers
    kDropHandler,   // the first file's type has a file-drop handler: the files go onto layers
};
struct PreviewDropFacts {
    // Plug-in, script and package files, as the module service classifies them; without it nothing installs.
    std::function<bool(const std::wstring& path)> installable;
    std::function<bool(const std::wstring& path)> mediaFile;
    std::function<bool(const std::wstring& extension)> hasDropHandler;
};
// An empty list is refused: there is nothing to install or add.
PreviewDrop planPreviewDrop(const std::vector<std::wstring>& files, const PreviewDropFacts& facts);

// The extension without its dot, in lower case ("" for none).
std::wstring lowerExtension(const std::wstring& path);

}  // namespace Component
