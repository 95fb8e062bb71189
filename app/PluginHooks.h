#pragma once
// Connects the plug-in host to the rest of the program: the trust question of a newly found plug-in or
// script file on the dialog framework (unattended runs answer it with its default, "do not use"), and the
// common plug-in service's hooks.

#include <string>

namespace App {

class Lifecycle;
class ServiceStack;

void installModuleServiceHooks(Lifecycle& lifecycle);
// The trust question as a modal dialog over the main window; true when the user trusts the file.
bool askTrustQuestion(const std::wstring& key);
// Acquires the common plug-in service with its hooks: registration errors in the error dialog, the main
// window's pending messages handled at its release, the edit requests of plug-in threads on the event
// service, the cache-clear handlers in the clear-caches command and the timeline's share of the edit
// sections. The hooks go before the service.
void acquireCommonPluginService(ServiceStack& services);
// Writes the trust list once every service exists.
void saveTrustList(ServiceStack& services);

}  // namespace App
