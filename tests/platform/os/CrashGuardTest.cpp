#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/os/CrashGuard.h"
#include "support/LogCapture.h"
#include "system/Exception.h"
#include "system/Format.h"

namespace {

using Platform::Os::CrashGuard;
using Platform::Os::CrashRecord;

// The faults are real: the sanitizers must not turn them into reports of their own first.
#define FAULTING __attribute__((noinline, no_sanitize("address", "undefined")))

int* volatile gNull = nullptr;
volatile int gZero = 0;
volatile int gSeven = 7;
volatile int gSink = 0;
using Function = void (*)();
volatile Function gNowhere = reinterpret_cast<Function>(static_cast<std::uintptr_t>(16));

FAULTING void writeNull() { *gNull = 1; }
FAULTING void divideByZero() { gSink = gSeven / gZero; }
FAULTING void illegalInstruction() { __builtin_trap(); }
FAULTING void jumpNowhere() { gNowhere(); }
FAULTING void breakpoint() {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("int3");
#else
    __builtin_trap();
#endif
}
volatile int gDepthLimit = 1 << 30;  // never reached: the stack ends first
FAULTING int recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth >= gDepthLimit) return frame[0];
    return recurse(depth + 1) + frame[0];
}
FAULTING void overflowStack() { gSink = recurse(0); }

std::string programName() { return std::filesystem::read_symlink("/proc/self/exe").filename().string(); }

bool runFault(Function fault, CrashRecord& record) {
    auto body = [fault] { fault(); };
    return CrashGuard::run(body, record);
}

TEST(CrashGuardTest, FaultsBecomeRecordsWithCodeAddressAndModule) {
    const struct {
        const char* name;
        Function fault;
        std::uint32_t code;
        bool inProgram;  // the faulting instruction lies in the test program
    } cases[] = {
        {"null pointer", writeNull, 0xC0000005, true},
        {"divide by zero", divideByZero, 0xC0000094, true},
        {"illegal instruction", illegalInstruction, 0xC000001D, true},
        {"jump outside every module", jumpNowhere, 0xC0000005, false},
        {"stack overflow", overflowStack, 0xC0000005, true},
#if defined(__x86_64__) || defined(__i386__)
        {"breakpoint", breakpoint, 0x80000003, true},
#endif
    };
    // Twice: the process survives every fault and the guard keeps working.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            CrashRecord record;
            EXPECT_FALSE(runFault(c.fault, record));
            EXPECT_EQ(record.code, c.code);
            if (c.inProgram) {
                EXPECT_EQ(CrashGuard::moduleFileName(record.address), programName());
            } else {
                EXPECT_EQ(record.address, reinterpret_cast<const void*>(16));
                EXPECT_EQ(CrashGuard::moduleFileName(record.address), "unknown");
            }
        }
    }
    // The address is that of the faulting instruction, inside the faulting function.
    CrashRecord record;
    ASSERT_FALSE(runFault(writeNull, record));
    const auto start = reinterpret_cast<std::uintptr_t>(&writeNull);
    const auto address = reinterpret_cast<std::uintptr_t>(record.address);
    EXPECT_GE(address, start);
    EXPECT_LT(address, start + 64);
    EXPECT_EQ(record.dataAddress, nullptr);
    EXPECT_EQ(record.signal, SIGSEGV);
}

TEST(CrashGuardTest, ACallThatReturnsAndCppExceptionsPassUnchanged) {
    CrashRecord record;
    int calls = 0;
    auto body = [&calls] { ++calls; };
    EXPECT_TRUE(CrashGuard::run(body, record));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(record.code, 0u);

    auto throwing = [] { throw std::runtime_error("plain"); };
    EXPECT_THROW(CrashGuard::run(throwing, record), std::runtime_error);
    // The guard of the throwing call is gone: a later fault goes to the next guard out, here a fresh one.
    EXPECT_FALSE(runFault(writeNull, record));
}

TEST(CrashGuardTest, GuardsNest) {
    bool innerCaught = false;
    bool outerFinished = false;
    CrashRecord outer;
    auto body = [&] {
        CrashRecord inner;
        innerCaught = !runFault(divideByZero, inner) && inner.code == 0xC0000094;
        outerFinished = true;
        writeNull();  // now the outer guard's
    };
    EXPECT_FALSE(CrashGuard::run(body, outer));
    EXPECT_TRUE(innerCaught);
    EXPECT_TRUE(outerFinished);
    EXPECT_EQ(outer.code, 0xC0000005u);
}

