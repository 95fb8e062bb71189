/*
 * Tests a path's extension against a list fetched anew for each test, from the installed source
 * or, without one, a fixed set.
 */
#include "effects/StillImageExtensions.h"

#include <algorithm>
#include <utility>

#include "system/FileName.h"

namespace Effect {

namespace {

StillImageExtensions::Source& installedSource() {
    // Built on first use, so install works even during static initialisation.
    static StillImageExtensions::Source source;
    return source;
}

}  // namespace

void StillImageExtensions::install(Source source) { installedSource() = std::move(source); }

std::vector<std::wstring> StillImageExtensions::current() {
    if (const Source& source = installedSource()) return source();
    // The types the image service decodes (no other built-in reader opens still images).
    return {L"bmp", L"png", L"jpg", L"jpeg", L"gif"};
}

bool StillImageExtensions::isStillImage(std::wstring_view path) {
    const std::wstring extension = System::FileName::getExtension(path);
    if (extension.empty()) return false;
    const std::vector<std::wstring> types = current();
    // An exact comparison: the source's entries must have the form getExtension returns, or they
    // never match.
    return std::find(types.begin(), types.end(), extension) != types.end();
}

}  // namespace Effect
