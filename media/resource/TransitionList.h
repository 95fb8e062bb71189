#pragma once
// Resource::TransitionList: the wipe patterns that the wipe filter and the scene change draw as masks: the
// seven built-in wipes (circle, square, clock, horizontal, vertical, star and heart), then every PNG image
// of "%Transition%" in the order of their paths. Filled once when the shared render resources are made,
// read-only afterwards. The masks themselves are drawn by the effects (Effect::TransitionMask), which own
// the clipping and blur routines the masks are made with.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Resource {

class PathData;
class BuiltinPathList;

enum class TransitionKind : std::uint32_t { Shape = 0, Clock = 1, Horizontal = 2, Vertical = 3 };

struct TransitionData {
    std::wstring name;
    const PathData* path = nullptr;  // null for an image transition
    float scale = 1;                 // the shape's size at progress 1, as a multiple of the mask's size
    std::wstring file;               // the PNG file; empty for built-in transitions
    TransitionKind kind = TransitionKind::Shape;
};

class TransitionList {
public:
    // The built-in entries, then the PNG files of "%Transition%".
    void load(const BuiltinPathList& paths);

    const std::vector<TransitionData>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    // The entry of a value, or null outside the list.
    const TransitionData* at(std::int32_t index) const;
    // The value of a name (the smallest when a name occurs twice), or -1.
    std::int32_t find(const std::wstring& name) const;
    std::vector<std::wstring> names() const;

    std::uint64_t owner = 0;

private:
    std::vector<TransitionData> entries_;
    std::unordered_map<std::wstring, std::int32_t> index_;
};

}  // namespace Resource
