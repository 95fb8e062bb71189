#include "effects/ImageLoad.h"

namespace Effect {

ImageLoad::ImageLoad() {
    declare(kInput, kVideo, kVideo, L"", false);
    file.notifyOnChange = 1;
    sequence.notifyOnChange = 1;
    // The machinery gets no file item: the numbered files, not the chosen file, are the source.
    initialize(kMediaVideo, number, speed, nullptr, &loop);
}

void ImageLoad::updateItemVisibility() {
    const std::uint8_t shown = sequence.value ? 1 : 0;
    number.hasControl = shown;
    speed.hasControl = shown;
    loop.hasControl = shown;
}

}  // namespace Effect
