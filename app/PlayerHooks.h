#pragma once
// The preview player's connections to the services around it: the main loop's wait set for its timer,
// the main window's cursor, the edit commands' stop, the caches' playing flag and the automatic backup
// after playback stops. Held as a guard right after the render service and taken back before it goes.

namespace App {

class ServiceStack;

void connectPlayer(ServiceStack& services);
// Shut-down: the player stops (keeping nothing), then the render threads. A thread that has not ended
// within kRenderStopSeconds (stuck in native code) is logged as an error and left running, and the
// abandoned-worker flag makes the program end the process without releasing the render service or the
// services before it (see Lifecycle).
inline constexpr int kRenderStopSeconds = 5;
void stopPlayerAndRenderThreads();

}  // namespace App
