// The program's entry point. The arguments are read later, by the edit service at the application's
// begin, so they are not looked at here.
#include "app/Lifecycle.h"

int main(int, char**) {
    App::Lifecycle lifecycle;
    return lifecycle.run();
}
