#pragma once
// Connects the input service to the places that open media files without knowing it: the view commands'
// media information and cache clearing, the effect registry's media-file probe, the media effects' file
// lookup and the media item's file filter. Every hook asks the service that exists at the time of the
// call, so a hook outliving the service finds no file.

#include "app/ServiceStack.h"

namespace App {

// Acquires the input service, builds its extension maps and installs the hooks: the two steps below.
void acquireInputService(ServiceStack& services);
// The service and its hooks, before the plug-ins register readers into it.
void acquireInputReaders(ServiceStack& services);
// The drop readers that the effect registry's built-in inputs recorded, then the extension maps.
void registerLayerDropReaders(ServiceStack& services);
// Installs the hooks over whatever input service exists (tests call it directly).
void installInputHooks();

}  // namespace App