TEST(CrashGuardTest, EachThreadHasItsOwnGuard) {
    std::atomic<int> caught{0};
    std::thread threads[4];
    for (auto& thread : threads) {
        thread = std::thread([&caught] {
            for (int i = 0; i < 20; ++i) {
                CrashRecord record;
                if (!runFault(i % 2 ? writeNull : divideByZero, record) &&
                    record.code == (i % 2 ? 0xC0000005u : 0xC0000094u))
                    ++caught;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(caught.load(), 80);
}

TEST(CrashGuardTest, GuardedCallsThrowTheStructuredExceptionTexts) {
    ::Test::LogCapture log;
    const void* address = nullptr;
    try {
        System::Exception::guardedCall("ICDecompress", "Media::VideoDecoder::decode", [] { writeNull(); });
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        const std::string text = e.what();
        const std::string prefix = "ICDecompress() structured exception\n\n[Note]\nCode: 0xC0000005\nAddress 0x";
        ASSERT_EQ(text.substr(0, prefix.size()), prefix);
        EXPECT_NE(text.find("\nModule: " + programName() + "\n\n[Place]\nMedia::VideoDecoder::decode()"),
                  std::string::npos)
            << text;
        address = reinterpret_cast<const void*>(std::stoull(text.substr(prefix.size(), 16), nullptr, 16));
    }
    const auto start = reinterpret_cast<std::uintptr_t>(&writeNull);
    EXPECT_GE(reinterpret_cast<std::uintptr_t>(address), start);
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(address), start + 64);

    try {
        System::Exception::guardedPluginCall("func_proc", "Plugin::FilterPlugin::process", L"ぼかし.mbf2",
                                             [] { jumpNowhere(); });
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "func_proc() structured exception\n\n[Note]\nCode: 0xC0000005\nAddress 0x0000000000000010\nModule: "
                  "unknown\n\n[Place]\nPlugin::FilterPlugin::process()\n\n[Plugin]\nぼかし.mbf2");
    }
    const auto errors = log.ofType("ERROR");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].message,
              "func_proc() structured exception in Plugin::FilterPlugin::process() [Code: 0xC0000005 Address: "
              "0x0000000000000010 Module: unknown Plugin: ぼかし.mbf2]");

    // A body that returns throws nothing; its own exceptions reach the caller as they are.
    int calls = 0;
    System::Exception::guardedCall("f", "A::b", [&calls] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(System::Exception::guardedPluginCall("f", "A::b", L"p", [] { throw std::logic_error("x"); }),
                 std::logic_error);
}

extern "C" void exitWith42(int) { std::_Exit(42); }

TEST(CrashGuardDeathTest, FaultsOutsideAGuardKeepTheirPreviousBehaviour) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The default action still ends the process.
    EXPECT_DEATH(
        {
            CrashGuard::install();
            writeNull();
        },
        "");
    // abort() outside a guarded call still ends the process as it did.
    EXPECT_DEATH(
        {
            CrashGuard::install();
            std::abort();
        },
        "");
    // A fault on a thread without a guard is not caught by another thread's guard.
    EXPECT_DEATH(
        {
            auto body = [] { std::thread([] { writeNull(); }).join(); };
            CrashRecord record;
            CrashGuard::run(body, record);
        },
        "");
    // A handler installed before the guard still gets the faults outside guarded calls.
    EXPECT_EXIT(
        {
            struct sigaction action {};
            action.sa_handler = exitWith42;
            sigemptyset(&action.sa_mask);
            sigaction(SIGSEGV, &action, nullptr);
            CrashRecord record;
            if (runFault(writeNull, record)) std::_Exit(1);  // the guard first
            writeNull();
        },
        ::testing::ExitedWithCode(42), "");
}

// Whether the thread's signal mask holds exactly the signals of the set.
bool maskIs(const sigset_t& expected) {
    sigset_t now;
    pthread_sigmask(SIG_SETMASK, nullptr, &now);
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&now, signal) != sigismember(&expected, signal)) return false;
    return true;
}

// The jump out of the handler leaves the mask alone; the guard puts back the mask of the faulting code, so
// the next fault is caught again (a still-blocked SIGSEGV would end the process) and blocked signals stay
// blocked.
TEST(CrashGuardTest, AFaultLeavesTheThreadsSignalMaskAsItWas) {
    std::thread([] {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        pthread_sigmask(SIG_SETMASK, &blocked, nullptr);
        for (Function fault : {writeNull, divideByZero, writeNull}) {
            CrashRecord record;
            EXPECT_FALSE(runFault(fault, record));
            EXPECT_TRUE(maskIs(blocked));
        }
    }).join();
}

// Changes of the signal mask or the signal stack while counting is on; a seccomp filter turns each into
// a SIGSYS instead of the call.
volatile sig_atomic_t gCounting = 0;
volatile sig_atomic_t gSignalSystemCalls = 0;

extern "C" void countSystemCall(int) {
    if (gCounting) gSignalSystemCalls = gSignalSystemCalls + 1;
}

void trapSignalSystemCalls() {
    struct sigaction action {};
    action.sa_handler = countSystemCall;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSYS, &action, nullptr);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rt_sigprocmask, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_sigaltstack, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        std::_Exit(2);
}

// The guard wraps every per-frame call of filter plug-ins: once the thread's signal stack is set up, a
// call that does not fault makes no system call. Checked in a child whose filter counts them.
TEST(CrashGuardDeathTest, ACallThatDoesNotFaultMakesNoSystemCall) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer runtime asks for the signal stack itself around the guarded code";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the sanitizer runtime asks for the signal stack itself around the guarded code";
#endif
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int calls = 0;
            auto body = [&calls] { ++calls; };
            CrashRecord record;
            CrashGuard::run(body, record);
            trapSignalSystemCalls();
            gCounting = 1;
            for (int i = 0; i < 100; ++i) System::Exception::guardedCall("f", "A::b", body);
            gCounting = 0;
            std::_Exit(calls == 101 ? 10 + static_cast<int>(gSignalSystemCalls) : 1);
        },
        ::testing::ExitedWithCode(10), "");
}
}  // namespace
