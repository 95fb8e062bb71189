#include "platform/ui/FileBrowser.h"

#include <dirent.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/NaturalCompare.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace {

// The column titles, the same words as the view menu's sort entries.
constexpr const char* kColumnTitles[] = {"名前", "サイズ", "種類", "更新日時"};

// Folders before files, names in the program's natural order (clip1, Clip2, clip10), the other columns by
// their values with the name deciding ties.
class NaturalOrder : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < FileBrowser::kColumnCount)
            return QString::fromUtf8(kColumnTitles[section]);
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        const bool leftDir = files->isDir(left), rightDir = files->isDir(right);
        // Folders stay first in both directions.
        if (leftDir != rightDir) return (sortOrder() == Qt::AscendingOrder) == leftDir;
        // The name is the first column's text: the others' texts are the size, type or date shown.
        const auto byName = [&] {
            return compareNaturalText(files->fileName(left.siblingAtColumn(0)).toStdWString(),
                                      files->fileName(right.siblingAtColumn(0)).toStdWString());
        };
        int result = 0;
        switch (left.column()) {
            case 1:
                result = files->size(left) < files->size(right) ? -1 : files->size(left) > files->size(right) ? 1 : 0;
                break;
            case 2:
                result = compareNaturalText(files->type(left).toStdWString(), files->type(right).toStdWString());
                break;
            case 3: {
                const QDateTime a = files->lastModified(left), b = files->lastModified(right);
                result = a < b ? -1 : b < a ? 1 : 0;
                break;
            }
            default:
                break;
        }
        if (result == 0) result = byName();
        return result < 0;
    }
};

}  // namespace

struct FileBrowser::Impl {
    WindowHandle window = 0;
    QPointer<QWidget> box;
    QFileSystemModel* model = nullptr;
    NaturalOrder* order = nullptr;
    QFileSystemWatcher* watcher = nullptr;
    QTreeView* tree = nullptr;
    QListView* list = nullptr;
    QString loadedFolder;  // the last folder the model finished reading
    // The details view's columns and their widths as the owner or the user set them. The header forgets
    // hidden sections and widths whenever the model makes it count its sections again, so this is the
    // truth, applied again after each such count (and read after the widgets are gone, at shut-down).
    std::vector<int> columns;
    std::vector<int> widths;
    bool applying = false;
    // Set while the owner's sort goes to the header: only a sort the user picks there is taken back.
    bool sorting = false;
    // Set when the widgets start to go: what the views report while they are taken apart is not the view.
    bool frozen = false;

    // The window may destroy the browser's widgets before the browser goes (at shut-down): every use looks.
    bool alive() const { return !box.isNull(); }

    void applyColumns() {
        if (!alive() || frozen) return;
        applying = true;
        QHeaderView* header = tree->header();
        for (int logical = 0; logical < header->count(); ++logical) header->setSectionHidden(logical, true);
        int visual = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int logical = columns[i];
            if (logical < 0 || logical >= header->count()) continue;
            header->setSectionHidden(logical, false);
            header->moveSection(header->visualIndex(logical), visual++);
            if (widths[i] > 0) header->resizeSection(logical, widths[i]);
        }
        applying = false;
    }
    // The user dragged a divider or moved a column: the header holds the new truth.
    void takeUserChange() {
        if (!alive() || frozen || applying) return;
        const QHeaderView* header = tree->header();
        if (header->count() != kColumnCount) return;
        columns.clear();
        widths.clear();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (header->isSectionHidden(logical)) continue;
            columns.push_back(logical);
            widths.push_back(header->sectionSize(logical));
        }
    }

    QAbstractItemView* view() const {
        if (!alive()) return nullptr;
        return tree->isVisibleTo(box) ? static_cast<QAbstractItemView*>(tree) : static_cast<QAbstractItemView*>(list);
    }
    // Indexes of the views (through the order) and of the file model.
    QModelIndex root(const std::wstring& folder) const {
        return order->mapFromSource(model->index(QString::fromStdWString(folder)));
    }
    QModelIndex source(const QModelIndex& index) const { return order->mapToSource(index); }
};

namespace {

// A folder the browser can show: one that exists and whose entries can be read. A folder that cannot be
// read would show as an empty one.
bool isFolder(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isDir()) return false;
    // Asked by opening it: the permission bits alone do not tell what this process may read.
    DIR* entries = ::opendir(QFile::encodeName(path).constData());
    if (!entries) return false;
    ::closedir(entries);
    return true;
}

