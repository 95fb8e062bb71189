/*
 * Runs docked folder-browser windows, each with navigation buttons, a path box and a bookmark list
 * kept in explorer.ini. updateFolder is the meeting point: navigation, a bookmark change and a
 * language switch all call it, and it derives the path box text and both titles from the browser's
 * current folder. Bookmark edits change the list in memory and then notify the listeners, through
 * which the windows refresh. The window with index 0 alone loads the list and writes it back on
 * destruction, so ExplorerWindows creates it first.
 */
#include "component/info/ExplorerComponent.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <filesystem>
#include <string>

#include "component/DataFolders.h"
#include "edit/commands/CommandDialogs.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/FileBrowser.h"
#include "system/EventService.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/NaturalString.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/IconShape.h"
#include "window/ListBox.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

// The window's untranslated title ("メディアエクスプローラー:N"): the registry keeps the text, not a copy.
const wchar_t* titleOf(std::int32_t index) {
    // Callers keep the c_str() pointers, so a title must not move once made. A deque leaves its
    // elements in place when it grows at the end, where a vector could relocate them, and static
    // storage lets the texts outlive the windows.
    static std::deque<std::wstring> titles;
    // The list is filled up to the index asked for: index 2 on an empty list adds the titles
    // ending in :1, :2 and :3 and returns the last.
    while (titles.size() <= static_cast<std::size_t>(index))
        titles.push_back(std::wstring(ExplorerComponent::kBaseTitle) + L":" + std::to_wstring(titles.size() + 1));
    return titles[static_cast<std::size_t>(index)].c_str();
}

std::string idOf(std::int32_t index) { return "Window.explorer:" + std::to_string(index + 1); }

// Control sizes of zero or less are measured from the far edge, so a setting below 1 would stretch
// the toolbar row over the window.
std::int32_t headerHeight() { return std::max<std::int32_t>(Setting::ExplorerHeaderHeight, 1); }

void notifyBookmarks() {
    Event::EventService* events = System::Singleton<Event::EventService>::instance();
    if (events) events->callListeners(events->updateBookmarkHandlers);
}

}  // namespace

// ---- bookmarks -------------------------------------------------------------------------------------------

std::wstring ExplorerComponent::bookmarkFile() { return System::FileName::expanded(L"%AppData%\\explorer.ini"); }

void ExplorerComponent::loadBookmarkList() {
    bookmarks.clear();
    bookmarkFileUnread = false;
    const std::wstring file = bookmarkFile();
    System::IniFile ini;
    ini.loadFile(file);
    // A missing file also has no sections, but it just means an empty list that may be written
    // later. A file that exists and cannot be read sets the flag that stops the destructor from
    // replacing it.
    if (ini.sectionCount() == 0 && System::File::isPresentButUnreadable(file)) {
        System::Log::warn("Component::ExplorerComponent::loadBookmarkList",
                          L"cannot read %s; it is not written at exit, so its bookmarks are kept.", file);
        bookmarkFileUnread = true;
        return;
    }
    // Sections are read as bookmark.0, bookmark.1 and so on until the first empty one, so a gap in
    // the numbering ends the list. saveBookmarkList numbers by position and therefore leaves no
    // gap.
    for (std::int32_t i = 0;; ++i) {
        const System::IniFile::SectionRef section = ini.getIndexedSection("bookmark", i);
        if (section.section->empty()) break;
        const System::IniFile::VALUE& name = section.findValue("name");
        const System::IniFile::VALUE& path = section.findValue("path");
        // The addresses are compared, not the texts: a missing key yields the shared empty value,
        // while a key that is present with an empty text is a different object and is accepted.
        if (&name == &System::IniFile::emptyValue() || &path == &System::IniFile::emptyValue()) {
            // One damaged entry must not keep the program from starting or lose the others.
            System::Log::warn("Component::ExplorerComponent::loadBookmarkList",
                              "bookmark.%d of explorer.ini has no %s; it is skipped.", i,
                              std::string(&name == &System::IniFile::emptyValue() ? "name" : "path"));
            continue;
        }
        bookmarks.push_back({System::utf8ToWide(name.text.view()), System::utf8ToWide(path.text.view())});
    }
}

