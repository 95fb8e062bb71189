#pragma once
// The base of the images and sample blocks that a nested request fills for an effect before its object
// task runs. Effects tell the kinds apart by a dynamic cast (through find); always held by shared pointer.
//
// One section slot holds them all: an effect that stores its buffer over one that an earlier effect of
// the object stored (an input's sound, then a filter's sub-frames) layers it, so that each effect still
// finds its own.

#include <memory>
#include <utility>

namespace Render {

class PreInputBuffer {
public:
    virtual ~PreInputBuffer() = default;

    // `top` over `beneath`, both found; either alone when the other is none.
    static std::shared_ptr<PreInputBuffer> layered(std::shared_ptr<PreInputBuffer> top,
                                                   std::shared_ptr<PreInputBuffer> beneath);

    // The buffer of kind T in the slot, the one stored last first; null when there is none.
    template <typename T>
    static T* find(const std::shared_ptr<PreInputBuffer>& slot) {
        return find<T>(slot.get());
    }
    template <typename T>
    static T* find(PreInputBuffer* buffer);

protected:
    PreInputBuffer() = default;

private:
    class Layer;
};

class PreInputBuffer::Layer final : public PreInputBuffer {
public:
    Layer(std::shared_ptr<PreInputBuffer> top, std::shared_ptr<PreInputBuffer> beneath)
        : top_(std::move(top)), beneath_(std::move(beneath)) {}

private:
    friend class PreInputBuffer;
    const std::shared_ptr<PreInputBuffer> top_, beneath_;
};

inline std::shared_ptr<PreInputBuffer> PreInputBuffer::layered(std::shared_ptr<PreInputBuffer> top,
                                                               std::shared_ptr<PreInputBuffer> beneath) {
    if (!beneath || top == beneath) return top;
    if (!top) return beneath;
    return std::make_shared<Layer>(std::move(top), std::move(beneath));
}

template <typename T>
T* PreInputBuffer::find(PreInputBuffer* buffer) {
    if (!buffer) return nullptr;
    if (auto* layer = dynamic_cast<Layer*>(buffer)) {
        if (T* found = find<T>(layer->top_.get())) return found;
        return find<T>(layer->beneath_.get());
    }
    return dynamic_cast<T*>(buffer);
}

}  // namespace Render
