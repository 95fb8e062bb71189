#include "component/info/ExplorerControl.h"

#include <algorithm>
#include <cwctype>
#include <exception>

#include "platform/ui/FileBrowser.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/NumberText.h"
#include "system/TextUtil.h"

namespace Control {

namespace {

using Browser = Platform::Ui::FileBrowser;

constexpr const char* kSavePlace = "Control::ExplorerControl::saveSetting";
constexpr const char* kLoadPlace = "Control::ExplorerControl::loadSetting";
// The code of a property-key text that does not parse (an invalid argument).
constexpr std::int32_t kInvalidArgument = static_cast<std::int32_t>(0x80070057);

// The storage set's property ids of the browser's columns.
constexpr std::pair<int, int> kColumnIds[] = {
    {Browser::kName, 10}, {Browser::kType, 4}, {Browser::kSize, 12}, {Browser::kDateModified, 14}};

std::vector<std::wstring> splitAtComma(const std::wstring& text) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(L',', start);
        const std::size_t end = comma == std::wstring::npos ? text.size() : comma;
        parts.push_back(text.substr(start, end - start));
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    return parts;
}

// A decimal integer, signed or not; a width of 0 or less leaves the column at the view's own width.
std::optional<int> parseWidth(const std::wstring& text) {
    const std::size_t signLength = !text.empty() && (text[0] == L'-' || text[0] == L'+') ? 1 : 0;
    const std::wstring number = text.substr(signLength);
    if (number.empty() || number.find_first_not_of(L"0123456789") != std::wstring::npos || number.size() > 9)
        return std::nullopt;
    const int value = std::stoi(number);
    return text[0] == L'-' ? -value : value;
}

std::wstring joined(const std::vector<std::wstring>& parts) {
    std::wstring text;
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? L"," : L"") + parts[i];
    return text;
}

}  // namespace

std::wstring ExplorerControl::columnKey(int column) {
    for (const auto& [browserColumn, id] : kColumnIds)
        if (browserColumn == column) return std::wstring(kStorageSet) + L" " + std::to_wstring(id);
    return {};
}

bool ExplorerControl::isPropertyKey(std::wstring_view key) {
    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx} id": the set's identifier in hex digits, one blank, the id.
    constexpr std::wstring_view shape = L"{........-....-....-....-............} ";
    if (key.size() <= shape.size() || key.size() > shape.size() + 10) return false;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == L'.' ? !std::iswxdigit(static_cast<wint_t>(key[i])) : key[i] != shape[i]) return false;
    return key.substr(shape.size()).find_first_not_of(L"0123456789") == std::wstring_view::npos;
}

std::optional<int> ExplorerControl::columnOfKey(std::wstring_view key) {
    const std::wstring_view set = kStorageSet;
    // The set's identifier in any letter case.
    if (!isPropertyKey(key)) return std::nullopt;
    for (std::size_t i = 0; i < set.size(); ++i)
        if (static_cast<wchar_t>(std::towupper(static_cast<wint_t>(key[i]))) != set[i]) return std::nullopt;
    const std::wstring_view id = key.substr(set.size() + 1);
    if (id.size() > 9) return std::nullopt;
    const int value = std::stoi(std::wstring(id));
    for (const auto& [browserColumn, propertyId] : kColumnIds)
        if (propertyId == value) return browserColumn;
    return std::nullopt;
}

ExplorerControl::ExplorerControl(Window::WindowControlParent* container, std::int32_t x, std::int32_t y, std::int32_t w,
                                 std::int32_t h, const std::string& sectionName, std::function<bool()> shown)
    : WindowControl(container, x, y, w, h),
      defaultColumns{columnKey(Browser::kName), columnKey(Browser::kSize), columnKey(Browser::kDateModified)},
      shown_(std::move(shown)) {
    config.setName(sectionName);
    binding_.emplace(config);
}

ExplorerControl::~ExplorerControl() {
    if (!browser_) return;
    try {
        saveSetting();
    } catch (const std::exception& e) {
        System::Log::error(kSavePlace, "%s", std::string(e.what()));
    }
    browser_.reset();
    // The binding writes the group back into the settings document.
}

void ExplorerControl::procMove() {
    const bool shown = (!shown_ || shown_()) && fullRect.width >= 1 && fullRect.height >= 1;
    if (shown) {
        initialize();
        if (browser_) browser_->setRect(fullRect.left, fullRect.top, fullRect.width, fullRect.height);
    } else if (browser_) {
        browser_->setRect(0, 0, 0, 0);
    }
}

