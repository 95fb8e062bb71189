#include "platform/ui/FileDrop.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <unordered_map>

#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace {

// The drop target of one window: a filter on its widget that turns the toolkit's drag events into the
// receiver's over, drop and leave.
class DropFilter : public QObject {
public:
    DropFilter(QWidget* host, FileDropReceiver receiver) : host_(host), receiver_(std::move(receiver)) {
        wasAccepting_ = host->acceptDrops();
        host->setAcceptDrops(true);
        host->installEventFilter(this);
    }
    ~DropFilter() override { detach(); }

    // The window stops taking drops here; the filter itself may still be answering one of its events.
    void detach() {
        receiver_ = nullptr;
        files_.clear();
        if (!host_) return;
        host_->removeEventFilter(this);
        host_->setAcceptDrops(wasAccepting_);
        host_ = nullptr;
    }
    bool reporting() const { return reporting_ > 0; }
    DropFilter(const DropFilter&) = delete;
    DropFilter& operator=(const DropFilter&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != host_) return false;
        switch (event->type()) {
            case QEvent::DragEnter: {
                auto* drag = static_cast<QDragEnterEvent*>(event);
                files_ = localFiles(drag->mimeData());
                if (files_.empty()) {
                    // Nothing of ours: no effect, and no further moves of this drag.
                    drag->ignore();
                    return true;
                }
                // The receiver hears of the drag even when its source allows no copy, which may change as
                // the drag goes on.
                const bool taken = report(FileDragPhase::Over, drag->position().toPoint()) && copyAllowed(*drag);
                // The entry is taken either way so that the moves keep coming; the effect tells the desktop.
                drag->setDropAction(taken ? Qt::CopyAction : Qt::IgnoreAction);
                drag->accept();
                return true;
            }
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (files_.empty()) {
                    drag->ignore();
                    return true;
                }
                answer(*drag, report(FileDragPhase::Over, drag->position().toPoint()) && copyAllowed(*drag));
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                if (files_.empty()) {
                    drop->ignore();
                    return true;
                }
                if (!copyAllowed(*drop)) {
                    // Nothing can be copied: the drag is over without a drop, as a refused one is.
                    files_.clear();
                    report(FileDragPhase::Leave, QPoint());
                    drop->ignore();
                    return true;
                }
                const bool taken = report(FileDragPhase::Drop, drop->position().toPoint());
                // A receiver that ended this target has no hover left to end.
                if (receiver_) {
                    files_.clear();
                    report(FileDragPhase::Leave, QPoint());
                }
                answer(*drop, taken);
                return true;
            }
            case QEvent::DragLeave:
                if (!files_.empty()) {
                    files_.clear();
                    report(FileDragPhase::Leave, QPoint());
                }
                event->accept();
                return true;
            default:
                return false;
        }
    }

private:
    static std::vector<std::wstring> localFiles(const QMimeData* data) {
        std::vector<std::wstring> files;
        if (!data || !data->hasUrls()) return files;
        for (const QUrl& url : data->urls()) {
            const QString path = localPath(url);
            if (!path.isEmpty()) files.push_back(Detail::fromQString(path));
        }
        return files;
    }

    // The absolute path a file URL names on this machine, or empty. "localhost" is this machine as much as
    // no host is; a file on another host, or a path without its root, would read some other local file.
    static QString localPath(const QUrl& url) {
        if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) return {};
        const QString host = url.host();
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) return {};
        const QString path = url.path(QUrl::FullyDecoded);
        if (!path.startsWith(QLatin1Char('/'))) return {};
        return path;
    }

    // A copy is the only effect ever offered: the toolkit would turn it into the source's default effect
    // when the source allows none, and a source that sees its move taken deletes the files.
    static bool copyAllowed(const QDropEvent& event) { return (event.possibleActions() & Qt::CopyAction) != 0; }

    static void answer(QDropEvent& event, bool taken) {
        if (taken) {
            event.setDropAction(Qt::CopyAction);
            event.accept();
        } else {
            event.ignore();
        }
    }

    bool report(FileDragPhase phase, QPoint local) {
        if (!receiver_ || !host_) return false;
        const QPoint global = phase == FileDragPhase::Leave ? QPoint() : host_->mapToGlobal(local);
        // A copy: the receiver may revoke this target.
        const FileDropReceiver receiver = receiver_;
        bool taken = false;
        const std::vector<std::wstring> files = files_;
        ++reporting_;
        Detail::runGuarded([&] { taken = receiver(phase, files, global.x(), global.y()); });
        --reporting_;
        return taken;
    }

    QPointer<QWidget> host_;
    FileDropReceiver receiver_;
    std::vector<std::wstring> files_;
    bool wasAccepting_ = false;
    int reporting_ = 0;
};

