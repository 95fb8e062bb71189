#pragma once
// Edit::Layer: the settings of one layer of a scene (offset, volume, balance, hidden, locked, name) and
// the layer number of the lane that holds them.
//
// Held by shared pointer: by its lane, and by undo records that keep a removed or moved layer's settings.
// Changed on the main thread inside an edit section; the render threads read them under the shared lock.

#include <cstdint>
#include <memory>
#include <string>

namespace Edit {

class Layer {
public:
    Layer() = default;
    explicit Layer(std::int32_t index) : index(index) {}

    // Hidden and locked clear, no name, no offset, volume exactly 100 and balance exactly 0; the index does
    // not count. Only layers that are not default are written to files.
    bool isDefault() const;
    // Takes every setting of `source` but its index: the lane this layer sits in stays its own.
    void copySettingsFrom(const Layer& source);

    std::int32_t x = 0;
    std::int32_t y = 0;
    float volume = 100.0f;
    float balance = 0.0f;
    std::uint8_t hide = 0;
    std::wstring name;
    std::uint8_t lock = 0;
    // The layer number of the lane that holds these settings; -1 once they are detached from every lane.
    std::int32_t index = 0;
};

}  // namespace Edit