void ExplorerControl::initialize() {
    if (browser_) return;
    Window::WindowControlOwner* owner = container ? container->owner : nullptr;
    if (!owner) return;
    browser_ = std::make_unique<Browser>(owner->controlWindow());
    browser_->onNavigationPending = [this] {
        // The folder being left keeps its view; a failure must not stop the navigation.
        try {
            saveSetting();
        } catch (const std::exception& e) {
            System::Log::error(kSavePlace, "%s", std::string(e.what()));
        }
    };
    browser_->onNavigationComplete = [this](const std::wstring& folder) {
        folderPath = folder;
        if (navigationCallback) navigationCallback(*this);
        loadSetting();
    };
    browser_->onOpenFile = [this](const std::wstring& path) {
        if (openFile) openFile(path);
    };
    browser_->navigate(folderPath.value());
}

bool ExplorerControl::navigate(const std::wstring& path) { return browser_ && browser_->navigate(path); }

bool ExplorerControl::getFolderView() const { return browser_ && !browser_->currentFolder().empty(); }

void ExplorerControl::loadSetting() {
    if (!getFolderView()) return;
    browser_->setViewMode(folderViewMode, folderIconSize);
    const std::wstring sort = sortColumn.value();
    if (!sort.empty() && !isPropertyKey(sort)) {
        // Logged only: the user is not troubled over a view setting, and the view keeps what it shows.
        (void)System::Exception::fromHResult("PSPropertyKeyFromString", kLoadPlace, kInvalidArgument);
        return;
    }
    // No sort column (or one of a property the browser has no column for) is the view's own order; the
    // stored direction belongs to a sort column and waits for the next one.
    if (const std::optional<int> sorted = columnOfKey(sort))
        browser_->setSort(*sorted, sortDirection);
    else
        browser_->setSort(-1, 1);

    std::vector<std::wstring> keys;
    std::vector<int> widths;
    if (columnNum != 0) {
        keys = splitAtComma(columnList);
        if (!std::all_of(keys.begin(), keys.end(), [](const std::wstring& key) { return isPropertyKey(key); }))
            columnNum = 0;
        for (const std::wstring& part : splitAtComma(columnWidth)) {
            const std::optional<int> width = parseWidth(part);
            if (!width) {
                columnNum = 0;
                break;
            }
            widths.push_back(*width);
        }
    }
    std::vector<int> columns;
    std::vector<int> shownWidths;
    const bool fits =
        columnNum != 0 && static_cast<std::size_t>(columnNum.value()) == keys.size() && keys.size() == widths.size();
    if (fits)
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // A key of another property is skipped: the browser has no such column.
            if (const std::optional<int> column = columnOfKey(keys[i])) {
                columns.push_back(*column);
                shownWidths.push_back(widths[i]);
            }
        }
    // A list of none of the browser's columns would leave the details view without a single column.
    if (columns.empty()) {
        columnNum = static_cast<std::int32_t>(defaultColumns.size());
        for (const std::wstring& key : defaultColumns) columns.push_back(*columnOfKey(key));
        shownWidths.assign(columns.size(), 0);
    }
    browser_->setColumns(columns, shownWidths);
}

void ExplorerControl::saveSetting() {
    // Before the first folder is shown the browser holds no view of its own: saving then would put its
    // defaults over the stored settings that the first folder is about to open with.
    if (!getFolderView()) return;
    folderViewMode = browser_->viewMode();
    folderIconSize = browser_->iconSize();
    if (browser_->sortColumn() < 0) {
        sortColumn = L"";
    } else {
        sortColumn = columnKey(browser_->sortColumn());
        sortDirection = browser_->sortDirection();
    }
    std::vector<std::wstring> keys;
    std::vector<std::wstring> widths;
    const std::vector<int> columns = browser_->visibleColumns();
    const std::vector<int> columnWidths = browser_->columnWidths();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        keys.push_back(columnKey(columns[i]));
        widths.push_back(std::to_wstring(i < columnWidths.size() ? std::max(columnWidths[i], 0) : 0));
    }
    columnNum = static_cast<std::int32_t>(keys.size());
    columnList = joined(keys);
    columnWidth = joined(widths);
}

}  // namespace Control
