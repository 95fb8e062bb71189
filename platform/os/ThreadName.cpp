/*
 * Sets and reads the calling thread's name through pthread, shortening a long name first so that
 * the kernel's limit does not make the call fail.
 */
#include "platform/os/ThreadName.h"

#include <pthread.h>

namespace Platform::Os {

namespace {
constexpr std::size_t kNameLimit = 15;  // 16 bytes with the terminating zero
}

bool setCurrentThreadName(std::string_view name) {
    std::string cut(name.substr(0, kNameLimit));
    if (name.size() > kNameLimit) {
        // Drop a UTF-8 sequence that the cut left incomplete.
        std::size_t end = cut.size();
        std::size_t start = end;
        while (start > 0 && (static_cast<unsigned char>(cut[start - 1]) & 0xC0) == 0x80) --start;
        if (start > 0 && (static_cast<unsigned char>(cut[start - 1]) & 0x80)) {
            const unsigned char lead = static_cast<unsigned char>(cut[start - 1]);
            // The lead byte tells the sequence's length: after 14 ASCII bytes, a two-byte letter
            // leaves 1 byte of 2, so the cut shrinks to 14.
            const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (end - (start - 1) < need) cut.resize(start - 1);
        }
    }
    return pthread_setname_np(pthread_self(), cut.c_str()) == 0;
}

std::string currentThreadName() {
    // pthread_getname_np needs room for 16 bytes.
    char name[kNameLimit + 1] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return {};
    return name;
}

}  // namespace Platform::Os