bool isFolder(const std::wstring& path) { return isFolder(QString::fromStdWString(path)); }

std::wstring cleanFolder(const std::wstring& path) {
    return QDir::cleanPath(QFileInfo(QString::fromStdWString(path)).absoluteFilePath()).toStdWString();
}

}  // namespace

std::wstring FileBrowser::desktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) return cleanFolder(desktop.toStdWString());
    return cleanFolder(QDir::homePath().toStdWString());
}

FileBrowser::FileBrowser(WindowHandle parent) : impl_(std::make_unique<Impl>()) {
    impl_->window = parent;
    if (!ensureApplication()) return;
    QWidget* host = Detail::widgetOf(parent);
    impl_->box = new QWidget(host);
    impl_->box->hide();
    auto* layout = new QVBoxLayout(impl_->box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    impl_->model = new QFileSystemModel(impl_->box);
    // Connected first, so it runs before the views react to the model's end.
    QObject::connect(impl_->model, &QObject::destroyed, [impl = impl_.get()] { impl->frozen = true; });
    impl_->model->setRootPath(QString());
    impl_->model->setReadOnly(true);
    impl_->model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
    QObject::connect(impl_->model, &QFileSystemModel::directoryLoaded, impl_->box,
                     [impl = impl_.get()](const QString& path) { impl->loadedFolder = QDir::cleanPath(path); });
    impl_->order = new NaturalOrder(impl_->box);
    impl_->order->setSourceModel(impl_->model);
    impl_->order->setDynamicSortFilter(true);
    impl_->tree = new QTreeView(impl_->box);
    impl_->list = new QListView(impl_->box);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(impl_->tree), static_cast<QAbstractItemView*>(impl_->list)}) {
        view->setModel(impl_->order);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setDragEnabled(true);
        view->setDragDropMode(QAbstractItemView::DragOnly);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setFrameShape(QFrame::NoFrame);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        layout->addWidget(view);
        QObject::connect(view, &QAbstractItemView::activated, impl_->box, [this](const QModelIndex& shown) {
            const QModelIndex index = impl_->source(shown);
            const QString path = impl_->model->filePath(index);
            if (impl_->model->isDir(index)) {
                // A folder that cannot be read stays closed: the browser does not leave the folder shown.
                if (isFolder(path))
                    Detail::runGuarded([&] { navigate(path.toStdWString()); });
                else
                    QApplication::beep();
            } else if (onOpenFile) {
                Detail::runGuarded([&] { onOpenFile(path.toStdWString()); });
            }
        });
        QObject::connect(view, &QWidget::customContextMenuRequested, impl_->box, [this, view](const QPoint& at) {
            const QPoint global = view->viewport()->mapToGlobal(at);
            showContextMenu(global.x(), global.y());
        });
    }
    impl_->tree->setRootIsDecorated(false);
    impl_->tree->setItemsExpandable(false);
    impl_->tree->setSortingEnabled(true);
    impl_->tree->header()->setSectionsMovable(true);
    // Stored widths come back as they were: no column stretches to fill the view.
    impl_->tree->header()->setStretchLastSection(false);
    QHeaderView* header = impl_->tree->header();
    // A resize while a button is held is the user's; the others are the header's own re-layout.
    QObject::connect(header, &QHeaderView::sectionResized, impl_->box, [impl = impl_.get()] {
        if (QApplication::mouseButtons() != Qt::NoButton) impl->takeUserChange();
    });
    QObject::connect(header, &QHeaderView::sectionMoved, impl_->box, [impl = impl_.get()] { impl->takeUserChange(); });
    // A right click on the headers chooses the columns shown.
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header, &QWidget::customContextMenuRequested, impl_->box, [this, header](const QPoint& at) {
        const QPoint global = header->mapToGlobal(at);
        showColumnMenu(global.x(), global.y());
    });
    // A click on a column header sorts the view: that is the browser's sort from then on, the one its owner
    // keeps for the next folder.
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, impl_->box, [this](int column, Qt::SortOrder order) {
        if (impl_->sorting || impl_->frozen || column < 0 || column >= kColumnCount) return;
        sortColumn_ = column;
        sortDirection_ = order == Qt::DescendingOrder ? -1 : 1;
    });
    QObject::connect(header, &QHeaderView::sectionCountChanged, impl_->box,
                     [impl = impl_.get()] { impl->applyColumns(); });
    QObject::connect(impl_->model, &QFileSystemModel::directoryLoaded, impl_->box,
                     [impl = impl_.get()] { impl->applyColumns(); });
    // The folder shown may be deleted, renamed or closed to reading behind the browser's back: the view
    // would go on showing what the model last knew of it (or its top level, "/") while the browser still
    // named the old folder. The folder and the one holding it are watched, and the browser moves to the
    // nearest folder that can be shown, once the change has been delivered.
    impl_->watcher = new QFileSystemWatcher(impl_->box);
    QObject::connect(impl_->watcher, &QFileSystemWatcher::directoryChanged, impl_->box,
                     [this] { QTimer::singleShot(0, impl_->box, [this] { leaveVanishedFolder(); }); });
    impl_->columns = {kName, kSize, kType, kDateModified};
    impl_->widths.assign(impl_->columns.size(), 0);
    impl_->list->setWrapping(true);
    impl_->list->setResizeMode(QListView::Adjust);
    setViewMode(kDetails, 48);
}

