/*
 * Feeds scripted answers to unattended boxes and dialogs, records what they asked, and reads back
 * what a window shows. Answers queued by the script functions are popped oldest first in Detail,
 * where each use also leaves a record; the take functions of Testing hand the records over and
 * empty the queue. The picture and geometry functions go from the handle to its Qt widget or kept
 * image and work below the menu bar strip. The queues, the clipboard flag and the log sink are
 * plain globals without a lock.
 */
#include "platform/ui/TestHooks.h"

#include <QApplication>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <deque>

#include "platform/ui/Application.h"
#include "platform/ui/QtSupport.h"
#include "platform/ui/Unattended.h"
#include "platform/ui/Window.h"

namespace Platform::Ui {

namespace {

constexpr std::size_t kKeptRecords = 256;

std::function<void(const std::string&)> logSink;
std::deque<MessageBoxResult> boxAnswers;
std::deque<FileDialogResult> dialogAnswers;
std::deque<Testing::MessageBoxRecord> boxRecords;
std::deque<Testing::FileDialogRecord> dialogRecords;
bool clipboardHeldElsewhere = false;

// Drops from the front, so the 257th record pushes out the first and a long run without a take
// call stays bounded.
template <typename T>
void keep(std::deque<T>& records, T record) {
    records.push_back(std::move(record));
    while (records.size() > kKeptRecords) records.pop_front();
}

}  // namespace

void setLogSink(std::function<void(const std::string& text)> sink) { logSink = std::move(sink); }

namespace Detail {

// Runs the sink on the calling thread, which need not be the main one: the taskbar's connecting
// thread logs too, while it holds the launcher bus mutex.
void logLine(const std::string& text) {
    if (logSink) {
        logSink(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

// The scripted answer is popped before it is checked against the buttons, so one that does not fit
// is used up and the next box takes the one after it.
MessageBoxResult takeScriptedBoxAnswer(const MessageBoxRequest& request) {
    MessageBoxResult answer = defaultAnswer(request);
    if (!boxAnswers.empty()) {
        const MessageBoxResult scripted = boxAnswers.front();
        boxAnswers.pop_front();
        for (MessageBoxResult button : buttonsOf(request.buttons)) {
            if (button == scripted) answer = scripted;
        }
    }
    keep(boxRecords, Testing::MessageBoxRecord{request, answer, isWindowEnabled(request.owner)});
    return answer;
}

FileDialogResult takeScriptedDialogAnswer(const FileDialogRequest& request) {
    // With nothing scripted, the default-constructed result is the cancel answer.
    FileDialogResult answer;
    if (!dialogAnswers.empty()) {
        answer = dialogAnswers.front();
        dialogAnswers.pop_front();
    }
    keep(dialogRecords, Testing::FileDialogRecord{request, answer, isWindowEnabled(request.owner)});
    return answer;
}

// For a dialog whose answer is already known: it adds a record and leaves the scripted answers
// queued.
void recordDialog(const FileDialogRequest& request, const FileDialogResult& answer) {
    keep(dialogRecords, Testing::FileDialogRecord{request, answer, isWindowEnabled(request.owner)});
}

bool clipboardHeld() { return clipboardHeldElsewhere; }

}  // namespace Detail

namespace Testing {

std::vector<std::uint32_t> grabWindow(WindowHandle window, int* width, int* height) {
    std::vector<std::uint32_t> pixels;
    *width = *height = 0;
    QWidget* target = Detail::widgetOf(window);
    if (!target) return pixels;
    // Below the menu bar, where the client area starts.
    const int top = Detail::clientTop(window);
    // Must come before the grab, which paints the widget: the mark makes that paint run the
    // procedure instead of showing the kept image.
    Detail::markWindowStale(window);
    // The height is held at 0 for a window shorter than its menu bar: 10 high with a bar of 20
    // would otherwise give -10.
    const QImage image = target->grab(QRect(0, top, target->width(), std::max(target->height() - top, 0)))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    *width = image.width();
    *height = image.height();
    pixels.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        // In ARGB32 each pixel is one 32-bit value, so a row copies straight into the vector;
        // going through constScanLine keeps this independent of the row stride.
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        pixels.insert(pixels.end(), row, row + image.width());
    }
    return pixels;
}

std::vector<std::uint32_t> shownWindowImage(WindowHandle window, int* width, int* height) {
    std::vector<std::uint32_t> pixels;
    // A null image stays null when converted and gives 0 by 0 with no pixels.
    const QImage image = Detail::keptWindowImage(window).convertToFormat(QImage::Format_ARGB32);
    *width = image.width();
    *height = image.height();
    pixels.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        pixels.insert(pixels.end(), row, row + image.width());
    }
    return pixels;
}

int interfaceFontPixelHeight() {
    if (!ensureApplication()) return 0;
    // QFontInfo tells the size of the font really in use, also when the font was set in points,
    // where QFont::pixelSize would give -1.
    return QFontInfo(QApplication::font()).pixelSize();
}

std::vector<std::uint32_t> windowIcon(WindowHandle window, int* width, int* height) {
    std::vector<std::uint32_t> pixels;
    // Read before the next line clears it, as *width carries the wanted size in and the real one
    // out.
    const int size = *width;
    *width = *height = 0;
    QWidget* target = Detail::widgetOf(window);
    if (!target || target->windowIcon().isNull()) return pixels;
    // The icon may yield a smaller picture than asked for, so the sizes come from the image.
    const QImage image =
        target->windowIcon().pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
    *width = image.width();
    *height = image.height();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        pixels.insert(pixels.end(), row, row + image.width());
    }
    return pixels;
}

Rect currentClientGeometry(WindowHandle window) {
    QWidget* target = Detail::widgetOf(window);
    if (!target) return Rect{};
    const int top = Detail::clientTop(window);
    const QRect g = target->geometry();
    // With y 100, height 400 and a bar of 20, the client area is at y 120 with height 380.
    return Rect{g.x(), g.y() + top, g.width(), std::max(g.height() - top, 0)};
}

std::wstring shownWindowTitle(WindowHandle window) {
    QWidget* target = Detail::widgetOf(window);
    // The title comes from the native window rather than the widget; the handle is null until Qt
    // has created that window.
    const QWindow* shown = target ? target->windowHandle() : nullptr;
    return shown ? Detail::fromQString(shown->title()) : std::wstring();
}

PaintRecord paintRecord(WindowHandle window) { return Detail::paintRecord(window); }

void scriptMessageBoxAnswer(MessageBoxResult answer) { boxAnswers.push_back(answer); }
void scriptFileDialogAnswer(FileDialogResult answer) { dialogAnswers.push_back(std::move(answer)); }

std::vector<MessageBoxRecord> takeMessageBoxes() {
    std::vector<MessageBoxRecord> taken(boxRecords.begin(), boxRecords.end());
    boxRecords.clear();
    return taken;
}

std::vector<FileDialogRecord> takeFileDialogs() {
    std::vector<FileDialogRecord> taken(dialogRecords.begin(), dialogRecords.end());
    dialogRecords.clear();
    return taken;
}

void holdClipboard(bool held) { clipboardHeldElsewhere = held; }
bool clipboardHeld() { return clipboardHeldElsewhere; }

// The log sink is kept, as it belongs to the program's setup rather than to one test.
void reset() {
    boxAnswers.clear();
    dialogAnswers.clear();
    boxRecords.clear();
    dialogRecords.clear();
    clipboardHeldElsewhere = false;
}

}  // namespace Testing

}  // namespace Platform::Ui
