#include "system/Exception.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/os/CrashGuard.h"
#include "platform/os/HResult.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace System::Exception {
namespace {

constexpr const char* kLogPlace = "Exception";

template <typename... A>
Error build(const char* format, const A&... args) {
    return Error(formatLimited(kTextLimit, std::string_view(format), args...));
}

}  // namespace

std::string messageOf(std::int32_t hresult) { return Platform::Os::messageOf(hresult); }

std::string readableText(const std::string& text, const std::string& skip) {
    constexpr std::string_view kNote = "\n\n[Note]\n";
    const std::string_view whole = std::string_view(text).substr(0, text.find("\n\n[Place]\n"));
    const std::size_t note = whole.find(kNote);
    const std::string body = note == std::string_view::npos ? std::string(whole)
                                                            : std::string(whole.substr(0, note)) + "\n" +
                                                                  std::string(whole.substr(note + kNote.size()));
    std::string out;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        const std::string line = body.substr(start, end - start);
        if (line.rfind("HRESULT: ", 0) != 0 && (skip.empty() || line != skip)) {
            if (!out.empty()) out += '\n';
            out += line;
        }
        start = end + 1;
    }
    return out;
}

std::int32_t hresultFromError(std::int32_t error) { return Platform::Os::hresultFromError(error); }

Error fromHResult(const char* call, const char* place, std::int32_t hresult) {
    const std::string message = messageOf(hresult);
    Log::error(kLogPlace, "%s() failed in %s() [%s] (HRESULT: 0x%08X)", call, place, message, hresult);
    return build("%s() failed.\n\n[Note]\nHRESULT: 0x%08X\n%s\n\n[Place]\n%s()", call, hresult, message, place);
}

Error fromHResult(const char* call, const char* place, std::int32_t hresult, const std::string& subject) {
    const std::string message = messageOf(hresult);
    Log::error(kLogPlace, "%s() failed in %s() [%s] (HRESULT: 0x%08X)", call, place, message, hresult);
    return build("%s() failed.\n\n[Note]\nHRESULT: 0x%08X\n%s\n%s\n\n[Place]\n%s()", call, hresult, message, subject,
                 place);
}

Error fromLastError(const char* call, const char* place) {
    // Read before anything else can change it.
    const std::int32_t error = Platform::Os::lastError();
    return fromHResult(call, place, hresultFromError(error));
}

Error fromWin32Error(const char* place, std::int32_t error) {
    const std::string message = messageOf(hresultFromError(error));
    Log::error(kLogPlace, "%s in %s()", message, place);
    return build("%s\n\n[Place]\n%s()", message, place);
}

Error fromMessage(const char* place, const char* message, const char* note) {
    if (note) {
        Log::error(kLogPlace, "%s in %s() [%s]", message, place, note);
        return build("%s\n\n[Note]\n%s\n\n[Place]\n%s()", message, note, place);
    }
    Log::error(kLogPlace, "%s in %s()", message, place);
    return build("%s\n\n[Place]\n%s()", message, place);
}

Error fromMessage(const char* place, const char* message, const std::string& note) {
    return fromMessage(place, message, note.c_str());
}

std::string noteText(const std::wstring& note) { return toAnsiString(note); }

Error fromStructuredException(const char* call, const char* place, const FaultInfo& fault) {
    Log::error(kLogPlace, "%s() structured exception in %s() [Code: 0x%08X Address: 0x%p Module: %s]", call, place,
               fault.code, fault.address, fault.module);
    return build("%s() structured exception\n\n[Note]\nCode: 0x%08X\nAddress 0x%p\nModule: %s\n\n[Place]\n%s()", call,
                 fault.code, fault.address, fault.module, place);
}

Error fromPluginStructuredException(const char* call, const char* place, const FaultInfo& fault,
                                    const std::wstring& pluginName) {
    const std::string plugin = toAnsiString(pluginName);
    Log::error(kLogPlace, "%s() structured exception in %s() [Code: 0x%08X Address: 0x%p Module: %s Plugin: %s]", call,
               place, fault.code, fault.address, fault.module, plugin);
    return build(
        "%s() structured exception\n\n[Note]\nCode: 0x%08X\nAddress 0x%p\nModule: %s\n\n[Place]\n%s()\n\n[Plugin]\n%s",
        call, fault.code, fault.address, fault.module, place, plugin);
}

bool findFaultModule(std::uint32_t code, const void* address, FaultInfo& fault) {
    fault.code = code;
    fault.address = address;
    const std::string module = Platform::Os::CrashGuard::moduleFileName(address);
    const std::size_t length = std::min(module.size(), sizeof fault.module - 1);
    std::memcpy(fault.module, module.data(), length);
    fault.module[length] = '\0';
    return true;
}

bool runGuarded(void (*body)(void* context), void* context, FaultInfo& fault) {
    Platform::Os::CrashRecord record;
    if (Platform::Os::CrashGuard::run(body, context, record)) return false;
    findFaultModule(record.code, record.address, fault);
    return true;
}

}  // namespace System::Exception
