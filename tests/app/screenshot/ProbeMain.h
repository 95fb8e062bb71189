// The start of a screenshot probe: the work folder made the program's folder (its system.conf copied from
// the program folder, its own style.conf with the colours of the checked rectangles replaced by ones a
// pixel tells apart, one of them in the user's style.conf instead), then the program's own service table
// with the probe's row last, run to its end.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Lifecycle.h"
#include "app/ServiceTable.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace ProbeMain {

inline void makeWorkFolder(const std::filesystem::path& programFolder, const std::filesystem::path& workFolder) {
    namespace fs = std::filesystem;
    fs::create_directories(workFolder / "data");
    fs::copy_file(programFolder / "system.conf", workFolder / "system.conf", fs::copy_options::overwrite_existing);
    const std::vector<std::pair<std::string, std::string>> colours = {
        {"Background", "000080"}, {"WindowSeparator", "00ff00"}, {"Footer", "ff0000"}};
    // The panels' colour stands in the user's own file, as a hand edit would: the installed file keeps the
    // shipped one, so a panel drawn in it would show that the user's file was not read.
    std::ofstream user(workFolder / "data" / "style.conf");
    user << "; edited by hand\r\n[Color]\r\nGrouping=ffff00\r\n";
    std::ifstream shipped(programFolder / "style.conf");
    std::ofstream style(workFolder / "style.conf");
    std::string line, section;
    while (std::getline(shipped, line)) {
        if (!line.empty() && line[0] == '[') section = line;
        if (section == "[Color]")
            for (const auto& [key, value] : colours)
                if (line.rfind(key + "=", 0) == 0) line = key + "=" + value;
        style << line << '\n';
    }
}

// argv: <program folder> <work folder>; the work folder is stored in workFolder for the probe.
template <class Probe>
int run(int argc, char** argv, std::filesystem::path& workFolder) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <program folder> <work folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path programFolder = argv[1];
    workFolder = argv[2];
    makeWorkFolder(programFolder, workFolder);
    System::FileName::initializeVariableList(System::utf8ToWide(workFolder.string()));
    std::vector<App::ServiceRow> table = App::serviceTable();
    table.push_back(App::service<Probe>());
    App::Lifecycle lifecycle(table);
    return lifecycle.run();
}

}  // namespace ProbeMain