std::unordered_map<WindowHandle, std::unique_ptr<DropFilter>>& targets() {
    static std::unordered_map<WindowHandle, std::unique_ptr<DropFilter>> map;
    return map;
}

// Ends the window's target. One that is answering its own event (its receiver revoked or replaced it)
// goes when that event is over.
bool retireTarget(WindowHandle window) {
    const auto found = targets().find(window);
    if (found == targets().end()) return false;
    std::unique_ptr<DropFilter> filter = std::move(found->second);
    targets().erase(found);
    filter->detach();
    if (filter->reporting()) filter.release()->deleteLater();
    return true;
}

std::unique_ptr<QMimeData> dragData(const std::vector<std::wstring>& urls) {
    auto data = std::make_unique<QMimeData>();
    if (urls.empty()) {
        data->setText(QStringLiteral("dragged text"));
        return data;
    }
    QList<QUrl> list;
    for (const std::wstring& url : urls) list.push_back(QUrl(Detail::toQString(url)));
    data->setUrls(list);
    return data;
}

// The toolkit delivers a desktop drag to the native window, which routes it to the widget under the point
// that takes drops; the synthesised events take that same route.
QObject* dragReceiver(QWidget* host) {
    QWidget* top = host->window();
    if (QWindow* native = top ? top->windowHandle() : nullptr) return native;
    return host;
}

Qt::DropActions sourceActions(unsigned allowed) {
    Qt::DropActions actions;
    if (allowed & Testing::SourceCopy) actions |= Qt::CopyAction;
    if (allowed & Testing::SourceMove) actions |= Qt::MoveAction;
    if (allowed & Testing::SourceLink) actions |= Qt::LinkAction;
    return actions;
}

Testing::DragAnswer answerOf(const QDropEvent& event) {
    const bool accepted = event.isAccepted();
    const Qt::DropAction action = event.dropAction();
    return Testing::DragAnswer{accepted, accepted && action == Qt::CopyAction,
                               accepted && (action == Qt::MoveAction || action == Qt::LinkAction)};
}

}  // namespace

Os::HResult registerFileDrop(WindowHandle window, FileDropReceiver receiver) {
    QWidget* host = Detail::widgetOf(window);
    if (!host) return Os::DRAGDROP_E_INVALIDHWND;
    retireTarget(window);
    targets().emplace(window, std::make_unique<DropFilter>(host, std::move(receiver)));
    return Os::S_OK;
}

Os::HResult revokeFileDrop(WindowHandle window) {
    return retireTarget(window) ? Os::S_OK : Os::DRAGDROP_E_NOTREGISTERED;
}

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

DragAnswer dragEnter(WindowHandle window, const std::vector<std::wstring>& urls, int x, int y, unsigned allowed) {
    QWidget* host = Detail::widgetOf(window);
    if (!host) return {};
    const auto data = dragData(urls);
    QDragEnterEvent event(QPoint(x, y + Detail::clientTop(window)), sourceActions(allowed), data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(dragReceiver(host), &event);
    return answerOf(event);
}

DragAnswer dragMove(WindowHandle window, const std::vector<std::wstring>& urls, int x, int y, unsigned allowed) {
    QWidget* host = Detail::widgetOf(window);
    if (!host) return {};
    const auto data = dragData(urls);
    QDragMoveEvent event(QPoint(x, y + Detail::clientTop(window)), sourceActions(allowed), data.get(), Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(dragReceiver(host), &event);
    return answerOf(event);
}

DragAnswer dragDrop(WindowHandle window, const std::vector<std::wstring>& urls, int x, int y, unsigned allowed) {
    QWidget* host = Detail::widgetOf(window);
    if (!host) return {};
    const auto data = dragData(urls);
    QDropEvent event(QPointF(x, y + Detail::clientTop(window)), sourceActions(allowed), data.get(), Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(dragReceiver(host), &event);
    return answerOf(event);
}

void dragLeave(WindowHandle window) {
    QWidget* host = Detail::widgetOf(window);
    if (!host) return;
    QDragLeaveEvent event;
    QApplication::sendEvent(dragReceiver(host), &event);
}

}  // namespace Platform::Ui::Testing
