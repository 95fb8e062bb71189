#pragma once
// Plugin::OutputPlugin: one way of writing a scene to a file (a writer). The output service holds the
// writers in registration order; each makes one Plugin::OutputFile per export. The base keeps what all
// writers share: the name and file filter, the kind flags, the "Output.<name>" settings section with its
// "order" key, the default file name and the format summary of the current scene.
//
// Main thread: registration, dialogs, createOutputFile. Only the run's save runs on the export worker.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "system/Config.h"

namespace Edit {
class Scene;
}

namespace Plugin {

class OutputFile;

// Interface texts through the translation tables (unchanged while no language is active).
const wchar_t* translateDialogText(const wchar_t* text);
const wchar_t* translateMessageText(const wchar_t* text);
const wchar_t* translateMenuText(const wchar_t* text);

// A one-entry file filter: the description and the pattern list, each ended by a NUL, then an empty part.
std::wstring fileFilterOf(const wchar_t* description, const wchar_t* patterns);

class OutputPlugin {
public:
    // Kind flags.
    static constexpr std::uint32_t kVideo = 1;
    static constexpr std::uint32_t kAudio = 2;
    static constexpr std::uint32_t kSetting = 4;
    static constexpr std::uint32_t kCurrentFrameOnly = 8;

    OutputPlugin(std::wstring name, std::wstring fileFilter, std::uint32_t flags);
    // Writes the settings back into the settings document.
    virtual ~OutputPlugin();
    OutputPlugin(const OutputPlugin&) = delete;
    OutputPlugin& operator=(const OutputPlugin&) = delete;

    // Shows the save dialog and makes the run, or returns empty when the user cancelled.
    virtual std::shared_ptr<OutputFile> createOutputFile() = 0;
    virtual void showSetting();
    virtual std::wstring getSettingText() const { return name; }
    // Loads the writer's own settings group from the section (nothing in the base).
    virtual void loadSetting(const std::string& section);

    // Right after registration: "order" defaults to the index, then the groups load.
    void loadConfig(std::uint32_t registrationIndex);

    // The current scene's output file, or the project's folder, with the extension fitted to the filter.
    std::wstring getDefaultFileName() const;
    static std::wstring defaultFileName(const std::wstring& outputField, const std::wstring& projectPath,
                                        const std::wstring& fileFilter);
    // "1920x1080 / 30fps / 48khz / 00:10.00(選択範囲)" for the current scene.
    std::wstring getOutputFormatText() const;
    static std::wstring outputFormatText(const Edit::Scene& scene, std::uint32_t flags);

    // The save dialog (path in and out, filter, title, default-extension option, overwrite prompt); true
    // when the user chose a file. Replaceable so that runs can be started without a window.
    using SaveDialog = std::function<bool(std::wstring& path, const std::wstring& filter, const wchar_t* title,
                                          bool useDefaultExtension, bool overwritePrompt)>;
    static SaveDialog saveDialog;

    std::wstring name;
    std::wstring fileFilter;  // pairs of description and patterns, each ended by a NUL, then an empty part
    std::wstring information;
    std::uint32_t flags = 0;
    std::string sectionName;
    System::Config::Group config;
    System::Config::Int order{config, "order", 0};

protected:
    // Asks for a path with the writer's filter and name; false when cancelled.
    bool askPath(std::wstring& path, bool useDefaultExtension, bool overwritePrompt) const;
    // Writes the given group back (writers call it for their own group in their destructor).
    void saveGroup(System::Config::Group& group) const;

private:
    bool configured_ = false;
};

}  // namespace Plugin
