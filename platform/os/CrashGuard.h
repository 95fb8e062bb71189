#pragma once
// Runs foreign code (plug-ins, codecs, script modules) so that a hardware fault inside it does not end the
// process: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP (a breakpoint left in the code) and SIGABRT (abort(), a failed
// assertion) raised on the calling thread while the call runs become a CrashRecord with a Windows-style exception
// code and the address of the faulting instruction (for SIGABRT, the instruction that raised it).
//
//     Platform::Os::CrashRecord record;
//     if (!Platform::Os::CrashGuard::run(call, record)) report(record);
//
// The fault leaves the guarded code by a jump, as a structured exception would: destructors of the frames
// inside the call do not run, and locks or memory the foreign code held at that moment stay held.
// C++ exceptions pass through the guard unchanged. Guards nest; each thread has its own, and the handlers
// run on an alternate signal stack so that a stack overflow is caught too. A fault outside any guarded
// call goes to the handler that was installed before the guard (the default one ends the process).
// After a thread's first call has set up its signal stack, a call that does not fault allocates nothing
// and makes no system call; only a fault restores the signal mask the faulting code had.
// Thread-safe.

#include <cstdint>
#include <string>

namespace Platform::Os {

// Windows-style exception codes of the faults.
inline constexpr std::uint32_t kExceptionAccessViolation = 0xC0000005;
inline constexpr std::uint32_t kExceptionInPageError = 0xC0000006;
inline constexpr std::uint32_t kExceptionDatatypeMisalignment = 0x80000002;
inline constexpr std::uint32_t kExceptionIllegalInstruction = 0xC000001D;
inline constexpr std::uint32_t kExceptionPrivilegedInstruction = 0xC0000096;
inline constexpr std::uint32_t kExceptionIntDivideByZero = 0xC0000094;
inline constexpr std::uint32_t kExceptionIntOverflow = 0xC0000095;
inline constexpr std::uint32_t kExceptionFltDivideByZero = 0xC000008E;
inline constexpr std::uint32_t kExceptionFltInexactResult = 0xC000008F;
inline constexpr std::uint32_t kExceptionFltInvalidOperation = 0xC0000090;
inline constexpr std::uint32_t kExceptionFltOverflow = 0xC0000091;
inline constexpr std::uint32_t kExceptionFltUnderflow = 0xC0000093;
inline constexpr std::uint32_t kExceptionArrayBoundsExceeded = 0xC000008C;
inline constexpr std::uint32_t kExceptionBreakpoint = 0x80000003;
inline constexpr std::uint32_t kExceptionSingleStep = 0x80000004;
// abort(): the code under which an aborting program is reported.
inline constexpr std::uint32_t kExceptionFatalAppExit = 0x40000015;

struct CrashRecord {
    std::uint32_t code = 0;             // Windows-style exception code
    const void* address = nullptr;      // address of the faulting instruction
    const void* dataAddress = nullptr;  // the address the instruction touched (access faults), else null
    int signal = 0;                     // the signal number
};

class CrashGuard {
public:
    using Body = void (*)(void* context);

    // Calls body(context). True when it returned; false when a fault inside it was caught (record filled).
    static bool run(Body body, void* context, CrashRecord& record);

    template <typename F>
    static bool run(F& function, CrashRecord& record) {
        return run([](void* context) { (*static_cast<F*>(context))(); }, &function, record);
    }

    // The file name (without folder) of the program or shared library that holds the address, or "unknown".
    static std::string moduleFileName(const void* address);

    // Installs the signal handlers; run() does it on first use.
    static void install();
};

}  // namespace Platform::Os
