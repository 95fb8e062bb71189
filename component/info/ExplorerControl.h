#pragma once
// Control::ExplorerControl: the file browser of one media explorer window, over the control's rectangle,
// with the window's folder and view settings in the configuration section named by the window's id
// ("Window.explorer:N"). The browser is made the first time the control is laid out shown with a size and
// then opens the stored folder; hidden, it gets the empty rectangle. The view settings are stored before
// every navigation and at destruction, and applied after every completed navigation, so each folder of a
// window shows with the same view. Columns are kept as property-key strings of the storage set
// ("{B725F130-47EF-101A-A5F1-02608C9EEBAC} 10" the name, 4 the type, 12 the size, 14 the date modified);
// view modes by the numbers 4 details, 3 list, 2 small icons, 1 and 5 to 8 icons. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/Config.h"
#include "window/WindowControl.h"

namespace Platform::Ui {
class FileBrowser;
}

namespace Control {

class ExplorerControl : public Window::WindowControl {
public:
    static constexpr const wchar_t* kStorageSet = L"{B725F130-47EF-101A-A5F1-02608C9EEBAC}";

    // The section's name: the owner window's id. shown tells whether the owner window is shown now.
    ExplorerControl(Window::WindowControlParent* container, std::int32_t x, std::int32_t y, std::int32_t w,
                    std::int32_t h, const std::string& sectionName, std::function<bool()> shown);
    ~ExplorerControl() override;

    void procPaint() override {}
    void procMove() override;

    // Makes the browser when it does not exist yet and opens the stored folder.
    void initialize();
    // False before the browser exists.
    bool navigate(const std::wstring& path);
    // Both do nothing while the browser shows no folder yet.
    void loadSetting();
    void saveSetting();
    // True when the browser shows a folder whose view (mode, sort, columns) can be read and set: false
    // before the browser exists and before its first folder is shown.
    bool getFolderView() const;
    bool initialized() const { return browser_ != nullptr; }
    Platform::Ui::FileBrowser* browser() const { return browser_.get(); }

    // The property-key string of a browser column, and the column of one (empty when it is none of them or
    // does not parse).
    static std::wstring columnKey(int column);
    static std::optional<int> columnOfKey(std::wstring_view key);
    // Whether a text has the form of a property key at all ("{set} id"), whatever property it names.
    static bool isPropertyKey(std::wstring_view key);

    std::function<void(ExplorerControl&)> navigationCallback;
    // What a file opened in the browser goes to.
    std::function<void(const std::wstring& path)> openFile;

    System::Config::Group config;
    System::Config::String folderPath{config, "FolderPath", L""};
    System::Config::Int folderViewMode{config, "FolderViewMode", 4};
    System::Config::Int folderIconSize{config, "FolderIconSize", 48};
    System::Config::String sortColumn{config, "SortColumn", L""};
    System::Config::Int sortDirection{config, "SortDirection", 1};
    System::Config::Int columnNum{config, "ColumnNum", 0};
    System::Config::String columnList{config, "ColumnList", L""};
    System::Config::String columnWidth{config, "ColumnWidth", L""};
    // The columns shown while the stored ones do not fit: name, size, date modified.
    const std::vector<std::wstring> defaultColumns;

private:
    std::function<bool()> shown_;
    std::unique_ptr<Platform::Ui::FileBrowser> browser_;
    std::optional<System::Config::GroupBinding> binding_;
};

}  // namespace Control
