#include "plugin/CommonPluginService.h"

#include <cxxabi.h>

#include <algorithm>

#include "platform/os/CrashGuard.h"
#include "system/Utf8.h"

namespace Plugin {

std::wstring CommonPluginService::resolveModuleName(const void* address) {
    return System::utf8ToWide(Platform::Os::CrashGuard::moduleFileName(address));
}

System::Exception::Error CommonPluginService::escapedException(std::exception_ptr escaped, const char* description,
                                                               const char* place, const std::wstring& pluginName) {
    // The exception is gone by now; the module that defines its type stands for the raising routine.
    System::Exception::FaultInfo fault;
    const void* where = nullptr;
    try {
        std::rethrow_exception(escaped);
    } catch (...) {
        where = abi::__cxa_current_exception_type();
    }
    System::Exception::findFaultModule(kCppExceptionCode, nullptr, fault);
    const std::string module = Platform::Os::CrashGuard::moduleFileName(where);
    module.copy(fault.module, sizeof fault.module - 1);
    fault.module[std::min(module.size(), sizeof fault.module - 1)] = '\0';
    return System::Exception::fromPluginStructuredException(description, place, fault, pluginName);
}

}  // namespace Plugin
