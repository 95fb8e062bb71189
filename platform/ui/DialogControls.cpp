// The controls of the dialogs: their making (one small factory per kind), their state, and the routing of
// their Qt input to the filters and of their notifications to the dialog procedures.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/ui/DialogRegistry.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace DialogDetail {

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

bool filterInput(ControlHandle handle, const ControlEvent& input) {
    Record* record = recordOf(handle);
    if (!record || !record->filter) return false;
    const ControlFilter filter = record->filter;
    bool consumed = false;
    if (DialogWidget* dialog = dialogOf(handle)) dialog->guarded([&] { consumed = filter(handle, input); });
    return consumed;
}

// Hands the Qt input of a control to its filter first.
constexpr const char* kAllKeysProperty = "mobrixAllKeys";

class InputFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto found = registry().handlesByObject.find(watched);
        if (found == registry().handlesByObject.end()) return false;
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
                // A key capture takes every key itself: claiming it keeps shortcuts and mnemonics away, and
                // the key then arrives as a key press.
                if (record->widget && record->widget->property(kAllKeysProperty).toBool()) {
                    event->accept();
                    return true;
                }
                return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                // The controls know a left and a right button only: a press of the middle or a side button is
                // none of them (it would tick, edit or drag as a left one does) and has the default handling.
                if (type != QEvent::MouseMove && mouse->button() != Qt::LeftButton &&
                    mouse->button() != Qt::RightButton)
                    return false;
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
};

InputFilter* inputFilter() {
    static InputFilter* filter = new InputFilter;
    return filter;
}

void watch(QObject* object, ControlHandle handle) {
    registry().handlesByObject[object] = handle;
    object->installEventFilter(inputFilter());
    QObject::connect(object, &QObject::destroyed, [object] { registry().handlesByObject.erase(object); });
}

void tellFiltersOfDestroy(ControlHandle root) {
    std::vector<ControlHandle> pending{root};
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (Record* record = recordOf(pending[i])) {
            pending.insert(pending.end(), record->children.begin(), record->children.end());
            ControlEvent event;
            event.kind = ControlEvent::Kind::Destroy;
            filterInput(pending[i], event);
        }
    }
}

void forget(ControlHandle handle) {
    Record* record = recordOf(handle);
    if (!record) return;
    const std::vector<ControlHandle> children = record->children;
    for (ControlHandle child : children) forget(child);
    if (registry().captureHolder == handle) registry().captureHolder = 0;
    registry().records.erase(handle);
}

QWidget* focusTarget(QWidget* widget) {
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) return combo->lineEdit();
    return widget;
}

}  // namespace DialogDetail

using namespace DialogDetail;

