#pragma once
// The file types that built-in inputs claim for files dropped on a layer (text files, SVG figures, OBJ
// models): each effect class records its handler once, when its class resources are made; the input service
// turns every record into a drop reader of its own when it starts (plugin/LayerDropFile.h). A handler
// recorded again under the same name replaces the earlier record.
//
// Main thread only.

#include <string>
#include <vector>

namespace Effect {

struct LayerDropFileEntry {
    std::wstring handlerName;
    const wchar_t* effectName = L"";  // the registry name of the effect a drop creates
    std::wstring fileFilter;          // description and pattern, each ended by a NUL
};

// The recorded handlers in the order of their first record.
std::vector<LayerDropFileEntry> layerDropFiles();

}  // namespace Effect