void FileBrowser::showContextMenu(int x, int y) {
    // The program's own popup menu, as the headers' menu is: the choice is made after the menu has closed.
    struct Mode {
        const char* text;
        int mode;
        int iconSize;
    };
    constexpr Mode modes[] = {{"大アイコン", kIcons, 96},
                              {"中アイコン", kIcons, 48},
                              {"小アイコン", kSmallIcons, 16},
                              {"一覧", kList, 16},
                              {"詳細", kDetails, 16}};
    constexpr std::uint32_t kModeBase = 1, kSortBase = 11, kRefresh = 21;
    const auto entry = [](MenuItem::Kind kind, const QString& text, std::uint32_t id) {
        MenuItem item;
        item.kind = kind;
        item.text = text.toStdWString();
        item.id = id;
        return item;
    };
    // A sub-menu is checked as the group that holds the current choice.
    MenuItem viewMenu = entry(MenuItem::Kind::SubMenu, QStringLiteral("表示"), 0);
    for (std::size_t i = 0; i < std::size(modes); ++i) {
        MenuItem item =
            entry(MenuItem::Kind::Command, QString::fromUtf8(modes[i].text), kModeBase + static_cast<std::uint32_t>(i));
        item.checked = viewMode_ == modes[i].mode && (modes[i].mode != kIcons || iconSize_ == modes[i].iconSize);
        viewMenu.checked = viewMenu.checked || item.checked;
        viewMenu.children.push_back(std::move(item));
    }
    MenuItem sortMenu = entry(MenuItem::Kind::SubMenu, QStringLiteral("並べ替え"), 0);
    for (int column = kName; column < kColumnCount; ++column) {
        MenuItem item = entry(MenuItem::Kind::Command, QString::fromUtf8(kColumnTitles[column]),
                              kSortBase + static_cast<std::uint32_t>(column));
        item.checked = sortColumn_ == column;
        sortMenu.checked = sortMenu.checked || item.checked;
        sortMenu.children.push_back(std::move(item));
    }
    const MenuItem refresh = entry(MenuItem::Kind::Command, QStringLiteral("最新の情報に更新"), kRefresh);
    const std::uint32_t chosen = trackPopupMenu({viewMenu, sortMenu, refresh}, x, y, impl_->window);
    if (chosen == 0 || !impl_->alive()) return;
    if (chosen >= kModeBase && chosen < kModeBase + std::size(modes)) {
        const Mode& mode = modes[chosen - kModeBase];
        setViewMode(mode.mode, mode.mode == kDetails ? iconSize_ : mode.iconSize);
    } else if (chosen >= kSortBase && chosen < kSortBase + kColumnCount) {
        const int column = static_cast<int>(chosen - kSortBase);
        setSort(column, sortColumn_ == column ? -sortDirection_ : 1);
    } else if (chosen == kRefresh) {
        show(folder_, false);
    }
}