namespace {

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
        if ((item.fill >> 24) || item.diagonal) {
            QPainter painter(this);
            if (item.fill >> 24) painter.fillRect(rect(), QColor::fromRgba(item.fill));
            if (item.diagonal) {
                painter.setPen(QPen(Qt::black, 1));
                painter.drawLine(0, 0, width() - 1, height() - 1);
            }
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

// A one-line field takes one line of what the user puts in: a pasted or dropped text stops at its first line
// break, as the desktop's own one-line fields take it, so that no name or value picks up a line break the
// field cannot show. What the program sets, and an entry picked from a combo box's list, stand as given.
class OneLineValidator : public QValidator {
public:
    explicit OneLineValidator(QLineEdit* edit) : QValidator(edit), edit_(edit) {}

    void setByProgram(bool byProgram) { byProgram_ = byProgram; }

    State validate(QString& input, int& pos) const override {
        if (!byProgram_ && !isListEntry(input)) {
            // What the edit put in is the part that differs from the text before it.
            const qsizetype common = std::min(input.size(), last_.size());
            qsizetype head = 0;
            while (head < common && input[head] == last_[head]) ++head;
            qsizetype tail = 0;
            while (tail < common - head && input[input.size() - 1 - tail] == last_[last_.size() - 1 - tail]) ++tail;
            const qsizetype end = input.size() - tail;
            for (qsizetype i = head; i < end; ++i) {
                if (input[i] == u'\r' || input[i] == u'\n') {
                    input.remove(i, end - i);
                    pos = static_cast<int>(i);
                    break;
                }
            }
        }
        last_ = input;
        return Acceptable;
    }

private:
    bool isListEntry(const QString& input) const {
        auto* combo = qobject_cast<QComboBox*>(edit_->parentWidget());
        return combo && combo->findText(input, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
    }

    QLineEdit* edit_;
    bool byProgram_ = false;
    mutable QString last_;
};

void takeOneLine(QLineEdit* edit) { edit->setValidator(new OneLineValidator(edit)); }

// A text the program gives a one-line field stands whole, however long and whatever it holds: the typing
// limit only holds back what the user adds, so a value longer than it comes back unchanged when the field is
// left as it was.
void setWholeText(QLineEdit* edit, const QString& text) {
    if (text.size() > edit->maxLength()) edit->setMaxLength(static_cast<int>(text.size()));
    // A plain class of its own (no meta-object), so the dynamic cast tells it from the digits-only validator.
    auto* oneLine = dynamic_cast<OneLineValidator*>(const_cast<QValidator*>(edit->validator()));
    if (oneLine) oneLine->setByProgram(true);
    edit->setText(text);
    if (oneLine) oneLine->setByProgram(false);
}

// What a factory gets: the Qt parent, the new control's handle, its style and text.
struct ControlSpec {
    QWidget* parent = nullptr;
    ControlHandle handle = 0;
    std::uint32_t style = 0;
    QString text;
    ListModel* model = nullptr;  // out: a list view's model
};

QWidget* makeLabel(ControlSpec& spec) {
    const std::uint32_t style = spec.style;
    QLabel* label = (style & StyleRightAlign) ? new ElidedLabel(spec.parent) : new QLabel(spec.parent);
    // A static shows its characters: a name that looks like markup is no markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(spec.text);
    label->setAlignment(((style & StyleRightAlign) ? Qt::AlignRight : Qt::AlignLeft) |
                        ((style & StyleCentreV) ? Qt::AlignVCenter : Qt::AlignTop));
    if (style & StyleBorder) label->setFrameShape(QFrame::Box);
    return label;
}

QWidget* makeEdit(ControlSpec& spec) {
    const std::uint32_t style = spec.style;
    const ControlHandle handle = spec.handle;
    if (style & StyleMultiline) {
        auto* edit = new QPlainTextEdit(spec.text, spec.parent);
        edit->setReadOnly(style & StyleReadOnly);
        if (style & StyleAutoHScroll) edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        watch(edit->viewport(), handle);
        return edit;
    }
    auto* edit = new QLineEdit(spec.parent);
    edit->setReadOnly(style & StyleReadOnly);
    if (style & StyleNumberOnly) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    } else {
        takeOneLine(edit);
    }
    setWholeText(edit, spec.text);
    if (!(style & StyleBorder)) edit->setFrame(false);
    QObject::connect(edit, &QLineEdit::textChanged, [handle] { notifyParent(handle, NotifyTextChanged); });
    return edit;
}

QWidget* makeComboBox(ControlSpec& spec) {
    const ControlHandle handle = spec.handle;
    auto* combo = new QComboBox(spec.parent);
    combo->setEditable(spec.style & StyleEditable);
    if (combo->lineEdit()) {
        combo->setInsertPolicy(QComboBox::NoInsert);
        takeOneLine(combo->lineEdit());
        setWholeText(combo->lineEdit(), spec.text);
        combo->setCompleter(nullptr);
        watch(combo->lineEdit(), handle);
        QObject::connect(combo, &QComboBox::editTextChanged, [handle] { notifyParent(handle, NotifyTextChanged); });
    }
    QObject::connect(combo, qOverload<int>(&QComboBox::currentIndexChanged),
                     [handle] { notifyParent(handle, NotifySelectionChanged); });
    return combo;
}

QWidget* makeButton(ControlSpec& spec) {
    const ControlHandle handle = spec.handle;
    auto* button = new QPushButton(spec.text, spec.parent);
    // Without auto-default a focused button neither becomes the default nor takes Enter (DialogWidget).
    button->setAutoDefault(!(spec.style & StyleNoDefault));
    QObject::connect(button, &QPushButton::clicked, [handle] { notifyParent(handle, NotifyClicked); });
    return button;
}

QWidget* makeCheckBox(ControlSpec& spec) {
    const ControlHandle handle = spec.handle;
    auto* box = new QCheckBox(spec.text, spec.parent);
    QObject::connect(box, &QCheckBox::clicked, [handle] { notifyParent(handle, NotifyClicked); });
    return box;
}

QWidget* makeSeparator(ControlSpec& spec) {
    auto* line = new QFrame(spec.parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QWidget* makeIcon(ControlSpec& spec) { return new QLabel(spec.parent); }

QWidget* makeSwatch(ControlSpec& spec) { return new Swatch(spec.parent, spec.handle); }

QWidget* makeListView(ControlSpec& spec) { return createListView(spec.parent, spec.handle, spec.style, spec.model); }

struct ControlFactory {
    QWidget* (*make)(ControlSpec& spec);
    bool takesFocus;  // the keyboard focus by Tab (with StyleTabStop) or by a click
};

// One row per ControlKind, in its order.
constexpr std::array<ControlFactory, 9> kFactories{{
    {makeLabel, false},
    {makeEdit, true},
    {makeComboBox, true},
    {makeButton, true},
    {makeCheckBox, true},
    {makeSeparator, false},
    {makeIcon, false},
    {makeSwatch, false},
    {makeListView, false},
}};
static_assert(static_cast<std::size_t>(ControlKind::ListView) + 1 == kFactories.size());

}  // namespace

ControlHandle createControl(ControlHandle parentHandle, ControlKind kind, std::uint32_t style, const std::wstring& text,
                            int id, const Rect& rect, bool bold) {
    Record* parentRecord = recordOf(parentHandle);
    const auto row = static_cast<std::size_t>(kind);
    if (!parentRecord || !parentRecord->widget) {
        errno = EBADF;
        return 0;
    }
    if (row >= kFactories.size()) {
        errno = EINVAL;
        return 0;
    }
    ControlSpec spec;
    spec.parent = parentRecord->widget;
    if (auto* view = qobject_cast<QTreeView*>(spec.parent)) spec.parent = view->viewport();
    spec.handle = registry().nextHandle++;
    spec.style = style;
    spec.text = Detail::toQString(text);
    const ControlFactory& factory = kFactories[row];
    QWidget* widget = factory.make(spec);
    const Qt::FocusPolicy focus = (style & StyleTabStop) ? Qt::StrongFocus : Qt::ClickFocus;
    widget->setFocusPolicy(factory.takesFocus ? focus : Qt::NoFocus);
    widget->setFont(controlFont(bold));
    if (style & StyleAllKeys) widget->setProperty(kAllKeysProperty, true);
    widget->setGeometry(rect.x, rect.y, std::max(rect.width, 0), std::max(rect.height, 0));
    widget->show();
    watch(widget, spec.handle);
    Record record;
    record.widget = widget;
    record.kind = kind;
    record.parent = parentHandle;
    record.dialog = parentRecord->dialog;
    record.id = id;
    record.model = spec.model;
    registry().records[spec.handle] = std::move(record);
    recordOf(parentHandle)->children.push_back(spec.handle);
    return spec.handle;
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
        auto found = registry().handlesByObject.find(focused);
        if (found != registry().handlesByObject.end() && recordOf(found->second)) return found->second;
        focused = focused->parentWidget();
    }
    return 0;
}

void copyControlFont(ControlHandle source, ControlHandle target) {
    Record* from = recordOf(source);
    Record* to = recordOf(target);
    if (!from || !from->widget || !to || !to->widget) return;
    // Every property counts as set: a font that the source only inherits would otherwise give way to the
    // target's parent font again.
    QFont font = from->widget->font();
    font.setResolveMask(QFont::AllPropertiesResolved);
    to->widget->setFont(font);
}

int controlTextWidth(ControlHandle control, const std::wstring& text) {
    Record* record = recordOf(control);
    if (!record || !record->widget) return 0;
    return record->widget->fontMetrics().horizontalAdvance(Detail::toQString(text));
}

void setControlText(ControlHandle control, const std::wstring& text) {
    Record* record = recordOf(control);
    if (!record || !record->widget) return;
    const QString qtext = Detail::toQString(text);
    QWidget* widget = record->widget;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        setWholeText(edit, qtext);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        plain->setPlainText(qtext);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->lineEdit()) setWholeText(combo->lineEdit(), qtext);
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
        if (combo->lineEdit()) setWholeText(combo->lineEdit(), text);
    }
}

