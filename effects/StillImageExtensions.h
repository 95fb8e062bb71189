#pragma once
// Which files are still images: the lower-case extensions (without the point) of the image types that
// the input readers accept. Effects whose mask or composite item takes a file test it to hide the rows
// that only moving sources use and to accept dropped image files.
//
// The input service installs its image-extension map here and installs it again when its reader list
// changes; until then the types that the image service decodes answer. Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Effect {

class StillImageExtensions {
public:
    using Source = std::function<std::vector<std::wstring>()>;

    // An empty source puts the built-in readers' types back.
    static void install(Source source);
    // The extensions that count as still images now.
    static std::vector<std::wstring> current();
    // Whether the path's extension (case-insensitive) is a still-image type; a path without one is not.
    static bool isStillImage(std::wstring_view path);
};

}  // namespace Effect