void FileBrowser::showColumnMenu(int x, int y) {
    MenuItems items;
    for (int column = kName; column < kColumnCount; ++column) {
        MenuItem item;
        item.text = QString::fromUtf8(kColumnTitles[column]).toStdWString();
        item.id = static_cast<std::uint32_t>(column + 1);
        item.checked = std::find(impl_->columns.begin(), impl_->columns.end(), column) != impl_->columns.end();
        // Every entry needs its name: that column cannot be taken away.
        item.enabled = column != kName;
        items.push_back(std::move(item));
    }
    const std::uint32_t chosen = trackPopupMenu(items, x, y, impl_->window);
    if (chosen == 0 || !impl_->alive()) return;
    const int column = static_cast<int>(chosen) - 1;
    std::vector<int> columns = impl_->columns;
    std::vector<int> widths = impl_->widths;
    const auto shown = std::find(columns.begin(), columns.end(), column);
    if (shown != columns.end()) {
        widths.erase(widths.begin() + (shown - columns.begin()));
        columns.erase(shown);
    } else {
        // A column taken in comes last, at the view's own width.
        columns.push_back(column);
        widths.push_back(0);
    }
    setColumns(columns, widths);
}

FileBrowser::~FileBrowser() {
    // The window may have taken its children with it already.
    if (impl_ && impl_->box) delete impl_->box.data();
}

void FileBrowser::setRect(int left, int top, int width, int height) {
    if (!impl_->alive()) return;
    if (width < 1 || height < 1) {
        impl_->box->hide();
        return;
    }
    impl_->box->setGeometry(left, top + Detail::clientTop(impl_->window), width, height);
    impl_->box->show();
    impl_->box->raise();
}

Rect FileBrowser::shownRect() const {
    if (!impl_->alive() || !impl_->box->isVisible()) return {};
    const QRect at = impl_->box->geometry();
    return {at.x(), at.y() - Detail::clientTop(impl_->window), at.width(), at.height()};
}

bool FileBrowser::show(const std::wstring& folder, bool record) {
    if (!impl_->alive()) return false;
    // A path written with backslashes (a hand-edited settings file, a typed path) names the same folder; a
    // folder whose own name holds a backslash is found as written first.
    std::wstring target = folder;
    if (!isFolder(target)) std::replace(target.begin(), target.end(), L'\\', L'/');
    target = isFolder(target) ? cleanFolder(target) : desktopFolder();
    if (!isFolder(target)) return false;
    if (onNavigationPending) onNavigationPending();
    if (record && !folder_.empty() && folder_ != target) {
        back_.push_back(folder_);
        forward_.clear();
    }
    folder_ = target;
    if (const QStringList watched = impl_->watcher->directories(); !watched.isEmpty())
        impl_->watcher->removePaths(watched);
    const QString shown = QString::fromStdWString(folder_);
    impl_->watcher->addPath(shown);
    if (!QDir(shown).isRoot()) impl_->watcher->addPath(QFileInfo(shown).absolutePath());
    const QModelIndex root = impl_->root(folder_);
    impl_->tree->setRootIndex(root);
    impl_->list->setRootIndex(root);
    if (onNavigationComplete) onNavigationComplete(folder_);
    return true;
}

bool FileBrowser::navigate(const std::wstring& path) { return show(path, true); }

void FileBrowser::leaveVanishedFolder() {
    if (!impl_->alive() || impl_->frozen || folder_.empty() || isFolder(folder_)) return;
    QString up = QString::fromStdWString(folder_);
    while (!isFolder(up) && !QDir(up).isRoot()) up = QFileInfo(up).absolutePath();
    // Not a step of the user's: the history keeps the folders as they were visited.
    Detail::runGuarded([&] { show(up.toStdWString(), false); });
}

bool FileBrowser::goBack() {
    if (back_.empty()) return false;
    forward_.push_back(folder_);
    const std::wstring target = back_.back();
    back_.pop_back();
    return show(target, false);
}

bool FileBrowser::goForward() {
    if (forward_.empty()) return false;
    back_.push_back(folder_);
    const std::wstring target = forward_.back();
    forward_.pop_back();
    return show(target, false);
}

bool FileBrowser::goParent() {
    const QDir dir(QString::fromStdWString(folder_));
    QDir parent = dir;
    if (folder_.empty() || !parent.cdUp()) return false;
    return navigate(parent.absolutePath().toStdWString());
}

void FileBrowser::setViewMode(int mode, int iconSize) {
    if (mode != kIcons && mode != kSmallIcons && mode != kList && mode != kDetails && !(mode >= 5 && mode <= 8))
        mode = kDetails;
    viewMode_ = mode;
    iconSize_ = std::clamp(iconSize, 16, 256);
    if (!impl_->alive()) return;
    const bool details = mode == kDetails;
    impl_->tree->setVisible(details);
    impl_->list->setVisible(!details);
    if (details) return;
    const bool icons = mode == kIcons || mode == kSmallIcons || mode >= 5;
    impl_->list->setViewMode(icons ? QListView::IconMode : QListView::ListMode);
    impl_->list->setFlow(icons ? QListView::LeftToRight : QListView::TopToBottom);
    const int size = mode == kSmallIcons || mode == kList ? 16 : iconSize_;
    impl_->list->setIconSize(QSize(size, size));
    impl_->list->setGridSize(icons ? QSize(size + 48, size + 40) : QSize());
}

