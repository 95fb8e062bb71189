#include "platform/ui/DialogWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <deque>
#include <exception>
#include <unordered_map>

#include "platform/ui/Application.h"
#include "platform/ui/FileDialogPanel.h"
#include "platform/ui/Input.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace {

class DialogWidget;
class ListModel;

struct Record {
    QPointer<QWidget> widget;
    ControlKind kind = ControlKind::Label;
    ControlHandle parent = 0;
    ControlHandle dialog = 0;
    int id = 0;
    ControlFilter filter;
    std::wstring cue;
    ControlCursor cursor = ControlCursor::Arrow;
    ListModel* model = nullptr;
    std::vector<ControlHandle> children;
};

std::unordered_map<ControlHandle, Record> records;
std::unordered_map<const QObject*, ControlHandle> handlesByObject;
ControlHandle nextHandle = 1;
ControlHandle captureHolder = 0;
QFont dialogFont;
bool fontSet = false;
std::deque<std::function<void(ControlHandle)>> scriptedAnswers;
std::vector<std::wstring> shownDialogs;

Record* recordOf(ControlHandle handle) {
    auto found = records.find(handle);
    return found == records.end() ? nullptr : &found->second;
}

template <typename T>
T* widgetAs(ControlHandle handle) {
    Record* record = recordOf(handle);
    return record && record->widget ? dynamic_cast<T*>(record->widget.data()) : nullptr;
}

QFont controlFont(bool bold) {
    QFont font = fontSet ? dialogFont : QApplication::font();
    font.setBold(bold);
    return font;
}

class DialogWidget : public QDialog {
public:
    DialogWidget(ControlHandle handle, DialogProc proc) : handle_(handle), proc_(std::move(proc)) { setModal(true); }
    // An extension panel inside host: a plain child widget whose end is the end of the host dialog.
    DialogWidget(ControlHandle handle, DialogProc proc, QDialog* host)
        : QDialog(host), host_(host), handle_(handle), proc_(std::move(proc)) {
        setWindowFlags(Qt::Widget);
    }

    // Runs a handler; an exception ends the dialog and waits for runDialog.
    void guarded(const std::function<void()>& body) {
        try {
            body();
        } catch (...) {
            if (!pending) pending = std::current_exception();
            done(0);
        }
    }

    bool call(DialogMessage message, std::uintptr_t wParam, std::intptr_t lParam) {
        bool handled = false;
        const DialogProc proc = proc_;
        if (proc) guarded([&] { handled = proc(handle_, message, wParam, lParam); });
        return handled;
    }

    void command(int id, std::uint32_t code, ControlHandle from) {
        call(DialogMessage::Command, static_cast<std::uintptr_t>(id & 0xFFFF) | (std::uintptr_t{code} << 16),
             static_cast<std::intptr_t>(from));
    }

    std::exception_ptr pending;
    bool ended = false;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (host_) {
            // Enter and Escape belong to the dialog around the panel.
            event->ignore();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // A focused push button takes Enter itself, as the current default button.
            if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget())) {
                button->click();
            } else {
                command(kIdOk, NotifyClicked, 0);
            }
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            command(kIdCancel, NotifyClicked, 0);
            return;
        }
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (!ended) command(kIdCancel, NotifyClicked, 0);
    }
    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        if (host_) call(DialogMessage::Size, 0, 0);
    }

public:
    void done(int result) override {
        ended = true;
        if (host_) {
            host_->reject();
            return;
        }
        QDialog::done(result);
    }

    QPointer<QDialog> host_;

private:
    ControlHandle handle_;
    DialogProc proc_;
};

DialogWidget* dialogOf(ControlHandle control) {
    Record* record = recordOf(control);
    if (!record) return nullptr;
    return widgetAs<DialogWidget>(record->dialog ? record->dialog : control);
}

class ListModel : public QAbstractTableModel {
public:
    struct Row {
        std::uintptr_t param = 0;
        bool ticked = false;
        bool selected = false;
        bool highlighted = false;
    };
    ListModel(ControlHandle list, bool ticks) : list_(list), ticks_(ticks) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(columns.size()); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(columns.size()))
            return {};
        return Detail::toQString(columns[std::size_t(section)]);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(rows.size())) return {};
        const Row& row = rows[std::size_t(index.row())];
        if (role == Qt::DisplayRole) return Detail::toQString(textOf(index.row(), index.column()));
        if (role == Qt::CheckStateRole && ticks_ && index.column() == 0)
            return row.ticked ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::BackgroundRole && (row.selected || row.highlighted)) {
            const QPalette palette = QApplication::palette();
            QColor colour = palette.color(QPalette::Highlight);
            colour.setAlpha(row.highlighted && !row.selected ? 90 : 160);
            return colour;
        }
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags result = Qt::ItemIsEnabled;
        if (ticks_ && index.column() == 0) result |= Qt::ItemIsUserCheckable;
        return result;
    }

    std::wstring textOf(int row, int column) const {
        DialogWidget* dialog = dialogOf(list_);
        if (!dialog) return {};
        ListViewNotify notify;
        notify.from = list_;
        notify.event = ListViewEvent::GetText;
        notify.row = row;
        notify.column = column;
        notify.param = rows[std::size_t(row)].param;
        dialog->call(DialogMessage::Notify, 0, reinterpret_cast<std::intptr_t>(&notify));
        return notify.text;
    }
    void changed(int row) { emit dataChanged(index(row, 0), index(row, std::max(0, int(columns.size()) - 1))); }
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void insertColumn(const std::wstring& text) {
        beginInsertColumns({}, int(columns.size()), int(columns.size()));
        columns.push_back(text);
        endInsertColumns();
    }
    void insertRow(int at, std::uintptr_t param) {
        beginInsertRows({}, at, at);
        rows.insert(rows.begin() + at, Row{param});
        endInsertRows();
    }

    std::vector<std::wstring> columns;
    std::vector<Row> rows;

