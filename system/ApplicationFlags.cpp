#include "system/ApplicationFlags.h"

namespace System::ApplicationFlags {

std::atomic<bool> abnormalExit{false};
std::atomic<bool> restart{false};
std::atomic<bool> abandonedWorker{false};

}  // namespace System::ApplicationFlags
