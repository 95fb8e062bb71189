#pragma once
// The project and scene commands on the services of the edit model, with a folder of the test's own as
// %AppData% and %Backup% and a small stand-in file format, so that the commands' own rules are tested
// apart from the project file format.
//
// Stand-in format, one line each: "path=<stored path>", "display=<id>", then "scene=<id>,<order>,<name>"
// for every scene and "object=<scene id>,<layer>,<start>,<end>" for every object. A file holding "broken"
// fails to read; saves fail while failSave is set.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "edit/Project.h"
#include "edit/commands/ProjectCommands.h"
#include "platform/ui/TestHooks.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/ApplicationFlags.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace ProjectTest {

inline std::string narrow(const std::wstring& text) { return System::wideToUtf8(text); }
inline std::wstring wide(const std::string& text) { return System::utf8ToWide(text); }
inline std::wstring wide(const std::filesystem::path& path) { return System::utf8ToWide(path.string()); }

struct StandInFormat {
    bool failSave = false;
    // Counts attempts, not successes: it goes up before failSave is looked at.
    int saves = 0;
    std::vector<std::pair<std::wstring, std::wstring>> pathFixes;  // (new, old)

    // Each scene line comes before the lines of its objects, an order that read depends on. The
    // name is the last field because it may itself contain commas.
    static void write(const Edit::Project& project, const std::wstring& path) {
        std::ostringstream out;
        out << "path=" << narrow(project.path) << "\n"
            << "display=" << project.displaySceneId << "\n";
        for (const auto& scene : project.getSceneList()) {
            out << "scene=" << scene->id << "," << scene->displayOrder << "," << narrow(scene->name) << "\n";
            for (const auto& lane : scene->lanes)
                for (const auto& object : lane->objects)
                    out << "object=" << scene->id << "," << object->layer << "," << object->start << "," << object->end
                        << "\n";
        }
        // Binary mode keeps each line end a single "\n" on every platform, so the text on disk
        // equals the text built above.
        std::ofstream file(narrow(path), std::ios::binary);
        file << out.str();
        // A stream that could not be opened stays in its failed state through the write, so this
        // one check covers a bad path as well.
        if (!file) throw System::Exception::fromMessage("StandInFormat::write", "cannot write.", narrow(path));
    }

    // Adds to whatever the project already holds and does not clear it first. Lines with an
    // unknown key are passed over.
    static void read(Edit::Project& project, const std::wstring& path) {
        std::ifstream file(narrow(path), std::ios::binary);
        std::string line;
        // Stays false both for an empty file and for one that cannot be opened, since the first
        // getline fails in either case; both end in the same "empty file." error.
        bool any = false;
        while (std::getline(file, line)) {
            any = true;
            if (line == "broken") throw System::Exception::fromMessage("StandInFormat::read", "broken.", narrow(path));
            // Without an "=" the position is npos: the key becomes the whole line, and npos + 1
            // wraps to 0, so the value is the whole line too.
            const std::size_t eq = line.find('=');
            const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            if (key == "path") project.path = wide(value);
            if (key == "display") project.displaySceneId = static_cast<std::uint32_t>(std::stoul(value));
            if (key == "scene") {
                std::istringstream parts(value);
                std::string id, order, name;
                std::getline(parts, id, ',');
                std::getline(parts, order, ',');
                // Reads to the end of the line, not to the next comma: "1,0,a,b" gives id 1, order
                // 0 and the name "a,b".
                std::getline(parts, name);
                auto scene = project.findOrCreateScene(static_cast<std::uint32_t>(std::stoul(id)));
                scene->displayOrder = std::stoi(order);
                scene->name = wide(name);
            }
            if (key == "object") {
                std::istringstream parts(value);
                std::string id, layer, start, end;
                std::getline(parts, id, ',');
                std::getline(parts, layer, ',');
                std::getline(parts, start, ',');
                std::getline(parts, end);
                // The scene is looked up and not created, so its scene line must stand earlier in
                // the file than this object line.
                auto scene = project.findScene(static_cast<std::uint32_t>(std::stoul(id)));
                // The format stores place and range but no effects, so each object comes back as a
                // figure, whatever it was when saved.
                scene->createObject(L"図形", std::stoi(layer), std::stoi(start), std::stoi(end));
                scene->updateLayerLanes();
            }
        }
        if (!any) throw System::Exception::fromMessage("StandInFormat::read", "empty file.", narrow(path));
    }

