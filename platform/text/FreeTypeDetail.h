#pragma once
// Internal to platform/text: the process's FreeType library and the reading of a face's tables.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <hb.h>

#include <mutex>
#include <string>

#include "platform/text/TextTypes.h"

namespace Platform::Text::Detail {

// FreeType's library object is not thread-safe for opening and closing faces: both happen under lock().
FT_Library library();
std::mutex& libraryMutex();

struct FaceHandles {
    FT_Face face = nullptr;
    hb_face_t* hbFace = nullptr;
    ~FaceHandles();
};

// The Windows-platform names of one name ID, by locale.
LocalizedStrings readNames(FT_Face face, unsigned nameId);

struct StyleInfo {
    FontWeight weight = kWeightRegular;
    FontStretch stretch = kStretchNormal;
    FontStyle style = FontStyle::Normal;
};
StyleInfo readStyle(FT_Face face);

FontMetrics readMetrics(FT_Face face);

}  // namespace Platform::Text::Detail
