#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unwind.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>

#include "plugin/CommonPluginService.h"
#include "support/CountingNew.h"
#include "support/LogCapture.h"

namespace {

using Plugin::CommonPluginService;
using testing::HasSubstr;
using testing::Not;

// The faults are the point: the sanitizers must let them reach the guard.
#define FAULTING __attribute__((noinline, no_sanitize("address", "undefined")))

FAULTING void writeNull() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

volatile int sink = 0;

volatile int zero = 0;
volatile int dividend = 1000;

FAULTING void divide() { sink = dividend / zero; }

struct PluginOwnError {};

std::string errorOf(const std::function<void()>& call) {
    try {
        CommonPluginService::callPluginProc(call, "table.func_proc_video", "Plugin::FilterPluginEffect::filterVideo",
                                            L"sample.mbf2");
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

TEST(CommonPluginService, AFaultBecomesTheErrorNamingCodeModuleAndPlugin) {
    ::Test::LogCapture capture;
    const std::string text = errorOf(writeNull);
    EXPECT_THAT(text,
                HasSubstr("table.func_proc_video() structured exception\n\n[Note]\nCode: 0xC0000005\nAddress 0x"));
    EXPECT_THAT(text, HasSubstr("Module: test_plugin_CommonPluginServiceTest"));
    EXPECT_THAT(text, HasSubstr("[Place]\nPlugin::FilterPluginEffect::filterVideo()\n\n[Plugin]\nsample.mbf2"));
    ASSERT_EQ(capture.count("ERROR"), 1u);
    EXPECT_THAT(capture.ofType("ERROR")[0].message,
                HasSubstr("structured exception in Plugin::FilterPluginEffect::filterVideo() [Code: 0xC0000005"));
}

// A jump to an address no loaded module holds, as through a pointer into freed or made-up code.
FAULTING void jumpNowhere() {
    void (*volatile target)() = reinterpret_cast<void (*)()>(std::uintptr_t(0x10));
    target();
}

TEST(CommonPluginService, AFaultOutsideEveryModuleNamesNoModule) {
    ::Test::LogCapture capture;
    EXPECT_THAT(errorOf(jumpNowhere),
                HasSubstr("Code: 0xC0000005\nAddress 0x0000000000000010\nModule: unknown\n\n[Place]\n"));
}

TEST(CommonPluginService, FaultCodesOfTheCases) {
    ::Test::LogCapture capture;
    EXPECT_THAT(errorOf([] { divide(); }), HasSubstr("Code: 0xC0000094"));
    // A host error thrown into the plug-in and not caught there, and an empty callable.
    const std::string refused = errorOf([] { throw std::runtime_error("refused"); });
    EXPECT_THAT(refused, HasSubstr("Code: 0xE06D7363"));
    EXPECT_THAT(refused, Not(HasSubstr("Module: unknown")));
    EXPECT_THAT(errorOf(std::function<void()>()), HasSubstr("Code: 0xE06D7363"));
    // An exception class of the plug-in's own names the module that defines it.
    const std::string own = errorOf([] { throw PluginOwnError{}; });
    EXPECT_THAT(own, HasSubstr("Code: 0xE06D7363\n"));
    EXPECT_THAT(own, HasSubstr("\nModule: test_plugin_CommonPluginServiceTest\n"));
    // The guard still works after the faults.
    EXPECT_EQ(errorOf([] {}), "");
}

// An exception of another language than C++ (its own exception class, no C++ type) unwinding out of the
// plug-in, as a plug-in written in such a language raises it.
_Unwind_Exception gForeign{};
int gForeignCleanups = 0;

void raiseForeign() {
    gForeign = {};
    gForeign.exception_class = 0x4F54484552000000ull;  // "OTHER\0\0\0"
    gForeign.exception_cleanup = [](_Unwind_Reason_Code, _Unwind_Exception*) { ++gForeignCleanups; };
    _Unwind_RaiseException(&gForeign);
}

TEST(CommonPluginService, AnExceptionOfAnotherLanguageIsAnErrorAndNoResult) {
    ::Test::LogCapture capture;
    gForeignCleanups = 0;
    const std::string text = errorOf(raiseForeign);
    EXPECT_THAT(text, HasSubstr("table.func_proc_video() structured exception\n\n[Note]\nCode: 0xE06D7363"));
    EXPECT_THAT(text, HasSubstr("Module: unknown\n\n[Place]\nPlugin::FilterPluginEffect::filterVideo()"));
    // A call with a result has none to return: it throws as well.
    EXPECT_THROW(CommonPluginService::callPluginProc(
                     []() -> int* {
                         raiseForeign();
                         return nullptr;
                     },
                     "f", "A::b", L"p"),
                 std::exception);
    // Each exception is released once the guard has taken it.
    EXPECT_EQ(gForeignCleanups, 2);
    EXPECT_EQ(capture.count("ERROR"), 2u);
}

TEST(CommonPluginService, AResultIsReturnedUnchanged) {
    EXPECT_FALSE(CommonPluginService::callPluginProc([] { return false; }, "f", "A::b", L"p"));
    int value = 41;
    int* pointer = CommonPluginService::callPluginProc([&value] { return &value; }, "f", "A::b", L"p");
    EXPECT_EQ(pointer, &value);
}

TEST(CommonPluginService, ALongPluginPathIsCutAt1023Characters) {
    ::Test::LogCapture capture;
    try {
        CommonPluginService::callPluginProc(writeNull, "f", "A::b", std::wstring(3000, L'x'));
        FAIL();
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()).size(), 1023u);
    }
}

TEST(CommonPluginService, ResolveModuleName) {
    EXPECT_EQ(CommonPluginService::resolveModuleName(reinterpret_cast<const void*>(&writeNull)),
              L"test_plugin_CommonPluginServiceTest");
    EXPECT_EQ(CommonPluginService::resolveModuleName(reinterpret_cast<const void*>(std::uintptr_t(16))), L"unknown");
}

// The guard runs around every per-frame call of a filter plug-in: it takes the callable where it is, so
// a callable with a large capture is neither copied nor wrapped in an allocated function object.
TEST(CommonPluginService, AGuardedCallAllocatesNothing) {
    int a = 1, b = 2, c = 3, d = 4;
    auto sum = [&a, &b, &c, &d] { return a + b + c + d; };
    int seen = 0;
    auto store = [&seen, &a, &b, &c] { seen = a + b + c; };
    EXPECT_EQ(CommonPluginService::callPluginProc(sum, "f", "A::b", L"p"), 10);  // the thread's first call
    tCounting = true;
    const int result = CommonPluginService::callPluginProc(sum, "f", "A::b", L"p");
    CommonPluginService::callPluginProc(store, "f", "A::b", L"p");
    tCounting = false;
    EXPECT_EQ(result, 10);
    EXPECT_EQ(seen, 6);
    EXPECT_EQ(tAllocations, 0);
}

}  // namespace
