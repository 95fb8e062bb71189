#pragma once
// Event::EventInstance: base of every class that registers handlers or command hooks on the event
// service. It takes the service from its singleton when the object is constructed and, when the object
// is destroyed, removes all of the object's records from all lists (the object's address is the key).
// Construct and destroy on the main thread, while the event service exists.

namespace Event {

class EventService;

class EventInstance {
public:
    EventInstance();
    ~EventInstance();
    EventInstance(const EventInstance&);
    EventInstance& operator=(const EventInstance&) { return *this; }

    EventService* eventService() const { return eventService_; }

private:
    EventService* eventService_;
};

}  // namespace Event
