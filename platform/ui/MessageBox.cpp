/*
 * Asks the user a question in a modal QMessageBox and returns the button pressed as a
 * MessageBoxResult. The request's button set is expanded into an ordered list, which provides the
 * buttons to add and the meaning of the default index. An unattended run takes its answer from the
 * scripted-answer helper and logs it, without building a box. Otherwise the clicked button is
 * mapped back to its result, and a box that ended without a click falls back to the escape answer,
 * then to the default one.
 */
#include "platform/ui/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <map>

#include "platform/ui/Application.h"
#include "platform/ui/QtSupport.h"
#include "platform/ui/Unattended.h"

namespace Platform::Ui {

namespace {

// Supplies the answer's name for the unattended log line; None and values outside the enumeration
// both give "none".
const char* nameOf(MessageBoxResult result) {
    switch (result) {
        case MessageBoxResult::Ok:
            return "OK";
        case MessageBoxResult::Cancel:
            return "Cancel";
        case MessageBoxResult::Abort:
            return "Abort";
        case MessageBoxResult::Retry:
            return "Retry";
        case MessageBoxResult::Ignore:
            return "Ignore";
        case MessageBoxResult::Yes:
            return "Yes";
        case MessageBoxResult::No:
            return "No";
        case MessageBoxResult::None:
            break;
    }
    return "none";
}

// NoButton is only the fallback here: the sets from buttonsOf never contain None, so messageBox
// always adds a real button.
QMessageBox::StandardButton standardButtonOf(MessageBoxResult result) {
    switch (result) {
        case MessageBoxResult::Ok:
            return QMessageBox::Ok;
        case MessageBoxResult::Cancel:
            return QMessageBox::Cancel;
        case MessageBoxResult::Abort:
            return QMessageBox::Abort;
        case MessageBoxResult::Retry:
            return QMessageBox::Retry;
        case MessageBoxResult::Ignore:
            return QMessageBox::Ignore;
        case MessageBoxResult::Yes:
            return QMessageBox::Yes;
        case MessageBoxResult::No:
            return QMessageBox::No;
        case MessageBoxResult::None:
            break;
    }
    return QMessageBox::NoButton;
}

// The button that Escape and the close box press; None where the set has no way out but its buttons.
MessageBoxResult escapeAnswer(MessageBoxButtons buttons) {
    switch (buttons) {
        case MessageBoxButtons::Ok:
            return MessageBoxResult::Ok;
        case MessageBoxButtons::OkCancel:
        case MessageBoxButtons::YesNoCancel:
        case MessageBoxButtons::RetryCancel:
            return MessageBoxResult::Cancel;
        case MessageBoxButtons::AbortRetryIgnore:
        case MessageBoxButtons::YesNo:
            break;
    }
    return MessageBoxResult::None;
}

QMessageBox::Icon iconOf(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Error:
            return QMessageBox::Critical;
        case MessageBoxIcon::Question:
            return QMessageBox::Question;
        case MessageBoxIcon::Warning:
            return QMessageBox::Warning;
        case MessageBoxIcon::Information:
            return QMessageBox::Information;
        case MessageBoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

// The order matters beyond display, because defaultButton indexes this list.
std::vector<MessageBoxResult> buttonsOf(MessageBoxButtons buttons) {
    using R = MessageBoxResult;
    switch (buttons) {
        case MessageBoxButtons::Ok:
            return {R::Ok};
        case MessageBoxButtons::OkCancel:
            return {R::Ok, R::Cancel};
        case MessageBoxButtons::AbortRetryIgnore:
            return {R::Abort, R::Retry, R::Ignore};
        case MessageBoxButtons::YesNoCancel:
            return {R::Yes, R::No, R::Cancel};
        case MessageBoxButtons::YesNo:
            return {R::Yes, R::No};
        case MessageBoxButtons::RetryCancel:
            return {R::Retry, R::Cancel};
    }
    // Reached only by a value outside the enumeration. It keeps the list from ever being empty,
    // which defaultAnswer relies on when it calls front().
    return {R::Ok};
}

MessageBoxResult defaultAnswer(const MessageBoxRequest& request) {
    const std::vector<MessageBoxResult> buttons = buttonsOf(request.buttons);
    // For YesNo, index 1 gives No, while 2 or -1 gives Yes. Negative values must be caught before
    // the cast below, which would turn them into huge indexes.
    if (request.defaultButton < 0 || request.defaultButton >= static_cast<int>(buttons.size())) return buttons.front();
    return buttons[static_cast<std::size_t>(request.defaultButton)];
}

MessageBoxResult messageBox(const MessageBoxRequest& request) {
    // Off the main thread the caller gets None at once, with nothing shown or logged.
    if (!isMainThread()) return MessageBoxResult::None;
    if (isUnattended()) {
        const MessageBoxResult answer = Detail::takeScriptedBoxAnswer(request);
        Detail::logLine("message box [" + Detail::toQString(request.caption).toStdString() + "] " +
                        Detail::toQString(request.text).toStdString() + " -> " + nameOf(answer));
        return answer;
    }
    QMessageBox box(iconOf(request.icon), Detail::toQString(request.caption), Detail::toQString(request.text));
    box.setWindowModality(Qt::ApplicationModal);
    // Shown as it stands: file names and error texts that look like markup are neither formatted nor loaded.
    box.setTextFormat(Qt::PlainText);
    // Keyed by the button objects, which belong to the box, so the keys are good only while the
    // box lives.
    std::map<QAbstractButton*, MessageBoxResult> answers;
    for (MessageBoxResult result : buttonsOf(request.buttons)) {
        QAbstractButton* button = box.addButton(standardButtonOf(result));
        answers[button] = result;
        // The cast down is valid because addButton with a standard button creates a QPushButton.
        // In an Ok box the same button becomes both default and escape button.
        if (result == defaultAnswer(request)) box.setDefaultButton(static_cast<QPushButton*>(button));
        if (result == escapeAnswer(request.buttons)) box.setEscapeButton(button);
    }
    Detail::setTransientOwner(&box, request.owner);
    {
        // Ended from outside: no button clicked, the escape answer.
        Detail::ModalScope modal([&box] { box.reject(); });
        // Runs a nested event loop until the box closes. The lambda above refers to the box, so
        // the inner block ends the scope object while the box still exists.
        box.exec();
    }
    // Without a click the pointer is null, which is never a key, so the search fails. OkCancel
    // then yields Cancel, and YesNo with defaultButton 1 yields No.
    auto clicked = answers.find(box.clickedButton());
    if (clicked != answers.end()) return clicked->second;
    const MessageBoxResult way = escapeAnswer(request.buttons);
    return way == MessageBoxResult::None ? defaultAnswer(request) : way;
}

}  // namespace Platform::Ui
