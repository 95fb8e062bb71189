#pragma once
// The filter plug-in service in the program, and where the tables of common plug-ins go: made after the
// script services (and the input and output services) and before the common plug-ins, it connects
// register_filter_plugin, register_input_plugin and register_output_plugin to the services that keep them
// while it lives.

namespace App {

class ServiceStack;

void acquireFilterPluginService(ServiceStack& services);

}  // namespace App
