#pragma once
// Effect::LayerDropFile: the drop reader of a built-in input that shows a file type of its own (text,
// figure, model). It opens no media: a file dropped on a layer makes a new object of its effect there, and
// the object's input effect receives the file (the item command "file dropped").
//
// Kept with the readers because the input service holds and offers it like any of them. Main thread only.

#include <memory>
#include <string>

#include "effect/LayerDropFile.h"
#include "plugin/InputPlugin.h"

namespace Plugin {
class InputService;
}

namespace Effect {

class LayerDropFile : public Plugin::InputPlugin {
public:
    explicit LayerDropFile(const LayerDropFileEntry& entry);

    // Never a media file.
    std::shared_ptr<Plugin::InputFile> open(const std::wstring& path, std::uint32_t track) override;
    // A new object of the effect at the layer and frame, given the file.
    void fileDrop(const std::wstring& path, std::uint32_t layer, std::uint32_t frame) override;

    // Registers one reader per recorded handler with the service.
    static void registerAll(Plugin::InputService& service);

    const wchar_t* effectName;
};

}  // namespace Effect
