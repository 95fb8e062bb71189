#pragma once
// The plug-in tests' installed program: a program folder of the test's own, fixture libraries copied into
// its %Plugin% (or a folder of it) beside a module.ini that trusts them, and the program's own service
// table started and stopped around the test as the program runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Lifecycle.h"
#include "app/ServiceStack.h"
#include "app/ServiceTable.h"
#include "platform/os/SharedLibrary.h"
#include "platform/ui/Application.h"
#include "support/AppFolder.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"

namespace PluginTesting {

// A fixture library of the build (file name with its extension).
inline std::filesystem::path fixtureFile(const std::string& file) {
    return std::filesystem::path(MOBRIX_FIXTURE_PLUGINS) / file;
}

// Whether the running logger holds a line with the text.
inline bool logged(const std::string& text) {
    for (const std::string& line : ::Test::loggedLines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class InstalledProgramTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        ::Test::resetProgramState();
        ::Test::makeProgramFolder(dir.path());
    }
    void TearDown() override {
        stop();
        ::Test::endProgramRun();
    }

    // Copies a fixture library into %Plugin% (or the folder below it) and trusts it.
    void install(const std::string& file, const std::string& folder = {}) {
        const std::filesystem::path target = dir.path() / "data" / "Plugin" / folder;
        std::filesystem::create_directories(target);
        std::filesystem::copy_file(fixtureFile(file), target / file);
        trust += "[" + (folder.empty() ? "" : folder + "\\") + file + "]\r\ntrust=1\r\n";
        dir.write("data/module.ini", trust);
    }

    // Every row of the service table acquired and started, in the table's order, and the steps after them.
    void startServices() {
        for (const App::ServiceRow& row : App::serviceTable()) {
            row.acquire(services);
            rows.push_back(row);
            if (row.started) row.started(idleLifecycle);
        }
        App::finishStartUp();
    }
    // The threads stopped, what the test holds of the services dropped (beforeRelease), the services
    // released, then the test's own handles of the fixtures closed. Safe to call twice.
    virtual void stop() {
        for (const App::ServiceRow& row : rows)
            if (row.stopThreads) row.stopThreads();
        rows.clear();
        beforeRelease();
        services.releaseAll();
        libraries.clear();
    }
    virtual void beforeRelease() {}

    // A fixture's control function, from the copy in %Plugin% that the services loaded.
    template <typename F>
    F control(const char* name, const std::string& file) {
        return library((dir.path() / "data" / "Plugin" / file).string()).function<F>(name);
    }
    // The test's own handle of a loaded library (the same one the services hold).
    Platform::Os::SharedLibrary& library(const std::string& path) {
        std::unique_ptr<Platform::Os::SharedLibrary>& handle = libraries[path];
        if (!handle) {
            handle = std::make_unique<Platform::Os::SharedLibrary>();
            EXPECT_TRUE(handle->open(path)) << path;
        }
        return *handle;
    }
    bool controlOpen(const std::string& file) const {
        return libraries.count((dir.path() / "data" / "Plugin" / file).string()) != 0;
    }

    ::Test::TempDir dir;
    std::string trust;
    App::ServiceStack services;
    std::vector<App::ServiceRow> rows;
    App::Lifecycle idleLifecycle{{}};
    std::map<std::string, std::unique_ptr<Platform::Os::SharedLibrary>> libraries;
};

}  // namespace PluginTesting
