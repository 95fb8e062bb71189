/*
 * Names short-lived threads and reads the names back, to show that a name stays with its own
 * thread and that an overlong one loses no partial UTF-8 character.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/os/ThreadName.h"

namespace {

TEST(ThreadName, NamesOnlyTheCallingThread) {
    const std::string before = Platform::Os::currentThreadName();
    std::thread([] {
        ASSERT_TRUE(Platform::Os::setCurrentThreadName("EventTaskWorker"));
        EXPECT_EQ(Platform::Os::currentThreadName(), "EventTaskWorker");
    }).join();
    EXPECT_EQ(Platform::Os::currentThreadName(), before);
}

TEST(ThreadName, LongNamesAreCutToWholeCharacters) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // The limit is 15 bytes: 14 letters plus a 3-byte character make 17, so the whole character
    // goes and 14 bytes remain, while 12 plus 3 fit exactly.
    const Case cases[] = {
        {"RenderObjectWorkerVideo", "RenderObjectWor"},
        {"abcdefghijklmn\xE3\x81\x82", "abcdefghijklmn"},           // a 3-byte character across the limit
        {"abcdefghijkl\xE3\x81\x82x", "abcdefghijkl\xE3\x81\x82"},  // ends exactly on the limit
    };
    for (const Case& c : cases) {
        std::thread([&] {
            ASSERT_TRUE(Platform::Os::setCurrentThreadName(c.name));
            EXPECT_EQ(Platform::Os::currentThreadName(), c.expected) << c.name;
        }).join();
    }
}

}  // namespace
