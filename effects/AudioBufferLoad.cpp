/*
 * Takes the sound already mixed into the section as an object's input.
 */
#include "effects/AudioBufferLoad.h"

#include "media/AudioBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void AudioBufferLoad::inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) {
    out.reset();
    Media::AudioBuffer* mixed = section.audioTarget;
    if (!mixed) return;
    out = mixed->clone();
    // Cleared only after cloning, or the copy would be silent.
    if (clearBuffer.value) mixed->clear();
}

}  // namespace Effect
