#pragma once
// Where the GPU layer reports what goes wrong inside it (a driver that refuses a translated shader, a
// context that cannot be made): one process-wide handler that the media layer points at the log. Without
// a handler the messages go to the debugger output.
// Thread-safe: the handler is called from any thread; set it while no other thread uses the layer.

#include <functional>
#include <string>

namespace Platform::Gpu {

using MessageHandler = std::function<void(const std::string& message)>;

void setMessageHandler(MessageHandler handler);

namespace Detail {
void reportMessage(const std::string& message);
}

}  // namespace Platform::Gpu