void FileBrowser::setSort(int column, int direction) {
    sortDirection_ = direction < 0 ? -1 : 1;
    sortColumn_ = column >= 0 && column < kColumnCount ? column : -1;
    if (!impl_->alive()) return;
    const int applied = sortColumn_ < 0 ? kName : sortColumn_;
    const Qt::SortOrder order = sortDirection_ < 0 ? Qt::DescendingOrder : Qt::AscendingOrder;
    impl_->sorting = true;
    impl_->tree->header()->setSortIndicator(applied, order);
    impl_->sorting = false;
    impl_->order->sort(applied, order);
}

std::vector<int> FileBrowser::visibleColumns() const { return impl_->columns; }

std::vector<int> FileBrowser::columnWidths() const {
    std::vector<int> widths = impl_->widths;
    // A column whose width the header chose reports the header's.
    if (impl_->alive() && !impl_->frozen)
        for (std::size_t i = 0; i < widths.size(); ++i)
            if (widths[i] <= 0) widths[i] = impl_->tree->header()->sectionSize(impl_->columns[i]);
    return widths;
}

void FileBrowser::setColumns(const std::vector<int>& columns, const std::vector<int>& widths) {
    impl_->columns.clear();
    impl_->widths.clear();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] < 0 || columns[i] >= kColumnCount) continue;
        if (std::find(impl_->columns.begin(), impl_->columns.end(), columns[i]) != impl_->columns.end()) continue;
        impl_->columns.push_back(columns[i]);
        impl_->widths.push_back(i < widths.size() ? std::max(widths[i], 0) : 0);
    }
    impl_->applyColumns();
}

std::vector<std::wstring> FileBrowser::shownNames() {
    std::vector<std::wstring> names;
    if (!impl_->alive()) return names;
    const QString folder = QString::fromStdWString(folder_);
    QElapsedTimer waited;
    waited.start();
    // The model reads folders on a thread of its own and sorts shortly after.
    while (impl_->loadedFolder != QDir::cleanPath(folder) && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    const QModelIndex root = impl_->root(folder_);
    for (int row = 0; row < impl_->order->rowCount(root); ++row)
        names.push_back(impl_->model->fileName(impl_->source(impl_->order->index(row, 0, root))).toStdWString());
    return names;
}

void FileBrowser::selectNames(const std::vector<std::wstring>& names) {
    QAbstractItemView* view = impl_->view();
    if (!view) return;
    view->clearSelection();
    const QModelIndex root = impl_->root(folder_);
    for (int row = 0; row < impl_->order->rowCount(root); ++row) {
        const QModelIndex index = impl_->order->index(row, 0, root);
        if (std::find(names.begin(), names.end(), impl_->model->fileName(impl_->source(index)).toStdWString()) !=
            names.end())
            view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

std::vector<std::wstring> FileBrowser::selectedPaths() const {
    std::vector<std::wstring> paths;
    QAbstractItemView* view = impl_->view();
    if (!view) return paths;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        paths.push_back(impl_->model->filePath(impl_->source(index)).toStdWString());
    return paths;
}

std::vector<std::wstring> FileBrowser::dragUrls() const {
    std::vector<std::wstring> urls;
    QAbstractItemView* view = impl_->view();
    if (!view) return urls;
    const std::unique_ptr<QMimeData> data(impl_->order->mimeData(view->selectionModel()->selectedRows()));
    if (!data) return urls;
    for (const QUrl& url : data->urls()) urls.push_back(url.toString().toStdWString());
    return urls;
}

void FileBrowser::activate(const std::wstring& name) {
    QAbstractItemView* view = impl_->view();
    if (!view) return;
    const QModelIndex root = impl_->root(folder_);
    for (int row = 0; row < impl_->order->rowCount(root); ++row) {
        const QModelIndex index = impl_->order->index(row, 0, root);
        if (impl_->model->fileName(impl_->source(index)).toStdWString() == name) {
            emit view->activated(index);
            return;
        }
    }
}

}  // namespace Platform::Ui
