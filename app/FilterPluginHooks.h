#pragma once
// The filter plug-in service in the program: made after the script services and before the common
// plug-ins, whose register_filter_plugin tables it receives while it lives.

namespace App {

class ServiceStack;

void acquireFilterPluginService(ServiceStack& services);

}  // namespace App
