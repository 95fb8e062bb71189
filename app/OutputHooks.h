#pragma once
// Connects the output service to the rest of the program: event command 12 ends the current export on the
// main thread; the export's audio comes from the render service's audio worker; a finished export shows
// the notification balloon and plays the edit setting's sound; the progress is shown every 500 ms by a
// thread timer of the main thread; while a run lasts the window service's input lock is on, with closing,
// Escape and a right click asking to stop the export; the progress goes to the main window's footer; the
// writers' settings buttons open the dialog framework's dialogs.

#include <functional>
#include <string>

#include "app/ServiceStack.h"

namespace Plugin {
class OutputService;
}

namespace App {

class Lifecycle;

// Acquires the output service; the caches read its running flag (their waveform builds pause during an
// export) until just before it goes.
void acquireOutputService(ServiceStack& services);
void installOutputHooks(Lifecycle& lifecycle);
// The hooks above on that service (the installer and tests that build the service themselves).
void connectOutputService(Plugin::OutputService& output);

// The writers' settings dialogs (the panel of the save dialog opens them) on the dialog framework; part of
// connectOutputService.
void connectOutputSettingDialogs();

// The footer's progress display (label, detail text, bar fraction); an empty function disconnects it.
using OutputFooterProgress = std::function<void(const std::wstring& label, const std::wstring& detail, float fraction)>;
void connectOutputFooter(Plugin::OutputService& output, OutputFooterProgress footer);

}  // namespace App
