#include "platform/os/CrashGuard.h"

#include <dlfcn.h>
#include <setjmp.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Platform::Os {
namespace {

// SIGABRT: foreign code that calls abort() (a failed assertion, a terminate) ends only its call, as a fault does.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};

// One guarded call on the stack of its thread; frames of nested calls are chained.
struct Frame {
    sigjmp_buf jump;
    Frame* outer;
    CrashRecord* record;
    // The signal mask of the code that faulted, put back once the jump has landed.
    sigset_t mask;
    bool haveMask;
};

// Plain thread-local pointer: constant-initialised, so reading it in the signal handler needs no call.
thread_local Frame* tFrame = nullptr;

struct sigaction gPrevious[NSIG];
std::once_flag gInstalled;

// The alternate signal stack of a thread that had none, released when the thread ends.
class AltStack {
public:
    void ensure() {
        // Once per thread: later calls make no system call.
        if (checked_) return;
        checked_ = true;
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= kMinimum)
            return;  // the thread already has one (the sanitizers install their own)
        const long system = sysconf(_SC_SIGSTKSZ);
        const std::size_t size = std::max<std::size_t>(kSize, system > 0 ? static_cast<std::size_t>(system) * 4 : 0);
        memory_ = std::malloc(size);
        if (!memory_) return;
        stack_t stack{};
        stack.ss_sp = memory_;
        stack.ss_size = size;
        stack.ss_flags = 0;
        if (sigaltstack(&stack, nullptr) != 0) {
            std::free(memory_);
            memory_ = nullptr;
        }
    }
    ~AltStack() {
        if (!memory_) return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory_ && !(current.ss_flags & SS_ONSTACK)) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
            std::free(memory_);
        }
        // Still in use (cannot happen at thread end): leave it rather than free a live stack.
    }

private:
    static constexpr std::size_t kMinimum = 16 * 1024;
    static constexpr std::size_t kSize = 64 * 1024;
    void* memory_ = nullptr;
    bool checked_ = false;
};

thread_local AltStack tAltStack;

std::uint32_t codeOf(int signal, int code) {
    switch (signal) {
        case SIGSEGV:
            return kExceptionAccessViolation;
        case SIGBUS:
            return code == BUS_ADRALN ? kExceptionDatatypeMisalignment : kExceptionInPageError;
        case SIGILL:
            return code == ILL_PRVOPC || code == ILL_PRVREG ? kExceptionPrivilegedInstruction
                                                            : kExceptionIllegalInstruction;
        case SIGFPE:
            switch (code) {
                case FPE_INTDIV:
                    return kExceptionIntDivideByZero;
                case FPE_INTOVF:
                    return kExceptionIntOverflow;
                case FPE_FLTDIV:
                    return kExceptionFltDivideByZero;
                case FPE_FLTOVF:
                    return kExceptionFltOverflow;
                case FPE_FLTUND:
                    return kExceptionFltUnderflow;
                case FPE_FLTRES:
                    return kExceptionFltInexactResult;
                case FPE_FLTSUB:
                    return kExceptionArrayBoundsExceeded;
                default:
                    return kExceptionFltInvalidOperation;
            }
        case SIGTRAP:
            return code == TRAP_TRACE ? kExceptionSingleStep : kExceptionBreakpoint;
        case SIGABRT:
            return kExceptionFatalAppExit;
        default:
            return 0;
    }
}

const void* instructionAddress(const siginfo_t* info, void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    if (uc) return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    if (uc) return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    if (uc) return reinterpret_cast<const void*>(uc->uc_mcontext.pc);
#else
    (void)uc;
#endif
    return info->si_addr;
}

// A fault raised by the thread itself: from the processor, or raise()/abort-like calls of this process.
bool raisedHere(const siginfo_t* info) {
    if (info->si_code > 0) return true;
    return (info->si_code == SI_TKILL || info->si_code == SI_USER) && info->si_pid == getpid();
}

// Hands a signal outside any guarded call to the handler that was there before the guard.
void forward(int signal, siginfo_t* info, void* context) {
    const struct sigaction& previous = gPrevious[signal];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previous.sa_handler == SIG_IGN) {
        // An ignored fault of the processor would only repeat: let the default action have it.
        if (info->si_code <= 0) return;
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler) {
        previous.sa_handler(signal);
        return;
    }
    // Default action: put it back and let the signal take effect again once this handler returns (a fault
    // of the processor repeats at once; a sent signal is raised anew).
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    if (info->si_code <= 0) raise(signal);
}

void handler(int signal, siginfo_t* info, void* context) {
    Frame* frame = tFrame;
    if (!frame || !raisedHere(info)) {
        forward(signal, info, context);
        return;
    }
    // A second fault before the jump lands goes to the outer guard.
    tFrame = frame->outer;
    CrashRecord& record = *frame->record;
    record.signal = signal;
    record.code = codeOf(signal, info->si_code);
    record.address = instructionAddress(info, context);
    record.dataAddress = signal == SIGSEGV || signal == SIGBUS ? info->si_addr : nullptr;
    // The jump keeps the mask of this handler (the signal blocked); the guard restores the faulting code's.
    const auto* uc = static_cast<const ucontext_t*>(context);
    frame->haveMask = uc != nullptr;
    if (uc) frame->mask = uc->uc_sigmask;
    siglongjmp(frame->jump, 1);
}

// Restores the outer frame also when a C++ exception leaves the body.
struct FrameScope {
    Frame* outer;
    ~FrameScope() { tFrame = outer; }
};

}  // namespace

void CrashGuard::install() {
    std::call_once(gInstalled, [] {
        for (int signal : kSignals) {
            struct sigaction action {};
            action.sa_sigaction = handler;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, &gPrevious[signal]);
        }
    });
}

bool CrashGuard::run(Body body, void* context, CrashRecord& record) {
    install();
    tAltStack.ensure();
    record = CrashRecord{};
    Frame frame;
    frame.outer = tFrame;
    frame.record = &record;
    frame.haveMask = false;
    FrameScope scope{frame.outer};
    // savemask = 0: saving the mask would be a system call on every call. Only a fault, which leaves the
    // handler with its signal blocked, puts a mask back.
    if (sigsetjmp(frame.jump, 0) != 0) {
        if (frame.haveMask) {
            pthread_sigmask(SIG_SETMASK, &frame.mask, nullptr);
        } else {
            sigset_t faulted;
            sigemptyset(&faulted);
            sigaddset(&faulted, record.signal);
            pthread_sigmask(SIG_UNBLOCK, &faulted, nullptr);
        }
        return false;
    }
    tFrame = &frame;
    body(context);
    return true;
}

std::string CrashGuard::moduleFileName(const void* address) {
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fbase) return "unknown";
    std::string path = info.dli_fname ? info.dli_fname : "";
    if (path.empty()) {
        // The program itself is listed without a name.
        char buffer[4096];
        const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (length <= 0) return "unknown";
        path.assign(buffer, static_cast<std::size_t>(length));
    }
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return "unknown";
    if (name.size() > 255) name.resize(255);
    return name;
}

}  // namespace Platform::Os
