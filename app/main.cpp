// The program's entry point. The arguments (a project path or "-restart") are handed to the edit side,
// which reads them when the application begins.
#include "app/Lifecycle.h"
#include "edit/file/ApplicationStart.h"

int main(int argc, char** argv) {
    Edit::ApplicationStart::setCommandLine(argc, argv);
    App::Lifecycle lifecycle;
    return lifecycle.run();
}
