#pragma once
// The failed-call errors of loading a plug-in's library: a library that will not load, a table function it
// does not export, and an unload the loader refuses. Each is the system's failed-call error (its log line
// included) with the loader's own reason, or the missing export's name, as the note's last line.

#include <string>

#include "system/Exception.h"

namespace Plugin::LibraryError {

[[nodiscard]] System::Exception::Error loadFailed(const char* place, const std::string& reason);
[[nodiscard]] System::Exception::Error exportMissing(const char* place, const char* exportName);
[[nodiscard]] System::Exception::Error unloadFailed(const char* place, const std::string& reason);

}  // namespace Plugin::LibraryError