// Writes the list in its present order. Failures surface as exceptions, which the destructor
// catches.
void ExplorerComponent::saveBookmarkList() {
    const std::wstring path = bookmarkFile();
    System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", path);
    System::File file;
    file.open(path, System::File::kReplace);
    for (std::size_t i = 0; i < bookmarks.size(); ++i) {
        file.write("[bookmark." + std::to_string(i) + "]\r\n");
        System::IniFile::writeValue(file, "name", bookmarks[i].name);
        System::IniFile::writeValue(file, "path", bookmarks[i].path);
    }
    file.commit();
}

// Paths are compared character by character, so the same folder written with a trailing slash is
// no match. The optional keeps a bookmark with an empty name apart from no bookmark.
std::optional<std::wstring> ExplorerComponent::findBookmarkName(const std::wstring& path) {
    for (const Bookmark& bookmark : bookmarks)
        if (bookmark.path == path) return bookmark.name;
    return std::nullopt;
}

std::wstring ExplorerComponent::defaultBookmarkName(const std::wstring& path) {
    std::wstring name = path;
    while (name.size() > 1 && (name.back() == L'/' || name.back() == L'\\')) name.pop_back();
    const std::size_t slash = name.find_last_of(L"/\\");
    if (slash != std::wstring::npos) name = name.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    return name;
}

