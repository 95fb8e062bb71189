#pragma once
// Builders of the program's error texts. Every failure is thrown as a standard exception whose text is
// ready to be shown; building it writes one ERROR log line with the place "Exception", even when the
// exception is later caught and ignored. Texts are UTF-8 and cut to 1023 bytes.
//
//     throw System::Exception::fromMessage("Edit::Scene::load", "file not found.", path);
//
// The guarded-call family runs foreign code (codecs, plug-ins) inside the crash guard of platform/os and
// turns a fault inside it into an ordinary exception naming the code, address and module.
// Thread-safe.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "system/Format.h"

namespace System::Exception {

// The exception type every builder returns: a standard exception that owns its text.
using Error = std::runtime_error;

inline constexpr std::size_t kTextLimit = 1023;

struct FaultInfo {
    const void* address = nullptr;
    std::uint32_t code = 0;  // Windows-style code of the fault, e.g. 0xC0000005 for an access violation
    char module[256] = {};   // file name of the module holding the address, or "unknown"
};

// The text of an HRESULT or platform error ("unknown error" when there is none).
std::string messageOf(std::int32_t hresult);
// A platform error (a Windows error number, see platform/os/HResult.h) as an HRESULT: a positive code c
// becomes (c & 0xFFFF) | 0x80070000, anything else stays as it is.
std::int32_t hresultFromError(std::int32_t error);

[[nodiscard]] Error fromHResult(const char* call, const char* place, std::int32_t hresult);
// The same error and log line, with what the call worked on (a file, "source -> destination") as the
// note's last line, so that a box names it.
[[nodiscard]] Error fromHResult(const char* call, const char* place, std::int32_t hresult, const std::string& subject);
// Uses the calling thread's last platform error (errno, mapped to its Windows error number).
[[nodiscard]] Error fromLastError(const char* call, const char* place);
[[nodiscard]] Error fromWin32Error(const char* place, std::int32_t error);
// note may be null: the [Note] part is then left out.
[[nodiscard]] Error fromMessage(const char* place, const char* message, const char* note);
[[nodiscard]] Error fromMessage(const char* place, const char* message, const std::string& note);
[[nodiscard]] Error fromStructuredException(const char* call, const char* place, const FaultInfo& fault);
[[nodiscard]] Error fromPluginStructuredException(const char* call, const char* place, const FaultInfo& fault,
                                                  const std::wstring& pluginName);

// An error's text as a user reads it in a box: the message, then the note's lines, without the place and
// the section marks, and without the HRESULT code lines (the log has them):
// "failed to open file.\n\n[Note]\nC:\\a.mbp2\nAccess is denied.\n\n[Place]\n..." gives
// "failed to open file.\nC:\\a.mbp2\nAccess is denied.". Other texts come back as they are.
// Lines equal to skip (the file a box names already) are left out too.
std::string readableText(const std::string& text, const std::string& skip = {});

// Wide note to the narrow note text (helper of fromMessageFormat).
std::string noteText(const std::wstring& note);

// The note is formatted from a wide format into at most 1023 characters (also when it is empty).
template <typename... A>
[[nodiscard]] Error fromMessageFormat(const char* place, const char* message, const wchar_t* format, const A&... args) {
    return fromMessage(place, message, noteText(formatLimited(kTextLimit, std::wstring_view(format), args...)));
}

// The filter of a guarded call: fills fault with the code, the address and the file name of the module
// that holds the address ("unknown" when none does). Always true: the handler is to run.
bool findFaultModule(std::uint32_t code, const void* address, FaultInfo& fault);

// Runs body(context) inside the crash guard; true with fault filled when it faulted.
bool runGuarded(void (*body)(void* context), void* context, FaultInfo& fault);

namespace Detail {
template <typename F>
void callBody(void* body) {
    (*static_cast<F*>(body))();
}
template <typename F>
void* bodyAddress(F& body) {
    return const_cast<void*>(static_cast<const void*>(std::addressof(body)));
}
}  // namespace Detail

// Runs a call into a codec inside the crash guard; a fault becomes fromStructuredException(call, place),
// thrown. C++ exceptions of the body pass unchanged. The body is called where it is: a call that does
// not fault copies nothing, allocates nothing and makes no system call.
template <typename F>
void guardedCall(const char* call, const char* place, F&& body) {
    FaultInfo fault;
    if (runGuarded(&Detail::callBody<std::remove_reference_t<F>>, Detail::bodyAddress(body), fault))
        throw fromStructuredException(call, place, fault);
}
// Runs a call into a plug-in or script module inside the crash guard in the same way; a fault becomes
// fromPluginStructuredException(call, place, fault, pluginName).
template <typename F>
void guardedPluginCall(const char* call, const char* place, const std::wstring& pluginName, F&& body) {
    FaultInfo fault;
    if (runGuarded(&Detail::callBody<std::remove_reference_t<F>>, Detail::bodyAddress(body), fault))
        throw fromPluginStructuredException(call, place, fault, pluginName);
}

}  // namespace System::Exception
