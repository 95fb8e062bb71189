#pragma once
// Component::ExplorerComponent: a media explorer window ("メディアエクスプローラー:N", id "Window.explorer:N"):
// back, forward and parent buttons, a path box (Enter goes to its text taken as a path), the bookmarks
// button, and the folder's file browser (Control::ExplorerControl), from which media files drag onto the
// timeline and the preview. The bookmarks are one list shared by every explorer window, kept in
// %AppData%/explorer.ini ([bookmark.i] with name and path, UTF-8, CR LF), read by window 0 at its
// construction and written by it at its destruction (through a temporary file and a rename; a failure is
// logged and the shut-down goes on; a file that was there but could not be read at start-up is kept). The windows dock
// only: the browser cannot follow a floating window. Component::ExplorerWindows builds windows 0 .. ExplorerWindowNum −
// 1 at start-up. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "component/MultiInstanceComponent.h"
#include "component/info/ExplorerControl.h"
#include "system/EventInstance.h"
#include "window/WindowClientRenderTarget.h"
#include "window/control/AreaControl.h"
#include "window/control/ButtonControl.h"
#include "window/control/EditControl.h"

namespace Component {

class ExplorerComponent : public MultiInstanceComponent<ExplorerComponent>,
                          public Window::WindowClientRenderTarget,
                          public Event::EventInstance {
public:
    struct Bookmark {
        std::wstring name;
        std::wstring path;
        friend bool operator==(const Bookmark&, const Bookmark&) = default;
    };
    // The list every explorer window shares.
    static inline std::vector<Bookmark> bookmarks;
    // Whether explorer.ini was there at start-up but could not be read (another program held it, or the
    // user may not read it): written at exit, this run's list would take the place of every bookmark the
    // file holds, so the file is then left as it is.
    static inline bool bookmarkFileUnread = false;

    static constexpr const wchar_t* kBaseTitle = L"メディアエクスプローラー";

    explicit ExplorerComponent(std::int32_t index);
    ~ExplorerComponent() override;

    // "%AppData%/explorer.ini", expanded.
    static std::wstring bookmarkFile();
    // The list from the file: sections bookmark.0, .1, … up to the first missing or empty one; a section
    // without name or path is skipped with a WARN. A missing file gives an empty list, and so does one that
    // is there but cannot be read (with a WARN; bookmarkFileUnread is then set).
    static void loadBookmarkList();
    // Throws the file layer's error when the file cannot be written (the old file then stays).
    static void saveBookmarkList();
    // The name of the first bookmark of exactly that path.
    static std::optional<std::wstring> findBookmarkName(const std::wstring& path);
    // The name a new bookmark of the folder starts with: its last component without what follows the
    // component's last dot.
    static std::wstring defaultBookmarkName(const std::wstring& path);

    // Asks the name (an existing folder whose path has no line break, which explorer.ini could not hold) and
    // adds the bookmark, replacing any of the same name; line breaks in the entered name are dropped.
    void addBookmark(const std::wstring& path);
    void removeBookmark();
    void showBookmarkList();
    // The path box and the titles after a navigation or a change of the bookmarks.
    void updateFolder();

    const std::wstring& currentFolder() const { return browser.folderPath.value(); }
    std::int32_t index() const { return index_; }

    void procPaint() override;
    void procMove() override;
    void procContextMenu(int x, int y) override;
    void setVisible(bool visible) override;
    const wchar_t* getTitle() override;
    const wchar_t* getShortTitle() override;
    void recreateClient() override;

private:
    const std::int32_t index_;
    std::wstring longTitle_;
    std::wstring shortTitle_;

public:
    Window::ControlRect clientArea;
    Window::WindowControlParent controls;
    Control::IconButtonControl backButton;
    Control::IconButtonControl forwardButton;
    Control::IconButtonControl parentButton;
    Control::AreaControl pathRow;
    Control::EditControl pathBox;
    Control::IconButtonControl bookmarkButton;
    Control::ExplorerControl browser;
};

// The explorer windows of the program, built in index order and destroyed in index order (window 0, which
// writes the bookmarks, first).
class ExplorerWindows {
public:
    ExplorerWindows();
    ~ExplorerWindows();
    ExplorerWindows(const ExplorerWindows&) = delete;
    ExplorerWindows& operator=(const ExplorerWindows&) = delete;

    std::vector<std::unique_ptr<ExplorerComponent>> windows;
};

}  // namespace Component
