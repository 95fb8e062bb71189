/*
 * Turns each entry of layerDropFiles() into a reader registered with the input service, and passes
 * a file dropped on such a reader on as a request to create an object of its effect.
 */
#include "plugin/LayerDropFile.h"

#include "edit/commands/ObjectCommands.h"
#include "plugin/InputService.h"

namespace Effect {

// Only the pointer to the effect name is kept, so that text must outlive the reader.
LayerDropFile::LayerDropFile(const LayerDropFileEntry& entry) : effectName(entry.effectName) {
    name = entry.handlerName;
    // The pairs, then the empty text that ends the list.
    fileFilter = entry.fileFilter + L'\0';
    flags = kFileDrop;
}

std::shared_ptr<Plugin::InputFile> LayerDropFile::open(const std::wstring&, std::uint32_t) { return nullptr; }

void LayerDropFile::fileDrop(const std::wstring& path, std::uint32_t layer, std::uint32_t frame) {
    Edit::ObjectCommands::createObject(effectName, static_cast<std::int32_t>(layer), static_cast<std::int32_t>(frame),
                                       Edit::ObjectCommands::dropRequest(&path));
}

void LayerDropFile::registerAll(Plugin::InputService& service) {
    for (const LayerDropFileEntry& entry : layerDropFiles())
        service.registerPlugin(std::make_shared<LayerDropFile>(entry));
}

}  // namespace Effect