private:
    ControlHandle list_;
    bool ticks_;
};

ListModel* modelOf(ControlHandle list) {
    Record* record = recordOf(list);
    return record ? record->model : nullptr;
}

bool validRow(ControlHandle list, int row) {
    ListModel* model = modelOf(list);
    return model && row >= 0 && row < int(model->rows.size());
}

void sendListNotify(ControlHandle list, ListViewEvent event, int row, int column) {
    DialogWidget* dialog = dialogOf(list);
    ListModel* model = modelOf(list);
    if (!dialog || !model) return;
    ListViewNotify notify;
    notify.from = list;
    notify.event = event;
    notify.row = row;
    notify.column = column;
    if (row >= 0 && row < int(model->rows.size())) notify.param = model->rows[std::size_t(row)].param;
    dialog->call(DialogMessage::Notify, 0, reinterpret_cast<std::intptr_t>(&notify));
}

// Routes a control's notification to whoever owns the control: the dialog or the list view it edits in.
void notifyParent(ControlHandle control, std::uint32_t code) {
    Record* record = recordOf(control);
    if (!record) return;
    Record* parent = recordOf(record->parent);
    if (parent && parent->kind == ControlKind::ListView) {
        if (!parent->filter) return;
        ControlEvent event;
        event.kind = ControlEvent::Kind::ChildCommand;
        event.key = code;
        event.child = control;
        const ControlFilter filter = parent->filter;
        const ControlHandle list = record->parent;
        if (DialogWidget* dialog = dialogOf(control)) dialog->guarded([&] { filter(list, event); });
        return;
    }
    DialogWidget* dialog = dialogOf(control);
    if (!dialog) return;
    if (parent && parent->filter) {
        ControlEvent event;
        event.kind = ControlEvent::Kind::ChildCommand;
        event.key = code;
        event.child = control;
        const ControlFilter filter = parent->filter;
        const ControlHandle owner = record->parent;
        bool consumed = false;
        dialog->guarded([&] { consumed = filter(owner, event); });
        if (consumed) return;
    }
    // The filter may have ended the dialog and taken the control with it.
    if (recordOf(control)) dialog->command(record->id, code, control);
}

// Hands the Qt input of a control to its filter first.
class InputFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto found = handlesByObject.find(watched);
        if (found == handlesByObject.end()) return false;
        const ControlHandle handle = found->second;
        Record* record = recordOf(handle);
        if (!record) return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
            const bool in = type == QEvent::FocusIn;
            ControlEvent input;
            input.kind = in ? ControlEvent::Kind::FocusIn : ControlEvent::Kind::FocusOut;
            const bool consumed = filterInput(handle, input);
            // The notification follows the default handling, as the native controls send it.
            QTimer::singleShot(0, [handle, in] { notifyParent(handle, in ? NotifySetFocus : NotifyKillFocus); });
            return consumed;
        }
        if (!record->filter) return false;
        ControlEvent input;
        input.shift = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
        input.ctrl = QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
        input.alt = QApplication::keyboardModifiers().testFlag(Qt::AltModifier);
        switch (type) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                auto* key = static_cast<QKeyEvent*>(event);
                input.shift = key->modifiers().testFlag(Qt::ShiftModifier);
                input.ctrl = key->modifiers().testFlag(Qt::ControlModifier);
                input.alt = key->modifiers().testFlag(Qt::AltModifier);
                input.kind = type == QEvent::KeyPress ? ControlEvent::Kind::KeyDown : ControlEvent::Kind::KeyUp;
                input.key = virtualKeyFromQtKey(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
                if (filterInput(handle, input)) return true;
                if (type == QEvent::KeyRelease) return false;
                const std::wstring text = Detail::fromQString(key->text());
                for (wchar_t ch : text) {
                    input.kind = ControlEvent::Kind::Char;
                    input.ch = ch;
                    if (filterInput(handle, input)) return true;
                }
                return false;
            }
            case QEvent::ShortcutOverride:
                return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                QPoint point = mouse->position().toPoint();
                if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget != record->widget.data())
                    point = widget->mapTo(record->widget.data(), point);
                if (record->kind == ControlKind::ListView) point = mouse->position().toPoint();
                input.x = point.x();
                input.y = point.y();
                const bool right = mouse->button() == Qt::RightButton;
                if (type == QEvent::MouseMove) {
                    input.kind = ControlEvent::Kind::MouseMove;
                } else if (type == QEvent::MouseButtonRelease) {
                    input.kind = right ? ControlEvent::Kind::RButtonUp : ControlEvent::Kind::LButtonUp;
                } else {
                    input.kind = right ? ControlEvent::Kind::RButtonDown : ControlEvent::Kind::LButtonDown;
                }
                return filterInput(handle, input);
            }
            case QEvent::Wheel:
                input.kind = ControlEvent::Kind::Wheel;
                input.delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
                return filterInput(handle, input);
            case QEvent::ContextMenu:
                input.kind = ControlEvent::Kind::ContextMenu;
                return filterInput(handle, input);
            default:
                return false;
        }
    }

    static bool filterInput(ControlHandle handle, const ControlEvent& input) {
        Record* record = recordOf(handle);
        if (!record || !record->filter) return false;
        const ControlFilter filter = record->filter;
        bool consumed = false;
        if (DialogWidget* dialog = dialogOf(handle)) dialog->guarded([&] { consumed = filter(handle, input); });
        return consumed;
    }
};

InputFilter* inputFilter() {
    static InputFilter* filter = new InputFilter;
    return filter;
}

void watch(QObject* object, ControlHandle handle) {
    handlesByObject[object] = handle;
    object->installEventFilter(inputFilter());
    QObject::connect(object, &QObject::destroyed, [object] { handlesByObject.erase(object); });
}

