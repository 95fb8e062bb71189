#pragma once
// Whether this test program runs under a sanitizer. Tests whose fixtures fault on purpose (a null write
// that the crash guard turns into an error) skip there: the sanitizer reports the fault itself and ends
// the program, which is the sanitizer's job, not the guard's.

namespace Test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace Test

// The first line of a test whose fixture faults on purpose.
#define MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED() \
    if (::Test::kSanitized) GTEST_SKIP() << "the sanitizer reports the fixture's deliberate fault itself"
