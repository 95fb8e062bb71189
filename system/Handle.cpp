/*
 * Closes the owned descriptor and makes it null, so a second close does nothing.
 */
#include "system/Handle.h"

#include "platform/os/WaitHandle.h"

namespace System {

void Handle::close() {
    if (isNull()) return;
    Platform::Os::closeHandle(handle_);
    handle_ = null;
}

}  // namespace System
