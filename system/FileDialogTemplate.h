#pragma once
// Dialog::FileDialogTemplate: an extension panel that a caller of the save dialog (system/FileDialog.h)
// places under the dialog's own controls, such as the writers' panel with the output format and the
// writer's settings. The dialog's hook stores the panel, the file dialog and its Save button, then calls
// onInitialize, where the record makes its controls; size changes, the end of the panel and the clicks of
// its controls arrive as onSize, onDestroy and onCommand (with the control id). The handles are valid only
// while the dialog is open. Main thread only.

#include <cstdint>
#include <map>
#include <string>

namespace Dialog {

// A rectangle in pixels.
struct PanelRect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PanelRect&) const = default;
};

class FileDialogTemplate {
public:
    using Handle = std::uintptr_t;
    enum class PanelControl : std::uint8_t { Text, Button };

    FileDialogTemplate() = default;
    virtual ~FileDialogTemplate() = default;
    FileDialogTemplate(const FileDialogTemplate&) = delete;
    FileDialogTemplate& operator=(const FileDialogTemplate&) = delete;

    virtual void onInitialize() {}
    virtual void onSize() {}
    virtual void onDestroy() {}
    virtual void onCommand(std::int32_t control) { (void)control; }

    // What the save dialog's hook is given (the dialog procedure of the panel): it routes the clicks of the
    // panel's controls, its size changes and its end to the operations above. True when handled.
    bool hookProc(Handle panel, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    // The start of the panel: the handles stored, then onInitialize.
    void attach(Handle panel, Handle dialog, Handle saveButton);

    // The panel this record builds (the caller's number for it; the writers' panel is 146).
    std::int32_t templateName = 0;
    Handle hookWindow = 0;  // the panel
    Handle fileDialog = 0;  // the save dialog around it
    Handle okButton = 0;    // the save dialog's Save button

protected:
    // A control of the panel at a rectangle in panel pixels. A text is right aligned and vertically centred.
    void addControl(PanelControl kind, std::int32_t id, const std::wstring& text, const PanelRect& rect);
    Handle control(std::int32_t id) const;
    void setControlText(std::int32_t id, const std::wstring& text);
    PanelRect controlRect(std::int32_t id) const;
    void moveControl(std::int32_t id, const PanelRect& rect);
    // The Save button's rectangle in panel coordinates (empty without one).
    PanelRect okButtonRect() const;
    PanelRect panelRect() const;
    void setPanelHeight(std::int32_t height);
    // Dialog units (a quarter of the font's average character width across, an eighth of its height down)
    // to pixels of the controls' font, each rounded to the nearest pixel.
    static PanelRect dialogUnits(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // The width of a text in the controls' font.
    static std::int32_t textWidth(const std::wstring& text);
    // Gives the control the Save button's font, so that the panel reads like the dialog around it.
    void useSaveButtonFont(std::int32_t id);
    // The width of a text in the Save button's font (the controls' font without a Save button).
    std::int32_t saveButtonTextWidth(const std::wstring& text) const;

private:
    std::map<std::int32_t, Handle> controls_;
};

}  // namespace Dialog
