// The end of a probe's main: the work folder made the program's folder, then the program's own service
// table with the probe's row last, run to its end (the probe's exit status is the program's).
#pragma once

#include <filesystem>
#include <vector>

#include "app/Lifecycle.h"
#include "app/ServiceTable.h"
#include "support/AppFolder.h"

namespace ProbeRun {

template <class Starter>
int runInWorkFolder(const std::filesystem::path& workFolder) {
    ::Test::makeProgramFolder(workFolder);
    std::vector<App::ServiceRow> table = App::serviceTable();
    table.push_back(App::service<Starter>());
    App::Lifecycle lifecycle(table);
    return lifecycle.run();
}

}  // namespace ProbeRun
