#pragma once
// Edit::EditDialogs: the dialogs and message boxes of the scene and project commands.
//
// The name dialog (one required text item "名前") and the scene dialog (name, size, rates, background,
// export size and audio) are hooks: the dialog framework sets them once it exists (app/CommandHooks.cpp
// installs the program's). Until then, or when a
// hook is not set, a dialog confirms the values the caller passed in, so that the calling menu or panel
// supplies them. Values outside what the scene dialog accepts (a size outside 32 .. 16384, a rate, scale
// or sample rate below 1, an empty required name) are refused like a dialog that cannot be confirmed.
//
// The message boxes are titled "Mobrix Tavlek2", their texts translated while a language is loaded, owned
// by the main window with the program's windows disabled meanwhile (modal to the whole program without a
// main window). Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace Edit {

class Scene;

// The values of the scene dialog.
struct SceneSettings {
    std::wstring name;
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    std::int32_t videoRate = 30;
    std::int32_t videoScale = 1;
    std::int32_t audioRate = 44100;
    std::array<float, 4> background = {0.0f, 0.0f, 0.0f, 0.0f};
    std::wstring outputFile;
    std::int32_t outputWidth = 0;
    std::int32_t outputHeight = 0;
    std::uint8_t outputAudio = 1;

    static constexpr std::int32_t kMinSize = 32;
    static constexpr std::int32_t kMaxSize = 16384;

    // The scene's current values.
    static SceneSettings of(const Scene& scene);
    // Whether the scene dialog would accept the values (withName: the name field is shown and required).
    bool isValid(bool withName) const;
    // Gives the scene these values (the name too when withName).
    void applyTo(Scene& scene, bool withName) const;

    bool operator==(const SceneSettings&) const = default;
};

// The pressed button of the save prompt.
enum class SaveAnswer { Yes, No, Cancel };

class EditDialogs {
public:
    // The name dialog with its title; true with the entered (non-empty) text on OK.
    std::function<bool(const std::wstring& title, std::wstring& text)> nameDialog;
    // The scene dialog with its title; withName shows the name field. True with the values on OK.
    std::function<bool(const std::wstring& title, bool withName, SceneSettings& values)> sceneDialog;

    // The dialogs, falling back to the caller's values as described above.
    bool askName(const std::wstring& title, std::wstring& text) const;
    bool askScene(const std::wstring& title, bool withName, SceneSettings& values) const;

    // OK/Cancel with a warning icon; Cancel is the default unless okIsDefault. True on OK.
    static bool confirm(const wchar_t* text, bool okIsDefault);
    // Yes/No/Cancel with a warning icon and Cancel as default; closing the box counts as Cancel.
    static SaveAnswer askYesNoCancel(const wchar_t* text);
    // The modal error box (logged at ERROR) and the error posted to the main window, shown later.
    static void showError(const wchar_t* text);
    static void postError(const wchar_t* text);
    // An OK box with a warning icon, for input that was refused and changed nothing.
    static void showWarning(const std::wstring& text);
    // The file dialogs; true with the chosen path.
    static bool openFile(std::wstring& path, const std::wstring& filter);
    static bool saveFile(std::wstring& path, const std::wstring& filter);
};

}  // namespace Edit
