#pragma once
// libzip error codes as the program's HRESULT-like codes. Internal to platform/zip.

#include <zip.h>

#include "platform/os/HResult.h"

namespace Platform::Zip {

Platform::Os::HResult hresultOf(zip_error_t* error);
Platform::Os::HResult hresultOfCode(int zipError, int systemError = 0);

}  // namespace Platform::Zip
