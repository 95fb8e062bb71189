#pragma once
// The undo changes of a layer's settings record (Undo::UndoItemTemplate<Edit::Layer, Change>): its
// settings, its place among the lanes, and whether it is in the scene at all. The move and create/delete
// records are built by the timeline's layer header itself (it captures -1 for a layer it inserts).
// Main thread only, inside an edit section.

#include <cstdint>
#include <memory>
#include <string>

namespace Edit {

class Layer;
class UpdateSection;

struct LayerUndoUpdate {
    std::int32_t x = 0;
    std::int32_t y = 0;
    float volume = 100.0f;
    float balance = 0.0f;
    std::uint8_t hide = 0;
    std::uint8_t lock = 0;
    std::wstring name;

    void capture(const Layer& layer);
    void restore(UpdateSection& section, const std::shared_ptr<Layer>& layer) const;
    // Volume and balance compare as numbers: a NaN counts as a difference.
    static bool commit(LayerUndoUpdate& before, LayerUndoUpdate& after);
};

// The lane index of the layer.
struct LayerUndoMove {
    std::int32_t index = 0;

    void capture(const Layer& layer);
    void restore(UpdateSection& section, const std::shared_ptr<Layer>& layer) const;
    static bool commit(LayerUndoMove& before, LayerUndoMove& after);
};

// The lane index of the layer; -1 for not in the scene. The spare lane is the one that stands in for the
// layer while it is out of the scene: the lane a deletion emptied and left with fresh settings, or the lane
// an insertion brought in. The layer goes back in from there and out to there, so that insert and delete,
// undone and redone, leave every other lane where it was. Set by the code that records the change, the
// same in both states; -1 when unknown (insertLayer and deleteLayer then take their default lanes).
struct LayerUndoCreateDelete {
    std::int32_t index = -1;
    std::int32_t spare = -1;

    void capture(const Layer& layer);
    void restore(UpdateSection& section, const std::shared_ptr<Layer>& layer) const;
    static bool commit(LayerUndoCreateDelete& before, LayerUndoCreateDelete& after);
};

}  // namespace Edit
