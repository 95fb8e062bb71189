#pragma once
// Connects the plug-in host to the rest of the program: the trust question of a newly found plug-in or
// script file and the install confirmations on the confirmation dialogs (unattended runs answer them with
// their default, "no"), and the common plug-in service's hooks.

#include <string>

namespace App {

class Lifecycle;
class ServiceStack;

// The trust question of a found file and the install and uninstall confirmations of dropped files and
// packages, on the confirmation dialogs.
void installModuleServiceHooks(Lifecycle& lifecycle);
// Acquires the common plug-in service with its hooks: registration errors in the error dialog, the main
// window's pending messages handled at its release, the edit requests of plug-in threads on the event
// service, the cache-clear handlers in the clear-caches command and the timeline's share of the edit
// sections. The hooks go before the service.
void acquireCommonPluginService(ServiceStack& services);

}  // namespace App