void ExplorerComponent::addBookmark(const std::wstring& path) {
    const std::wstring expanded = System::FileName::expanded(path);
    // With an error code, exists() reports a failed lookup as false instead of throwing, so such a
    // path gets the same message as a missing one.
    std::error_code error;
    // explorer.ini holds a bookmark as lines: a path with a line break in it (which the file system allows)
    // would come back as another folder and spill into the entries after it.
    const bool storable = expanded.find_first_of(L"\r\n") == std::wstring::npos;
    if (expanded.empty() || !storable || !std::filesystem::exists(std::filesystem::path(expanded), error)) {
        Edit::CommandDialogs::instance().showError(L"このフォルダはブックマークに追加できません");
        return;
    }
    Edit::TextRequest request;
    request.title = L"ブックマークの追加";
    request.caption = L"名前";
    request.text = defaultBookmarkName(expanded);
    request.required = true;
    if (!Edit::CommandDialogs::instance().askText(request)) return;
    // The name field takes a pasted text whole, line breaks and all; explorer.ini holds the name on one line,
    // where a break would end the name early and the rest would read as lines of its own (even as another
    // bookmark's section). The name is kept as one line.
    std::erase_if(request.text, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
    // The dialog requires a text, but one made of line breaks alone is empty once they are
    // removed.
    if (request.text.empty()) return;
    // Names are unique: adding a name already in use replaces the older bookmark, whichever folder
    // that one pointed to.
    std::erase_if(bookmarks, [&](const Bookmark& b) { return b.name == request.text; });
    // The path is stored as it was given, not expanded, because findBookmarkName and
    // removeBookmark compare it with the browser's own folder text.
    bookmarks.push_back({request.text, path});
    notifyBookmarks();
}

void ExplorerComponent::removeBookmark() {
    const std::wstring folder = currentFolder();
    // Removes every bookmark of the folder, in case several names point to it.
    std::erase_if(bookmarks, [&](const Bookmark& b) { return b.path == folder; });
    notifyBookmarks();
}

void ExplorerComponent::showBookmarkList() {
    if (bookmarks.empty()) {
        // A message: the tip translates it through the Message table.
        Window::ToolTips::showAtCursor(L"ブックマークを追加すると表示されます", 3000);
        return;
    }
    // This sorts the stored list itself, so the order shown is also the one saved later. Natural
    // order puts "clip 2" before "clip 10".
    std::sort(bookmarks.begin(), bookmarks.end(),
              [](const Bookmark& a, const Bookmark& b) { return System::compareNaturalString(a.name, b.name) < 0; });
    Window::ListBox list;
    for (const Bookmark& bookmark : bookmarks) {
        // Each item owns a copy of its path, so it does not depend on the bookmark still being in
        // the list when it is chosen.
        const std::int32_t item = list.addItem(bookmark.name, [this, path = bookmark.path] { browser.navigate(path); });
        if (bookmark.path == currentFolder()) list.setCurrentIndex(item);
    }
    const Window::ControlRect& row = pathRow.controlRect;
    Window::ListBox::show(controlWindow(), row.left, row.top, row.width, row.height, this);
}

// ---- the window ------------------------------------------------------------------------------------------

ExplorerComponent::ExplorerComponent(std::int32_t index)
    : WindowClientRenderTarget(
          titleOf(index), idOf(index).c_str(),
          index == 0 ? Window::DefaultPlacement::explorerFirst : Window::DefaultPlacement::explorerMore,
          Window::kDockOnly),
      index_(index),
      clientArea{rect[0], rect[1], rect[2], rect[3]},
      controls(this, &clientArea, &clientArea),
      backButton(&controls, 0, 0, headerHeight(), headerHeight(), &Control::IconShape::ArrowLeft),
      forwardButton(&controls, headerHeight(), 0, headerHeight(), headerHeight(), &Control::IconShape::ArrowRight),
      parentButton(&controls, 2 * headerHeight(), 0, headerHeight(), headerHeight(), &Control::IconShape::ArrowUp),
      pathRow(&controls, 3 * headerHeight(), 0, 0, headerHeight()),
      pathBox(&pathRow.inner, 0, 0, -headerHeight(), 0),
      bookmarkButton(&pathRow.inner, -headerHeight(), 0, 0, 0, &Control::IconShape::Folder),
      browser(&controls, 0, headerHeight(), 0, 0, idOf(index), [this] { return !isHidden(); }) {
    acceptContextMenu = true;
    backButton.tooltipText = L"前に戻る";
    forwardButton.tooltipText = L"次に移動";
    parentButton.tooltipText = L"親のフォルダに移動";
    bookmarkButton.tooltipText = L"ブックマークを表示";
    // The browser object can be absent, and the three navigation buttons then do nothing.
    backButton.clickCallback = [this](Control::ButtonControl&) {
        if (browser.browser()) browser.browser()->goBack();
    };
    forwardButton.clickCallback = [this](Control::ButtonControl&) {
        if (browser.browser()) browser.browser()->goForward();
    };
    parentButton.clickCallback = [this](Control::ButtonControl&) {
        if (browser.browser()) browser.browser()->goParent();
    };
    bookmarkButton.clickCallback = [this](Control::ButtonControl&) { showBookmarkList(); };
    // Control characters, line breaks and tabs among them, are not part of the accepted set.
    pathBox.charFilter = L"[^\\x00-\\x1f]";
    // The window's menu belongs to the toolbar and its gaps: over the path box a right click gives the box's
    // own edit menu (while it has the focus) and never the bookmark commands.
    pathBox.contextMenuEnabled = true;
    pathBox.acceptContextMenu = true;
    pathBox.keyFilter = [this](int key) {
        // Key 13 is Enter: it opens the folder in the box, and other keys are reported as not
        // handled here.
        if (key != 13) return false;
        browser.navigate(pathBox.text);
        return true;
    };
    browser.navigationCallback = [this](Control::ExplorerControl&) { updateFolder(); };
    // A file opened in the browser goes to the desktop's application for it.
    browser.openFile = [](const std::wstring& path) { Platform::Ui::openFolder(path); };
    if (Event::EventService* events = eventService())
        events->addListener(events->updateBookmarkHandlers, this, [this] { updateFolder(); });
    // The list has to be loaded before updateFolder runs below, or a bookmarked folder would show
    // its path instead of its name.
    if (index_ == 0) loadBookmarkList();
    // The titles fall back on the translated window title: a language switch takes them anew.
    if (auto* translate = System::Singleton<Translate::TranslateService>::instance())
        translate->addRebuildStep(this, [this] { updateFolder(); });
    updateFolder();
    procMove();
}

ExplorerComponent::~ExplorerComponent() {
    // The rebuild step captures this window, so it must be gone before the window is.
    if (auto* translate = System::Singleton<Translate::TranslateService>::instance())
        translate->removeRebuildSteps(this);
    // After a failed read the list in memory is empty, and saving it would wipe the bookmarks
    // still in the file.
    if (index_ != 0 || bookmarkFileUnread) return;
    // An exception leaving a destructor would end the program, so a failed save is only logged.
    try {
        saveBookmarkList();
    } catch (const std::exception& e) {
        System::Log::error("Component::ExplorerComponent::~ExplorerComponent", "explorer.ini could not be saved. %s",
                           std::string(e.what()));
    }
}

void ExplorerComponent::updateFolder() {
    const std::wstring& folder = currentFolder();
    const std::optional<std::wstring> name = findBookmarkName(folder);
    pathBox.text = name ? *name : folder;
    pathBox.updateTextLayout();
    pathBox.updateScroll();
    // The base class's getTitle is named explicitly: this class's own version would return the
    // long title from the previous update.
    const std::wstring fallback = WindowClient::getTitle();
    longTitle_ = name && !name->empty() ? *name : !folder.empty() ? folder : fallback;
    if (name) {
        shortTitle_ = *name;
    } else if (!folder.empty()) {
        std::wstring trimmed = folder;
        while (trimmed.size() > 1 && (trimmed.back() == L'/' || trimmed.back() == L'\\')) trimmed.pop_back();
        const std::size_t slash = trimmed.find_last_of(L"/\\");
        const std::wstring last = slash == std::wstring::npos ? trimmed : trimmed.substr(slash + 1);
        // A root such as / keeps its single slash through the trimming and has nothing after it,
        // so the folder itself serves as the short title.
        shortTitle_ = last.empty() ? folder : last;
    } else {
        shortTitle_ = fallback;
    }
    procPaint();
    // The group's tabs show the short title: a hidden member's tab changes too.
    if (auto* windows = System::Singleton<Window::WindowService>::instance()) windows->paintGroupTabsOf(*this);
}

// The pointer refers to longTitle_ and holds only until the next updateFolder, so a caller that
// needs the text longer must copy it.
const wchar_t* ExplorerComponent::getTitle() {
    return longTitle_.empty() ? WindowClient::getTitle() : longTitle_.c_str();
}

const wchar_t* ExplorerComponent::getShortTitle() {
    // An empty short title falls back on the window title unless the folder has a bookmark: a
    // bookmark with an empty name is shown as empty.
    return shortTitle_.empty() && !findBookmarkName(currentFolder()) ? WindowClient::getTitle() : shortTitle_.c_str();
}

void ExplorerComponent::procPaint() {
    if (isHidden()) return;
    PaintScope scope(*this);
    if (!scope.active()) return;
    // The loop runs over a copy of the child list, so a child added or removed during painting
    // cannot invalidate it.
    for (Window::WindowControl* child : std::vector<Window::WindowControl*>(controls.children)) child->procPaint();
}

void ExplorerComponent::procMove() {
    // The controls are laid out within clientArea, which they hold by address, so it must take the
    // new rectangle before they move.
    clientArea = {rect[0], rect[1], rect[2], rect[3]};
    controls.procMove();
}

void ExplorerComponent::setVisible(bool visible) {
    WindowClientRenderTarget::setVisible(visible);
    // The browser learns through isHidden whether the window shows, so the base class changes that
    // state first and the browser is placed again afterwards.
    browser.procMove();
}

void ExplorerComponent::procContextMenu(int, int) {
    Window::PopupMenu menu;
    const std::wstring folder = currentFolder();
    // Just one of the two bookmark commands is enabled, which keeps a folder from being added
    // twice from here.
    const bool bookmarked = findBookmarkName(folder).has_value();
    Window::BaseMenu::enableItem(menu.insertItem(L"ブックマークに追加", [this, folder] { addBookmark(folder); }),
                                 !bookmarked);
    Window::BaseMenu::enableItem(menu.insertItem(L"ブックマークから削除", [this] { removeBookmark(); }), bookmarked);
    menu.insertSeparator();
    {
        Window::BaseMenu data(menu, L"アプリケーションデータ");
        for (const DataFolder& entry : kDataFolders)
            data.insertItem(entry.label, [this, folder = std::wstring(entry.folder)] {
                // The folder text is expanded when the item is chosen, not when the menu is built.
                browser.navigate(System::FileName::expanded(folder));
            });
    }
    menu.insertSeparator();
    fillWindowMenu(menu);
    menu.show();
}

// These windows are created as dock-only, so a request to rebuild one for floating is an error.
void ExplorerComponent::recreateClient() {
    throw System::Exception::fromMessage("Component::ExplorerComponent::recreateClient", "not support floating window",
                                         nullptr);
}

// ---- the set of windows ----------------------------------------------------------------------------------

ExplorerWindows::ExplorerWindows() {
    const std::int32_t count = std::max<std::int32_t>(Setting::ExplorerWindowNum, 0);
    // Window 0 comes first and loads the bookmarks before the later windows look up their folders
    // in them.
    for (std::int32_t i = 0; i < count; ++i) windows.push_back(std::make_unique<ExplorerComponent>(i));
}

ExplorerWindows::~ExplorerWindows() {
    // A vector's destructor leaves the order of its elements open. Resetting them here makes it
    // fixed: window 0 goes first and saves the bookmarks while the others still exist.
    for (auto& window : windows) window.reset();
}

}  // namespace Component