void comboAdd(ControlHandle control, const std::wstring& text) {
    auto* combo = widgetAs<QComboBox>(control);
    if (!combo) return;
    // An editable box keeps its typed text while entries are added.
    const QString typed = combo->lineEdit() ? combo->lineEdit()->text() : QString();
    combo->addItem(Detail::toQString(text));
    if (combo->lineEdit()) {
        setWholeText(combo->lineEdit(), typed);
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

std::vector<std::uint32_t> warningIconPixels(int size) {
    std::vector<std::uint32_t> pixels;
    if (size <= 0) return pixels;
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    if (icon.isNull()) return pixels;
    const QImage image = icon.pixmap(size, size)
                             .toImage()
                             .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    pixels.resize(std::size_t(size) * std::size_t(size));
    for (int y = 0; y < size; ++y)
        std::copy_n(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)), size,
                    pixels.data() + std::size_t(y) * std::size_t(size));
    return pixels;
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
    // The hand and the drag cursor are the system's own, loaded once like every other cursor.
    CursorHandle handle = 0;
    if (cursor != ControlCursor::Arrow && loadCursor(true, cursor == ControlCursor::Hand ? 32649 : 32652, handle)) {
        target->setCursor(*reinterpret_cast<QCursor*>(handle));
    } else {
        target->setCursor(Qt::ArrowCursor);
    }
}

ControlCursor controlCursor(ControlHandle control) {
    Record* record = recordOf(control);
    return record ? record->cursor : ControlCursor::Arrow;
}

void setControlCapture(ControlHandle control) {
    if (registry().captureHolder && registry().captureHolder != control)
        releaseControlCapture(registry().captureHolder);
    registry().captureHolder = control;
}

void releaseControlCapture(ControlHandle control) {
    if (registry().captureHolder != control) return;
    registry().captureHolder = 0;
    ControlEvent event;
    event.kind = ControlEvent::Kind::CaptureChanged;
    filterInput(control, event);
}

bool hasControlCapture(ControlHandle control) { return control && registry().captureHolder == control; }

void releaseAnyControlCapture() {
    if (const ControlHandle holder = registry().captureHolder) releaseControlCapture(holder);
}

}  // namespace Platform::Ui
