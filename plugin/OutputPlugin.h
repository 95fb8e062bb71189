#pragma once
// Plugin::OutputPlugin: one way of writing a scene to a file (a writer). The output service holds the
// writers in registration order; each makes one Plugin::OutputFile per export. The base keeps what all
// writers share: the name and file filter, the kind flags, the "Output.<name>" settings section with its
// "order" key, the default file name and the format summary of the current scene.
//
// The save dialog carries the writers' panel (template 146): the output format summary with a button for the
// scene's output settings, and the writer's setting text with a button for the writer's settings.
//
// Main thread: registration, dialogs, createOutputFile. Only the run's save runs on the export worker.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "system/Config.h"
#include "system/FileDialogTemplate.h"

namespace Edit {
class Scene;
struct SceneSettings;
}  // namespace Edit

namespace Plugin {

class OutputFile;
class OutputService;

// Interface texts through the translation tables (unchanged while no language is active).
const wchar_t* translateDialogText(const wchar_t* text);
const wchar_t* translateMessageText(const wchar_t* text);
const wchar_t* translateMenuText(const wchar_t* text);

// A one-entry file filter: the description and the pattern list, each ended by a NUL, then an empty part.
std::wstring fileFilterOf(const wchar_t* description, const wchar_t* patterns);

class OutputPlugin : public Dialog::FileDialogTemplate {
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

    // The panel's controls.
    static constexpr std::int32_t kPanelTemplate = 146;
    static constexpr std::int32_t kSceneButton = 1001;
    static constexpr std::int32_t kSettingButton = 1002;
    static constexpr std::int32_t kFormatText = 1003;
    static constexpr std::int32_t kSettingText = 1004;

    // The panel: its controls with the Save button's size, the format summary and the setting text.
    void onInitialize() override;
    // The buttons stay at the Save button's left edge (a wider button: at its right edge); the texts reach up
    // to 10 pixels before them.
    void onSize() override;
    // The scene button: the scene's output settings; the settings button: the writer's settings.
    void onCommand(std::int32_t control) override;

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

    // The scene dialog on a copy of the current scene's settings; on OK the output file, the output size and
    // the output-audio flag go straight back into the scene (no undo step). True on OK.
    bool showOutputFormatSetting();

    // The save dialog (path in and out, filter, title, the panel's record or null, default-extension option,
    // overwrite prompt); true when the user chose a file. Replaceable so that runs can be started without
    // a window.
    using SaveDialog =
        std::function<bool(std::wstring& path, const std::wstring& filter, const wchar_t* title,
                           Dialog::FileDialogTemplate* panel, bool useDefaultExtension, bool overwritePrompt)>;
    static SaveDialog saveDialog;

    // The settings dialogs, which belong to the window layer above; app/OutputHooks.cpp installs them.
    // Without one the writer's settings stay as they are. Each returns true on OK with the values changed.
    struct SettingDialogs {
        // The scene dialog (title "シーンの設定"), over the save dialog (0: over the main window).
        std::function<bool(const std::wstring& title, Edit::SceneSettings& values, std::uintptr_t saveDialog)> scene;
        // The AVI writer's two lists "Video" and "Audio", over the save dialog (0: over the main window).
        std::function<bool(const std::wstring& title, std::uintptr_t saveDialog, std::wstring& videoType,
                           std::wstring& audioType)>
            aviFormat;
        // One integer field with its label and range, over the save dialog (0: over the main window).
        std::function<bool(const std::wstring& title, std::uintptr_t saveDialog, const wchar_t* label,
                           std::int32_t& value, std::int32_t minimum, std::int32_t maximum)>
            integer;
        // The sequence writer's list "PNG透明色" (なし, あり) and integer "JPEG品質", over the save dialog (0:
        // over the main window).
        std::function<bool(const std::wstring& title, std::uintptr_t saveDialog, std::int32_t& transparent,
                           std::int32_t& quality)>
            imageSequence;
        // A popup menu at the cursor with radio-style items (the checked one marked); the index chosen, or
        // -1 when the menu closed without a choice.
        std::function<std::int32_t(const std::vector<std::wstring>& items, std::int32_t checked)> choice;
        // The native (X11) id of the window holding a dialog control of ours, for plug-ins' dialogs; 0 if none.
        std::function<std::uintptr_t(std::uintptr_t control)> nativeWindow;
    };
    static SettingDialogs settingDialogs;

    std::wstring name;
    std::wstring fileFilter;  // pairs of description and patterns, each ended by a NUL, then an empty part
    std::wstring information;
    std::uint32_t flags = 0;
    std::string sectionName;
    // The service that holds the writer (set when it is registered); its runs pull their frames there.
    OutputService* service = nullptr;
    System::Config::Group config;
    System::Config::Int order{config, "order", 0};

protected:
    // Asks for a path with the writer's filter and name, the panel under the dialog; false when cancelled.
    bool askPath(std::wstring& path, bool useDefaultExtension, bool overwritePrompt);

private:
    // Last: it writes the group back before it goes. Bound to the settings document, so that a save of the
    // document as it stands (an end of the process that releases nothing) holds the writer's values too.
    std::optional<System::Config::GroupBinding> binding_;
};

}  // namespace Plugin