class Swatch : public QFrame {
public:
    explicit Swatch(QWidget* parent, ControlHandle handle) : QFrame(parent), handle_(handle) {
        setFrameShape(QFrame::Box);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        DrawItem item;
        item.control = handle_;
        if (Record* record = recordOf(handle_)) item.id = record->id;
        item.rect = Rect{0, 0, width(), height()};
        if (DialogWidget* dialog = dialogOf(handle_))
            dialog->call(DialogMessage::DrawItem, 0, reinterpret_cast<std::intptr_t>(&item));
        if (item.fill >> 24) {
            QPainter painter(this);
            painter.fillRect(rect(), QColor::fromRgba(item.fill));
        }
        QFrame::paintEvent(event);
    }

private:
    ControlHandle handle_;
};

// A one-line label that cuts its text with an ellipsis at the end when the text is wider than the label; its
// text stays whole for whoever reads it.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(area, static_cast<int>(alignment()), shown);
    }
};

void forget(ControlHandle handle) {
    Record* record = recordOf(handle);
    if (!record) return;
    const std::vector<ControlHandle> children = record->children;
    for (ControlHandle child : children) forget(child);
    if (captureHolder == handle) captureHolder = 0;
    records.erase(handle);
}

QWidget* focusTarget(QWidget* widget) {
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) return combo->lineEdit();
    return widget;
}

}  // namespace

namespace Detail {

PanelHandles attachPanel(QDialog* host, QWidget* acceptButton, DialogProc procedure) {
    PanelHandles handles;
    if (!host) return handles;
    handles.panel = nextHandle++;
    auto* panel = new DialogWidget(handles.panel, std::move(procedure), host);
    panel->setFont(controlFont(false));
    // The dialog around the panel and its accept button are controls of the panel's dialog, so that their
    // geometry can be asked for; they belong to the window system's dialog and are never destroyed here.
    handles.fileDialog = nextHandle++;
    Record hostRecord;
    hostRecord.widget = host;
    hostRecord.kind = ControlKind::Label;
    hostRecord.dialog = handles.panel;
    records[handles.fileDialog] = std::move(hostRecord);
    if (acceptButton) {
        handles.acceptButton = nextHandle++;
        Record button;
        button.widget = acceptButton;
        button.kind = ControlKind::Button;
        button.parent = handles.fileDialog;
        button.dialog = handles.panel;
        records[handles.acceptButton] = std::move(button);
    }
    Record record;
    record.widget = panel;
    record.kind = ControlKind::Label;
    record.parent = handles.fileDialog;
    record.dialog = handles.panel;
    records[handles.panel] = std::move(record);
    return handles;
}

QWidget* panelWidget(ControlHandle panel) { return widgetAs<DialogWidget>(panel); }

void runPanelScript(ControlHandle panelHandle) {
    DialogWidget* panel = widgetAs<DialogWidget>(panelHandle);
    if (!panel || scriptedAnswers.empty()) return;
    std::function<void(ControlHandle)> answer = std::move(scriptedAnswers.front());
    scriptedAnswers.pop_front();
    if (answer && !panel->ended) panel->guarded([&] { answer(panelHandle); });
}

bool panelEnded(ControlHandle panel) {
    DialogWidget* widget = widgetAs<DialogWidget>(panel);
    return !widget || widget->ended;
}

bool hasScriptedAnswer() { return !scriptedAnswers.empty(); }

std::exception_ptr detachPanel(const PanelHandles& handles) {
    DialogWidget* panel = widgetAs<DialogWidget>(handles.panel);
    if (!panel) return nullptr;
    panel->call(DialogMessage::Destroy, 0, 0);
    std::vector<ControlHandle> pending{handles.panel};
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (Record* record = recordOf(pending[i])) {
            pending.insert(pending.end(), record->children.begin(), record->children.end());
            ControlEvent event;
            event.kind = ControlEvent::Kind::Destroy;
            InputFilter::filterInput(pending[i], event);
        }
    }
    const std::exception_ptr thrown = panel->pending;
    forget(handles.panel);
    records.erase(handles.acceptButton);
    records.erase(handles.fileDialog);
    delete panel;
    return thrown;
}

}  // namespace Detail

ControlHandle createDialog(const std::wstring& title, WindowHandle owner, DialogProc proc) {
    if (!ensureApplication() || !isMainThread()) return 0;
    const ControlHandle handle = nextHandle++;
    auto* dialog = new DialogWidget(handle, std::move(proc));
    dialog->setWindowTitle(Detail::toQString(title));
    dialog->setFont(controlFont(false));
    Detail::setTransientOwner(dialog, owner);
    Record record;
    record.widget = dialog;
    record.kind = ControlKind::Label;
    record.dialog = handle;
    records[handle] = std::move(record);
    return handle;
}

int runDialog(ControlHandle dialogHandle) {
    DialogWidget* dialog = widgetAs<DialogWidget>(dialogHandle);
    if (!dialog) return 0;
    shownDialogs.push_back(Detail::fromQString(dialog->windowTitle()));
    // A queued answer drives the dialog also on a real display (screenshots under a virtual one).
    if (isUnattended() || !scriptedAnswers.empty()) {
        std::function<void(ControlHandle)> answer;
        if (!scriptedAnswers.empty()) {
            answer = std::move(scriptedAnswers.front());
            scriptedAnswers.pop_front();
        }
        Detail::logLine("dialog [" + dialog->windowTitle().toStdString() + "]");
        QTimer::singleShot(0, dialog, [dialog, dialogHandle, answer] {
            QApplication::processEvents();
            if (answer && !dialog->ended) dialog->guarded([&] { answer(dialogHandle); });
            if (!dialog->ended) dialog->done(0);
        });
    }
    int result = 0;
    {
        Detail::ModalScope modal;
        result = dialog->exec();
    }
    dialog->call(DialogMessage::Destroy, 0, 0);
    // Every control's filter hears of the end while the control still exists.
    std::vector<ControlHandle> pending{dialogHandle};
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (Record* record = recordOf(pending[i])) {
            pending.insert(pending.end(), record->children.begin(), record->children.end());
            ControlEvent event;
            event.kind = ControlEvent::Kind::Destroy;
            InputFilter::filterInput(pending[i], event);
        }
    }
    const std::exception_ptr thrown = dialog->pending;
    forget(dialogHandle);
    delete dialog;
    if (thrown) std::rethrow_exception(thrown);
    return result;
}

