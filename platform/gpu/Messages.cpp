/*
 * Keeps one message handler for the process behind a mutex, which both replacing and reading it
 * take.
 */
#include "platform/gpu/Messages.h"

#include <mutex>

#include "platform/os/DebugOutput.h"

namespace Platform::Gpu {

namespace {
std::mutex& handlerMutex() {
    static std::mutex m;
    return m;
}
MessageHandler& handler() {
    static MessageHandler h;
    return h;
}
}  // namespace

void setMessageHandler(MessageHandler h) {
    std::lock_guard<std::mutex> lock(handlerMutex());
    handler() = std::move(h);
}

namespace Detail {
void reportMessage(const std::string& message) {
    // Copied so that the call runs without the lock: a handler may then report a message or
    // replace the handler without deadlock.
    MessageHandler h;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        h = handler();
    }
    if (h) {
        h(message);
    } else {
        Platform::Os::debugOutput("GPU: " + message + "\n");
    }
}
}  // namespace Detail

}  // namespace Platform::Gpu
