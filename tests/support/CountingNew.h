#pragma once
// Replaces the global allocation functions of the test program that includes this header (one file of the
// program may), so that a test can count the allocations its thread makes while tCounting is set. Every
// form is replaced and all of them go through malloc and free: a library that allocates with one form and
// releases with another (the GPU layer's shader translator does) then stays paired under AddressSanitizer.
// Out of line, so that the compiler does not pair an inlined malloc with a free it cannot see through.

#include <cstdlib>
#include <new>

inline thread_local bool tCounting = false;
inline thread_local int tAllocations = 0;

namespace CountingNewDetail {
[[gnu::noinline]] inline void* allocate(std::size_t size) {
    if (tCounting) ++tAllocations;
    return std::malloc(size ? size : 1);
}
}  // namespace CountingNewDetail

[[gnu::noinline]] void* operator new(std::size_t size) {
    if (void* p = CountingNewDetail::allocate(size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    if (void* p = CountingNewDetail::allocate(size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountingNewDetail::allocate(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountingNewDetail::allocate(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
