// The entry function of the editor. The service table grows with the services that exist.
#include "system/Log.h"

int main(int, char**) {
    System::Log::info("main", "Mobrix Tavlek2 start");
    return 0;
}
