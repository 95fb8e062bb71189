#pragma once
// Edit::LayerFrameRanges: frame ranges collected per layer while one command runs: the pieces a cut took
// off the timeline, the empty frames left of objects. closeGaps then closes them: on each layer, every
// object right of a range moves left by the summed lengths of the ranges before it.
//
//     layer 2:  [0..9] gap [20..29] [30..39] gap [50..59]    ranges (10,19) and (40,49)
//     after:    [0..9][10..19][20..29][30..39]
//
// Only the collected lengths close; other empty frames stay. Ranges are appended in the order the
// command finds them and sorted by their first frame before use. Lives for one command; main thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Edit {

class UpdateSection;

class LayerFrameRanges {
public:
    struct Range {
        std::int32_t first = 0;
        std::int32_t last = 0;  // inclusive
        std::int32_t length() const { return last - first + 1; }
    };

    // Appends the range to the layer's list (made on the layer's first use).
    void add(std::int32_t layer, std::int32_t first, std::int32_t last);
    bool empty() const { return layers.empty(); }
    // Sorts one layer's list by first frame (ranges with the same first frame end in no defined order).
    static void sort(std::vector<Range>& ranges);

    // Closes the ranges on the section's scene: the lanes are brought up to date first (removed objects
    // leave them), then on each layer the objects from the first one whose end is not before the first
    // range's last frame move left, each recorded for undo before it moves and its lane marked for sorting.
    void closeGaps(UpdateSection& section);

    std::unordered_map<std::int32_t, std::vector<Range>> layers;
};

}  // namespace Edit