void endDialog(ControlHandle dialog, int result) {
    if (DialogWidget* widget = widgetAs<DialogWidget>(dialog)) widget->done(result);
}

void setDialogFont(const std::wstring& family, int pixelSize, bool bold) {
    ensureApplication();
    dialogFont = family.empty() ? QApplication::font() : QFont(Detail::toQString(family));
    if (pixelSize > 0) dialogFont.setPixelSize(pixelSize);
    dialogFont.setBold(bold);
    fontSet = true;
}

void measureText(const std::wstring& text, bool bold, int& width, int& height) {
    ensureApplication();
    const QFontMetrics metrics(controlFont(bold));
    const QSize size = metrics.size(0, Detail::toQString(text));
    width = size.width();
    height = text.empty() ? metrics.height() : size.height();
}

void setDialogGeometry(ControlHandle dialog, int x, int y, int width, int height) {
    QWidget* widget = widgetAs<DialogWidget>(dialog);
    if (!widget) return;
    widget->setFixedSize(std::max(width, 1), std::max(height, 1));
    widget->move(x, y);
}

Rect dialogGeometry(ControlHandle dialog) {
    QWidget* widget = widgetAs<DialogWidget>(dialog);
    if (!widget) return {};
    return Rect{widget->x(), widget->y(), widget->width(), widget->height()};
}

std::wstring dialogTitle(ControlHandle dialog) {
    QWidget* widget = widgetAs<DialogWidget>(dialog);
    return widget ? Detail::fromQString(widget->windowTitle()) : std::wstring();
}

ControlHandle createControl(ControlHandle parentHandle, ControlKind kind, std::uint32_t style, const std::wstring& text,
                            int id, const Rect& rect, bool bold) {
    Record* parentRecord = recordOf(parentHandle);
    if (!parentRecord || !parentRecord->widget) return 0;
    QWidget* parent = parentRecord->widget;
    if (auto* view = qobject_cast<QTreeView*>(parent)) parent = view->viewport();
    const ControlHandle handle = nextHandle++;
    const QString qtext = Detail::toQString(text);
    QWidget* widget = nullptr;
    ListModel* model = nullptr;
    const Qt::FocusPolicy focus = (style & StyleTabStop) ? Qt::StrongFocus : Qt::ClickFocus;
    switch (kind) {
        case ControlKind::Label: {
            QLabel* label = (style & StyleRightAlign) ? new ElidedLabel(qtext, parent) : new QLabel(qtext, parent);
            label->setAlignment(((style & StyleRightAlign) ? Qt::AlignRight : Qt::AlignLeft) |
                                ((style & StyleCentreV) ? Qt::AlignVCenter : Qt::AlignTop));
            if (style & StyleBorder) label->setFrameShape(QFrame::Box);
            widget = label;
            break;
        }
        case ControlKind::Edit: {
            if (style & StyleMultiline) {
                auto* edit = new QPlainTextEdit(qtext, parent);
                edit->setReadOnly(style & StyleReadOnly);
                widget = edit;
                watch(edit->viewport(), handle);
            } else {
                auto* edit = new QLineEdit(qtext, parent);
                edit->setReadOnly(style & StyleReadOnly);
                if (style & StyleNumberOnly)
                    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
                if (!(style & StyleBorder)) edit->setFrame(false);
                QObject::connect(edit, &QLineEdit::textChanged, [handle] { notifyParent(handle, NotifyTextChanged); });
                widget = edit;
            }
            break;
        }
        case ControlKind::ComboBox: {
            auto* combo = new QComboBox(parent);
            combo->setEditable(style & StyleEditable);
            if (combo->lineEdit()) {
                combo->setInsertPolicy(QComboBox::NoInsert);
                combo->lineEdit()->setText(qtext);
                combo->setCompleter(nullptr);
                watch(combo->lineEdit(), handle);
                QObject::connect(combo, &QComboBox::editTextChanged,
                                 [handle] { notifyParent(handle, NotifyTextChanged); });
            }
            widget = combo;
            break;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(qtext, parent);
            button->setAutoDefault(true);
            QObject::connect(button, &QPushButton::clicked, [handle] { notifyParent(handle, NotifyClicked); });
            widget = button;
            break;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(qtext, parent);
            QObject::connect(box, &QCheckBox::clicked, [handle] { notifyParent(handle, NotifyClicked); });
            widget = box;
            break;
        }
        case ControlKind::Separator: {
            auto* line = new QFrame(parent);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            widget = line;
            break;
        }
        case ControlKind::Icon:
            widget = new QLabel(parent);
            break;
        case ControlKind::Swatch:
            widget = new Swatch(parent, handle);
            break;
        case ControlKind::ListView: {
            auto* view = new QTreeView(parent);
            model = new ListModel(handle, style & StyleCheckBoxes);
            model->setParent(view);
            view->setModel(model);
            view->setRootIsDecorated(false);
            view->setUniformRowHeights(true);
            view->setItemsExpandable(false);
            view->setSelectionMode(QAbstractItemView::NoSelection);
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            view->setHeaderHidden(style & StyleNoHeader);
            view->header()->setSectionsClickable(true);
            view->header()->setStretchLastSection(false);
            view->header()->setSectionsMovable(false);
            view->setMouseTracking(true);
            QObject::connect(view->header(), &QHeaderView::sectionClicked,
                             [handle](int column) { sendListNotify(handle, ListViewEvent::ColumnClick, -1, column); });
            QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged,
                             [handle] { sendListNotify(handle, ListViewEvent::BeginScroll, -1, -1); });
            watch(view->viewport(), handle);
            widget = view;
            break;
        }
    }
    widget->setFocusPolicy(kind == ControlKind::Label || kind == ControlKind::Separator || kind == ControlKind::Icon ||
                                   kind == ControlKind::Swatch || kind == ControlKind::ListView
                               ? Qt::NoFocus
                               : focus);
    widget->setFont(controlFont(bold));
    widget->setGeometry(rect.x, rect.y, std::max(rect.width, 0), std::max(rect.height, 0));
    widget->show();
    watch(widget, handle);
    Record record;
    record.widget = widget;
    record.kind = kind;
    record.parent = parentHandle;
    record.dialog = parentRecord->dialog;
    record.id = id;
    record.model = model;
    records[handle] = std::move(record);
    recordOf(parentHandle)->children.push_back(handle);
    return handle;
}

