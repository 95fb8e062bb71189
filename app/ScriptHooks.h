#pragma once
// The script service and what it hands the layers below it: the engine finder of the script effects, the
// calculator of the numeric fields and the runner of the text objects' script tags. Handed over once the
// service exists and taken back before it goes.

#include "app/ServiceStack.h"

namespace App {

void acquireScriptService(ServiceStack& services);

// The hand-over alone (for a service made elsewhere); remove takes every hook back.
void installScriptHooks();
void removeScriptHooks();

}  // namespace App
