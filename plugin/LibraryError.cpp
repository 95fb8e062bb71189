/*
 * Builds and returns, rather than throws, the error for a failed library step: a fixed system code
 * becomes an HRESULT, joined with the call's name, the caller's place and a detail text.
 */
#include "plugin/LibraryError.h"

#include "platform/os/HResult.h"

namespace Plugin::LibraryError {

// The code is module-not-found whatever the cause, so only reason can tell a missing file from an
// unresolved dependency.
System::Exception::Error loadFailed(const char* place, const std::string& reason) {
    return System::Exception::fromHResult(
        "LoadLibrary", place, System::Exception::hresultFromError(Platform::Os::ERROR_MOD_NOT_FOUND), reason);
}

System::Exception::Error exportMissing(const char* place, const char* exportName) {
    return System::Exception::fromHResult(
        "GetProcAddress", place, System::Exception::hresultFromError(Platform::Os::ERROR_PROC_NOT_FOUND), exportName);
}

System::Exception::Error unloadFailed(const char* place, const std::string& reason) {
    // The loader refuses an unload only for a handle it does not know.
    return System::Exception::fromHResult(
        "FreeLibrary", place, System::Exception::hresultFromError(Platform::Os::ERROR_INVALID_HANDLE), reason);
}

}  // namespace Plugin::LibraryError