ControlHandle parentOf(ControlHandle control) {
    Record* record = recordOf(control);
    return record ? record->parent : 0;
}

ControlKind kindOf(ControlHandle control) {
    Record* record = recordOf(control);
    return record ? record->kind : ControlKind::Label;
}

int controlId(ControlHandle control) {
    Record* record = recordOf(control);
    return record ? record->id : 0;
}

bool isControl(ControlHandle control) {
    Record* record = recordOf(control);
    return record && record->widget;
}

void setControlFilter(ControlHandle control, ControlFilter filter) {
    if (Record* record = recordOf(control)) record->filter = std::move(filter);
}

void moveControl(ControlHandle control, const Rect& rect) {
    if (Record* record = recordOf(control); record && record->widget)
        record->widget->setGeometry(rect.x, rect.y, std::max(rect.width, 0), std::max(rect.height, 0));
}

Rect controlRect(ControlHandle control) {
    Record* record = recordOf(control);
    if (!record || !record->widget) return {};
    const QRect r = record->widget->geometry();
    return Rect{r.x(), r.y(), r.width(), r.height()};
}

Rect controlScreenRect(ControlHandle control) {
    Record* record = recordOf(control);
    if (!record || !record->widget) return {};
    const QPoint origin = record->widget->mapToGlobal(QPoint(0, 0));
    return Rect{origin.x(), origin.y(), record->widget->width(), record->widget->height()};
}

void showControl(ControlHandle control, bool show) {
    if (Record* record = recordOf(control); record && record->widget) record->widget->setVisible(show);
}

bool isControlVisible(ControlHandle control) {
    Record* record = recordOf(control);
    return record && record->widget && !record->widget->isHidden();
}

void enableControl(ControlHandle control, bool enable) {
    if (Record* record = recordOf(control); record && record->widget) record->widget->setEnabled(enable);
}

bool isControlEnabled(ControlHandle control) {
    Record* record = recordOf(control);
    return record && record->widget && record->widget->isEnabled();
}

void setControlFocus(ControlHandle control) {
    if (control == 0) {
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        return;
    }
    Record* record = recordOf(control);
    if (!record || !record->widget) return;
    if (record->kind == ControlKind::Label && record->dialog == control) {
        // The dialog itself: no control keeps the focus.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        return;
    }
    focusTarget(record->widget)->setFocus(Qt::OtherFocusReason);
}

ControlHandle focusedControl() {
    QWidget* focused = QApplication::focusWidget();
    while (focused) {
        auto found = handlesByObject.find(focused);
        if (found != handlesByObject.end() && recordOf(found->second)) return found->second;
        focused = focused->parentWidget();
    }
    return 0;
}

void setControlText(ControlHandle control, const std::wstring& text) {
    Record* record = recordOf(control);
    if (!record || !record->widget) return;
    const QString qtext = Detail::toQString(text);
    QWidget* widget = record->widget;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(qtext);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        plain->setPlainText(qtext);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->lineEdit()) combo->lineEdit()->setText(qtext);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(qtext);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(qtext);
    } else if (auto* dialog = qobject_cast<QDialog*>(widget)) {
        dialog->setWindowTitle(qtext);
    }
}

std::wstring controlText(ControlHandle control) {
    Record* record = recordOf(control);
    if (!record || !record->widget) return {};
    QWidget* widget = record->widget;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return Detail::fromQString(edit->text());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return Detail::fromQString(plain->toPlainText());
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return Detail::fromQString(combo->currentText());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return Detail::fromQString(button->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) return Detail::fromQString(label->text());
    if (auto* dialog = qobject_cast<QDialog*>(widget)) return Detail::fromQString(dialog->windowTitle());
    return {};
}

void setCueBanner(ControlHandle control, const std::wstring& text) {
    Record* record = recordOf(control);
    if (!record || !record->widget) return;
    record->cue = text;
    if (auto* edit = qobject_cast<QLineEdit*>(focusTarget(record->widget)))
        edit->setPlaceholderText(Detail::toQString(text));
}

std::wstring cueBanner(ControlHandle control) {
    Record* record = recordOf(control);
    return record ? record->cue : std::wstring();
}

