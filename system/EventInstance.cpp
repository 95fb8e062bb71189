#include "system/EventInstance.h"

#include "system/EventService.h"
#include "system/Singleton.h"

namespace Event {

EventInstance::EventInstance() : eventService_(System::Singleton<EventService>::instance()) {}

// A copy registers nothing yet; its own records are removed when it goes.
EventInstance::EventInstance(const EventInstance&) : EventInstance() {}

EventInstance::~EventInstance() {
    // Only while the service this object registered with still exists.
    if (eventService_ && eventService_ == System::Singleton<EventService>::instance())
        eventService_->unregisterInstance(this);
}

}  // namespace Event
