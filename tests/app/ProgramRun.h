#pragma once
// Runs the program's own service table with a test body as the first application-begin step, then ends
// the program: the step throws once the body is done, which the program answers like any failing begin
// handler (a message box, answered at once in tests, then the orderly shut-down). A throw out of the body
// itself fails the test rather than being taken for that end.

#include <functional>
#include <utility>
#include <vector>

#include "app/Lifecycle.h"
#include "app/ServiceTable.h"
#include "support/ThrowingBody.h"
#include "system/EventInstance.h"
#include "system/EventService.h"

namespace ProgramTest {

struct BeginProbe : Event::EventInstance {
    static inline std::function<void()> begin;
    BeginProbe() {
        Event::EventService* events = eventService();
        events->addListener(events->applicationBeginHandlers, this, [] {
            if (begin) ::Test::runFailingOnThrow(begin);
            throw ::Test::EndProgram();
        });
    }
};

// The lifecycle's result.
inline int runProgramWith(std::function<void()> body) {
    BeginProbe::begin = std::move(body);
    std::vector<App::ServiceRow> table = App::serviceTable();
    table.push_back(App::service<BeginProbe>());
    App::Lifecycle lifecycle(table);
    const int result = lifecycle.run();
    BeginProbe::begin = nullptr;
    return result;
}

}  // namespace ProgramTest