void selectAll(ControlHandle control, bool select) {
    Record* record = recordOf(control);
    if (!record || !record->widget) return;
    if (auto* edit = qobject_cast<QLineEdit*>(focusTarget(record->widget))) {
        if (select) {
            edit->selectAll();
        } else {
            edit->deselect();
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(record->widget.data())) {
        if (select) {
            plain->selectAll();
        } else {
            QTextCursor cursor = plain->textCursor();
            cursor.clearSelection();
            plain->setTextCursor(cursor);
        }
    }
}

void setImeEnabled(ControlHandle control, bool enabled) {
    if (Record* record = recordOf(control); record && record->widget)
        focusTarget(record->widget)->setAttribute(Qt::WA_InputMethodEnabled, enabled);
}

bool isImeEnabled(ControlHandle control) {
    Record* record = recordOf(control);
    return record && record->widget && focusTarget(record->widget)->testAttribute(Qt::WA_InputMethodEnabled);
}

void scrollLines(ControlHandle control, int lines) {
    if (auto* plain = widgetAs<QPlainTextEdit>(control))
        plain->verticalScrollBar()->setValue(plain->verticalScrollBar()->value() + lines);
}

int firstVisibleLine(ControlHandle control) {
    auto* plain = widgetAs<QPlainTextEdit>(control);
    return plain ? plain->verticalScrollBar()->value() : 0;
}

void setChecked(ControlHandle control, bool checked) {
    if (auto* box = widgetAs<QCheckBox>(control)) box->setChecked(checked);
}

bool isChecked(ControlHandle control) {
    auto* box = widgetAs<QCheckBox>(control);
    return box && box->isChecked();
}

void comboClear(ControlHandle control) {
    if (auto* combo = widgetAs<QComboBox>(control)) {
        const QString text = combo->currentText();
        combo->clear();
        if (combo->lineEdit()) combo->lineEdit()->setText(text);
    }
}

void comboAdd(ControlHandle control, const std::wstring& text) {
    auto* combo = widgetAs<QComboBox>(control);
    if (!combo) return;
    // An editable box keeps its typed text while entries are added.
    const QString typed = combo->lineEdit() ? combo->lineEdit()->text() : QString();
    combo->addItem(Detail::toQString(text));
    if (combo->lineEdit()) {
        combo->lineEdit()->setText(typed);
    } else if (combo->count() == 1) {
        combo->setCurrentIndex(-1);
    }
}

std::vector<std::wstring> comboItems(ControlHandle control) {
    std::vector<std::wstring> items;
    if (auto* combo = widgetAs<QComboBox>(control)) {
        for (int i = 0; i < combo->count(); ++i) items.push_back(Detail::fromQString(combo->itemText(i)));
    }
    return items;
}

void comboSetSelection(ControlHandle control, int index) {
    if (auto* combo = widgetAs<QComboBox>(control)) combo->setCurrentIndex(index < combo->count() ? index : -1);
}

int comboSelection(ControlHandle control) {
    auto* combo = widgetAs<QComboBox>(control);
    return combo ? combo->currentIndex() : -1;
}

void setIconImage(ControlHandle control, const std::vector<std::uint32_t>& pixels, int size) {
    auto* label = widgetAs<QLabel>(control);
    if (!label || size <= 0 || pixels.size() < std::size_t(size) * std::size_t(size)) return;
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        std::copy_n(pixels.data() + std::size_t(y) * std::size_t(size), size,
                    reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    label->setScaledContents(true);
    label->setPixmap(QPixmap::fromImage(image));
}

void redrawControl(ControlHandle control) {
    if (Record* record = recordOf(control); record && record->widget) record->widget->update();
}

void setControlCursor(ControlHandle control, ControlCursor cursor) {
    Record* record = recordOf(control);
    if (!record || !record->widget) return;
    record->cursor = cursor;
    QWidget* target = record->widget;
    if (auto* view = qobject_cast<QTreeView*>(target)) target = view->viewport();
    target->setCursor(cursor == ControlCursor::Hand      ? Qt::PointingHandCursor
                      : cursor == ControlCursor::SizeAll ? Qt::SizeAllCursor
                                                         : Qt::ArrowCursor);
}

ControlCursor controlCursor(ControlHandle control) {
    Record* record = recordOf(control);
    return record ? record->cursor : ControlCursor::Arrow;
}

void setControlCapture(ControlHandle control) {
    if (captureHolder && captureHolder != control) releaseControlCapture(captureHolder);
    captureHolder = control;
}

void releaseControlCapture(ControlHandle control) {
    if (captureHolder != control) return;
    captureHolder = 0;
    ControlEvent event;
    event.kind = ControlEvent::Kind::CaptureChanged;
    InputFilter::filterInput(control, event);
}

bool hasControlCapture(ControlHandle control) { return control && captureHolder == control; }

void listInsertColumn(ControlHandle list, const std::wstring& text, int width) {
    auto* view = widgetAs<QTreeView>(list);
    if (!view) return;
    modelOf(list)->insertColumn(text);
    view->header()->resizeSection(modelOf(list)->columnCount({}) - 1, std::max(width, 0));
}

int listColumnCount(ControlHandle list) {
    ListModel* model = modelOf(list);
    return model ? int(model->columns.size()) : 0;
}

std::wstring listColumnText(ControlHandle list, int column) {
    ListModel* model = modelOf(list);
    if (!model || column < 0 || column >= int(model->columns.size())) return {};
    return model->columns[std::size_t(column)];
}

void listInsertRow(ControlHandle list, int index, std::uintptr_t param) {
    ListModel* model = modelOf(list);
    if (!model) return;
    model->insertRow(std::clamp(index, 0, int(model->rows.size())), param);
}

int listRowCount(ControlHandle list) {
    ListModel* model = modelOf(list);
    return model ? int(model->rows.size()) : 0;
}

std::uintptr_t listRowParam(ControlHandle list, int row) {
    return validRow(list, row) ? modelOf(list)->rows[std::size_t(row)].param : 0;
}

void listSetRowParam(ControlHandle list, int row, std::uintptr_t param) {
    if (!validRow(list, row)) return;
    modelOf(list)->rows[std::size_t(row)].param = param;
    modelOf(list)->changed(row);
    sendListNotify(list, ListViewEvent::ItemChanged, row, -1);
}

int listFindParam(ControlHandle list, std::uintptr_t param) {
    ListModel* model = modelOf(list);
    if (!model) return -1;
    for (std::size_t i = 0; i < model->rows.size(); ++i)
        if (model->rows[i].param == param) return int(i);
    return -1;
}

void listSetTick(ControlHandle list, int row, bool ticked) {
    if (!validRow(list, row) || modelOf(list)->rows[std::size_t(row)].ticked == ticked) return;
    modelOf(list)->rows[std::size_t(row)].ticked = ticked;
    modelOf(list)->changed(row);
    sendListNotify(list, ListViewEvent::ItemChanged, row, -1);
}

bool listTick(ControlHandle list, int row) {
    return validRow(list, row) && modelOf(list)->rows[std::size_t(row)].ticked;
}

void listSetSelected(ControlHandle list, int row, bool selected) {
    if (!validRow(list, row) || modelOf(list)->rows[std::size_t(row)].selected == selected) return;
    // Single selection: selecting a row clears the others.
    if (selected) {
        for (int i = 0; i < listRowCount(list); ++i) listSetSelected(list, i, false);
    }
    modelOf(list)->rows[std::size_t(row)].selected = selected;
    modelOf(list)->changed(row);
}

bool listSelected(ControlHandle list, int row) {
    return validRow(list, row) && modelOf(list)->rows[std::size_t(row)].selected;
}

void listSetHighlighted(ControlHandle list, int row, bool highlighted) {
    if (!validRow(list, row) || modelOf(list)->rows[std::size_t(row)].highlighted == highlighted) return;
    modelOf(list)->rows[std::size_t(row)].highlighted = highlighted;
    modelOf(list)->changed(row);
}

bool listHighlighted(ControlHandle list, int row) {
    return validRow(list, row) && modelOf(list)->rows[std::size_t(row)].highlighted;
}

void listHitTest(ControlHandle list, int x, int y, int& row, int& column, bool& onTick) {
    row = column = -1;
    onTick = false;
    auto* view = widgetAs<QTreeView>(list);
    if (!view) return;
    const QModelIndex index = view->indexAt(QPoint(x, y));
    if (!index.isValid()) return;
    row = index.row();
    column = index.column();
    if (column == 0 && (modelOf(list)->flags(index) & Qt::ItemIsUserCheckable)) {
        const int box = view->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
        onTick = x < view->visualRect(index).left() + box;
    }
}

Rect listCellRect(ControlHandle list, int row, int column) {
    auto* view = widgetAs<QTreeView>(list);
    if (!view || !validRow(list, row)) return {};
    QRect r = view->visualRect(modelOf(list)->index(row, column));
    if (column == 0 && (modelOf(list)->flags(modelOf(list)->index(row, 0)) & Qt::ItemIsUserCheckable))
        r.setLeft(r.left() + view->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6);
    return Rect{r.x(), r.y(), r.width(), r.height()};
}

Rect listRowRect(ControlHandle list, int row) {
    auto* view = widgetAs<QTreeView>(list);
    if (!view || !validRow(list, row)) return {};
    const QRect r = view->visualRect(modelOf(list)->index(row, 0));
    return Rect{0, r.y(), view->viewport()->width(), r.height()};
}

Rect listClientRect(ControlHandle list) {
    auto* view = widgetAs<QTreeView>(list);
    if (!view) return {};
    return Rect{0, 0, view->viewport()->width(), view->viewport()->height()};
}

int listTopRow(ControlHandle list) {
    auto* view = widgetAs<QTreeView>(list);
    if (!view || listRowCount(list) == 0) return 0;
    const QModelIndex index = view->indexAt(QPoint(1, 1));
    return index.isValid() ? index.row() : 0;
}

void listScroll(ControlHandle list, int dy) {
    auto* view = widgetAs<QTreeView>(list);
    if (!view || dy == 0) return;
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + dy);
}

void listRedraw(ControlHandle list, int row) {
    if (validRow(list, row)) modelOf(list)->changed(row);
}

void listSort(ControlHandle list, const std::function<int(std::uintptr_t a, std::uintptr_t b)>& compare) {
    ListModel* model = modelOf(list);
    if (!model) return;
    std::stable_sort(model->rows.begin(), model->rows.end(),
                     [&](const ListModel::Row& a, const ListModel::Row& b) { return compare(a.param, b.param) < 0; });
    model->reset();
}

namespace {

// Width and case folded, katakana as hiragana, symbols, punctuation and blanks left out.
QString sortKey(const std::wstring& text) {
    const QString folded = Detail::toQString(text).normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString key;
    key.reserve(folded.size());
    for (QChar ch : folded) {
        if (!ch.isLetterOrNumber() && !ch.isMark()) continue;
        if (ch.unicode() >= 0x30A1 && ch.unicode() <= 0x30F6) ch = QChar(ch.unicode() - 0x60);
        key.append(ch);
    }
    return key;
}

// Runs of digits by their value, everything between by the locale's collation.
int compareKeys(const QString& a, const QString& b) {
    static QCollator collator;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = a[i].isDigit();
        const bool digitB = b[j].isDigit();
        qsizetype endA = i;
        qsizetype endB = j;
        while (endA < a.size() && a[endA].isDigit() == digitA) ++endA;
        while (endB < b.size() && b[endB].isDigit() == digitB) ++endB;
        const QString runA = a.mid(i, endA - i);
        const QString runB = b.mid(j, endB - j);
        int result = 0;
        if (digitA && digitB) {
            qsizetype zerosA = 0;
            qsizetype zerosB = 0;
            while (zerosA + 1 < runA.size() && runA[zerosA] == u'0') ++zerosA;
            while (zerosB + 1 < runB.size() && runB[zerosB] == u'0') ++zerosB;
            const QString valueA = runA.mid(zerosA);
            const QString valueB = runB.mid(zerosB);
            result = valueA.size() != valueB.size() ? (valueA.size() < valueB.size() ? -1 : 1)
                                                    : QString::compare(valueA, valueB);
        } else if (digitA != digitB) {
            result = digitA ? -1 : 1;
        } else {
            result = collator.compare(runA, runB);
        }
        if (result != 0) return result < 0 ? -1 : 1;
        i = endA;
        j = endB;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

int compareForSort(const std::wstring& a, const std::wstring& b) {
    ensureApplication();
    return compareKeys(sortKey(a), sortKey(b));
}

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

namespace {

int qtKeyOf(std::uint32_t vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + int(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + int(vk - '0');
    if (vk >= 0x70 && vk <= 0x7B) return Qt::Key_F1 + int(vk - 0x70);
    switch (vk) {
        case 0x08:
            return Qt::Key_Backspace;
        case 0x09:
            return Qt::Key_Tab;
        case 0x0D:
            return Qt::Key_Return;
        case 0x10:
            return Qt::Key_Shift;
        case 0x11:
            return Qt::Key_Control;
        case 0x12:
            return Qt::Key_Alt;
        case 0x1B:
            return Qt::Key_Escape;
        case 0x20:
            return Qt::Key_Space;
        case 0x25:
            return Qt::Key_Left;
        case 0x26:
            return Qt::Key_Up;
        case 0x27:
            return Qt::Key_Right;
        case 0x28:
            return Qt::Key_Down;
        case 0x2E:
            return Qt::Key_Delete;
        default:
            return Qt::Key_unknown;
    }
}

QWidget* controlWidget(ControlHandle control) {
    Record* record = recordOf(control);
    return record ? record->widget.data() : nullptr;
}

QWidget* mouseTarget(ControlHandle control) {
    QWidget* widget = controlWidget(control);
    if (auto* view = qobject_cast<QAbstractScrollArea*>(widget)) return view->viewport();
    return widget;
}

void sendMouse(ControlHandle control, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* target = mouseTarget(control);
    if (!target) return;
    if (x < 0) x = target->width() / 2;
    if (y < 0) y = target->height() / 2;
    const QPointF local(x, y);
    QMouseEvent event(type, local, target->mapToGlobal(local), button, held, QApplication::keyboardModifiers());
    QApplication::sendEvent(target, &event);
}

}  // namespace

void scriptDialogAnswer(std::function<void(ControlHandle dialog)> answer) {
    scriptedAnswers.push_back(std::move(answer));
}

std::vector<std::wstring> takeDialogs() {
    std::vector<std::wstring> taken = std::move(shownDialogs);
    shownDialogs.clear();
    return taken;
}

std::vector<ControlHandle> childControls(ControlHandle parent) {
    Record* record = recordOf(parent);
    return record ? record->children : std::vector<ControlHandle>{};
}

void pressKey(std::uint32_t virtualKey, bool shift, bool ctrl, bool alt) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeModalWidget();
    if (!target) return;
    Qt::KeyboardModifiers modifiers;
    if (shift) modifiers |= Qt::ShiftModifier;
    if (ctrl) modifiers |= Qt::ControlModifier;
    if (alt) modifiers |= Qt::AltModifier;
    const int key = qtKeyOf(virtualKey);
    QString text;
    if (key == Qt::Key_Return) text = QStringLiteral("\r");
    if (key == Qt::Key_Tab && !shift) text = QStringLiteral("\t");
    const int sent = key == Qt::Key_Tab && shift ? int(Qt::Key_Backtab) : key;
    QPointer<QWidget> guard = target;
    QKeyEvent press(QEvent::KeyPress, sent, modifiers, text);
    QApplication::sendEvent(target, &press);
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, sent, modifiers, text);
    QApplication::sendEvent(target, &release);
}

void typeText(const std::wstring& text) {
    for (wchar_t ch : text) {
        QWidget* target = QApplication::focusWidget();
        if (!target) return;
        const QString unit = Detail::toQString(std::wstring(1, ch));
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, unit);
        QApplication::sendEvent(target, &press);
    }
}

void clickControl(ControlHandle control, int x, int y, bool right) {
    QWidget* widget = controlWidget(control);
    if (!widget) return;
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !right) {
        button->click();
        return;
    }
    const Qt::MouseButton which = right ? Qt::RightButton : Qt::LeftButton;
    QPointer<QWidget> guard = widget;
    sendMouse(control, QEvent::MouseButtonPress, x, y, which, which);
    if (guard) sendMouse(control, QEvent::MouseButtonRelease, x, y, which, Qt::NoButton);
}

