#pragma once
// The base of the images and sample blocks that a nested request fills for an effect before its object
// task runs. Effects tell the kinds apart by a dynamic cast; always held by shared pointer.

namespace Render {

class PreInputBuffer {
public:
    virtual ~PreInputBuffer() = default;

protected:
    PreInputBuffer() = default;
};

}  // namespace Render
