#pragma once
// Connects the output service to the event service: event command 12 ends the current export on the main
// thread, and the edit setting names the sound played after an export.

namespace App {

class Lifecycle;

void installOutputHooks(Lifecycle& lifecycle);

}  // namespace App