void pressMouse(ControlHandle control, int x, int y) {
    sendMouse(control, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
}

void moveMouse(ControlHandle control, int x, int y, bool leftHeld) {
    sendMouse(control, QEvent::MouseMove, x, y, Qt::NoButton, leftHeld ? Qt::LeftButton : Qt::NoButton);
}

void releaseMouse(ControlHandle control, int x, int y) {
    sendMouse(control, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
}

void wheel(ControlHandle control, int delta) {
    QWidget* target = mouseTarget(control);
    if (!target) return;
    const QPointF local(2, 2);
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

void clickHeader(ControlHandle list, int column) {
    if (auto* view = widgetAs<QTreeView>(list)) emit view->header()->sectionClicked(column);
}

std::vector<std::uint32_t> grabDialog(ControlHandle dialog, int* width, int* height) {
    std::vector<std::uint32_t> pixels;
    *width = *height = 0;
    QWidget* widget = widgetAs<DialogWidget>(dialog);
    // An extension panel shows the whole dialog around it.
    if (widget && static_cast<DialogWidget*>(widget)->host_) widget = static_cast<DialogWidget*>(widget)->host_;
    if (!widget) return pixels;
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    *width = image.width();
    *height = image.height();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        pixels.insert(pixels.end(), row, row + image.width());
    }
    return pixels;
}

void resetDialogs() {
    scriptedAnswers.clear();
    shownDialogs.clear();
}

}  // namespace Platform::Ui::Testing