    // Replaces the five file callbacks. Three of them capture this object to count, fail or
    // record, so it must stay at its address and live as long as the callbacks can be called.
    void install(Edit::ProjectFiles& files) {
        files.loadFile = [](Edit::Project& project, const std::wstring& path) { read(project, path); };
        files.saveFile = [this](const Edit::Project& project, const std::wstring& path) {
            ++saves;
            if (failSave) throw System::Exception::fromMessage("StandInFormat::write", "disk full.", narrow(path));
            write(project, path);
        };
        // Reads the file into a project of its own and takes scene 1 from it, the id that the
        // scene save below writes. The name is set separately because copyFrom leaves the name of
        // its target alone; the target also keeps its id and its place in the order.
        files.loadSceneFile = [](const std::wstring& path, const std::shared_ptr<Edit::Scene>& scene) {
            Edit::Project project;
            read(project, path);
            const auto source = project.findScene(1);
            if (!source) throw System::Exception::fromMessage("StandInFormat::read", "scene section not found.", "");
            scene->name = source->name;
            scene->copyFrom(*source);
        };
        files.saveSceneFile = [this](const std::wstring& path, const std::shared_ptr<Edit::Scene>& scene) {
            ++saves;
            if (failSave) throw System::Exception::fromMessage("StandInFormat::write", "disk full.", narrow(path));
            // Stores the scene line alone, without objects, so a scene loaded back from such a
            // file is empty. The temporary stream closes at the end of the statement, and the file
            // is complete before the callback returns.
            std::ofstream(narrow(path), std::ios::binary) << "scene=1,1," << narrow(scene->name) << "\n";
        };
        files.updateEffectItemFilePath = [this](Edit::Project&, const std::wstring& now, const std::wstring& old) {
            pathFixes.emplace_back(now, old);
        };
    }
};

// A test folder as %AppInstall% with its data folder, the edit services and the commands on them.
class Fixture : public ::testing::Test {
protected:
    Fixture() {
        std::filesystem::create_directories(dir.path() / "data");
        System::FileName::initializeVariableList(wide(dir.path()), wide(dir.path() / "data"));
        System::ApplicationFlags::abnormalExit.store(false);
        System::ApplicationFlags::restart.store(false);
        Platform::Ui::Testing::reset();
        services.emplace();
        commands = std::make_unique<Edit::ProjectCommands>(services->edit());
        format.install(commands->files);
    }
    ~Fixture() override {
        commands.reset();
        services.reset();
        Platform::Ui::Testing::reset();
        System::ApplicationFlags::abnormalExit.store(false);
        System::ApplicationFlags::restart.store(false);
        Edit::ApplicationStart::setCommandLine(std::vector<std::wstring>{});
        System::FileName::clearVariableList();
    }

    Edit::EditService& edit() { return services->edit(); }
    Edit::Project& project() { return edit().project; }
    Edit::Scene& current() { return *edit().currentScene; }
    Edit::SceneCommands& scenes() { return commands->scenes; }
    bool modified() { return services->undo().modified != 0; }
    std::wstring appData(const std::string& name) { return wide(dir.path() / "data" / name); }

    // A project file in the stand-in format with scenes (id, name) and the given stored path.
    std::wstring writeProject(const std::string& name, const std::string& storedPath,
                              const std::vector<std::pair<int, std::string>>& sceneList, int display = 0) {
        std::string text = "path=" + storedPath + "\ndisplay=" + std::to_string(display) + "\n";
        int order = 0;
        // The display order is the position in the list, whatever the ids are: {0, "Root"}, {3,
        // "A"} gives "scene=0,0,Root" and "scene=3,1,A".
        for (const auto& [id, sceneName] : sceneList)
            text += "scene=" + std::to_string(id) + "," + std::to_string(order++) + "," + sceneName + "\n";
        return wide(dir.write(name, text));
    }

    // Messages of the boxes shown since the last call.
    static std::vector<std::wstring> boxTexts() {
        std::vector<std::wstring> texts;
        for (const auto& record : Platform::Ui::Testing::takeMessageBoxes()) texts.push_back(record.request.text);
        return texts;
    }
    static void answer(Platform::Ui::MessageBoxResult result) { Platform::Ui::Testing::scriptMessageBoxAnswer(result); }

    // One edit that marks the project modified (an object on layer 0 of the current scene).
    void makeEdit(std::int32_t start = 0) {
        // The object spans start to start + 9, so start 0 takes frames 0 to 9 and a second edit
        // can pass 10 to stand behind it. Pushing the creation to the undo group is what records
        // the edit.
        edit().beginEdit();
        Edit::UpdateSection section = edit().beginUpdateSection();
        auto object = current().createObject(L"図形", 0, start, start + 9);
        section.openUndoGroup().pushObjectCreate(object);
    }

    // Whether an error text went out (posted errors go to the log without a main window).
    bool errorLogged(const std::string& text) const {
        // Searches the ERROR entries captured since the fixture was built, so an error from an
        // earlier step of the same test counts too.
        for (const auto& entry : log.ofType("ERROR"))
            if (entry.message.find(text) != std::string::npos) return true;
        return false;
    }

    ::Test::TempDir dir;
    ::Test::LogCapture log;
    // Declared ahead of the services and the commands, so it exists before them and is destroyed
    // after them.
    EditTest::TestRegistry registry;
    // Optional, so that the services can be built in the constructor body, after the folder and
    // the variables are set, and released early in the destructor.
    std::optional<EditTest::Services> services;
    std::unique_ptr<Edit::ProjectCommands> commands;
    StandInFormat format;
};

}  // namespace ProjectTest
