#include "app/OutputHooks.h"

#include "plugin/OutputService.h"
#include "system/EventService.h"
#include "system/Singleton.h"

namespace App {

void installOutputHooks(Lifecycle&) {
    Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
    Event::EventService* events = System::Singleton<Event::EventService>::instance();
    if (!output || !events) return;
    // The hook looks the service up each time, so a command that arrives after its release does nothing.
    events->setCommandHook(events->outputFileEndHook, nullptr, [] {
        if (Plugin::OutputService* service = System::Singleton<Plugin::OutputService>::instance())
            service->outputFileEnd();
    });
}

}  // namespace App
