#pragma once
// Platform::Ui::FileBrowser: a folder of the file system shown inside one of the program's windows, in a
// details view (name, size, type, date modified) or a list or icon view, with its own back and forward
// history, a parent step, sorting, the visible columns and their widths. Items drag out as file URLs, which
// the program's file drops take as path lists; Enter or a double click opens a folder, or hands a file to
// the owner; a folder that cannot be read does not open. The browser's own context menu switches the view,
// the sort and refreshes; the headers' menu shows or hides the columns. A path that is empty or names no
// folder that can be read opens the desktop folder ($HOME where there is none); a folder deleted, renamed
// or closed to reading while it is shown gives way to the nearest folder above it that can be shown. Main
// thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace Platform::Ui {

class FileBrowser {
public:
    // View modes by the numbers the settings keep: 1 and 5 to 8 icons, 2 small icons, 3 list, 4 details.
    static constexpr int kIcons = 1, kSmallIcons = 2, kList = 3, kDetails = 4;
    // The columns of the details view.
    enum Column : int { kName = 0, kSize = 1, kType = 2, kDateModified = 3, kColumnCount = 4 };

    // Made hidden, with an empty rectangle, as a child of the window.
    explicit FileBrowser(WindowHandle parent);
    ~FileBrowser();
    FileBrowser(const FileBrowser&) = delete;
    FileBrowser& operator=(const FileBrowser&) = delete;

    // Client coordinates of the window; a width or height below 1 hides the browser.
    void setRect(int left, int top, int width, int height);
    // Where the browser is on screen, in the window's client coordinates; empty while it is hidden.
    Rect shownRect() const;

    // Shows the folder (the desktop for an empty path or one that is no folder; "\" separates folders as
    // "/" does), recording the step in the history. The pending callback runs before, the complete callback
    // after. False only when not even the desktop folder can be shown.
    bool navigate(const std::wstring& path);
    bool goBack();
    bool goForward();
    bool goParent();
    const std::wstring& currentFolder() const { return folder_; }
    static std::wstring desktopFolder();

    int viewMode() const { return viewMode_; }
    int iconSize() const { return iconSize_; }
    void setViewMode(int mode, int iconSize);
    // The sort column (-1: none) and direction (1 ascending, -1 descending).
    int sortColumn() const { return sortColumn_; }
    int sortDirection() const { return sortDirection_; }
    void setSort(int column, int direction);
    // The details view's visible columns in their order, and their widths in pixels.
    std::vector<int> visibleColumns() const;
    std::vector<int> columnWidths() const;
    // Unknown columns are left out; a width of 0 or less keeps the view's own.
    void setColumns(const std::vector<int>& columns, const std::vector<int>& widths);

    // The entries of the current folder in the view's order once it has been read (waits for the read).
    std::vector<std::wstring> shownNames();
    // Selects the entries of those names; the drag's data of the selection (file URLs).
    void selectNames(const std::vector<std::wstring>& names);
    std::vector<std::wstring> selectedPaths() const;
    std::vector<std::wstring> dragUrls() const;
    // As Enter or a double click on the entry of that name.
    void activate(const std::wstring& name);

    std::function<void()> onNavigationPending;
    std::function<void(const std::wstring& folder)> onNavigationComplete;
    // A file was opened (not a folder); the owner opens it.
    std::function<void(const std::wstring& path)> onOpenFile;

    struct Impl;

private:
    bool show(const std::wstring& folder, bool record);
    // The shown folder is gone or can no longer be read: shows the nearest folder above it that can be.
    void leaveVanishedFolder();
    // The views' menu (view modes, sort columns, refresh) at a screen point.
    void showContextMenu(int x, int y);
    // The headers' menu, which shows or hides each column but the name.
    void showColumnMenu(int x, int y);

    std::unique_ptr<Impl> impl_;
    std::wstring folder_;
    std::vector<std::wstring> back_;
    std::vector<std::wstring> forward_;
    int viewMode_ = kDetails;
    int iconSize_ = 48;
    int sortColumn_ = -1;
    int sortDirection_ = 1;
};

}  // namespace Platform::Ui
