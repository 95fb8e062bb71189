#include "effect/LayerDropFile.h"

#include "effect/EffectBase.h"

namespace Effect {

namespace {

std::vector<LayerDropFileEntry>& entries() {
    static std::vector<LayerDropFileEntry> list;
    return list;
}

}  // namespace

void EffectBase::registerLayerDropFile(const wchar_t* handlerName, std::wstring_view fileFilter) const {
    LayerDropFileEntry entry{handlerName, name, std::wstring(fileFilter)};
    for (LayerDropFileEntry& existing : entries()) {
        if (existing.handlerName == entry.handlerName) {
            existing = std::move(entry);
            return;
        }
    }
    entries().push_back(std::move(entry));
}

std::vector<LayerDropFileEntry> layerDropFiles() { return entries(); }

}  // namespace Effect
