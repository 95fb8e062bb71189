#include "platform/ui/Desktop.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/ui/Application.h"

namespace Platform::Ui {

namespace {

std::vector<std::wstring>& opened() {
    static std::vector<std::wstring> urls;
    return urls;
}

bool open(const QUrl& url) {
    if (!url.isValid()) return false;
    if (isUnattended()) {
        opened().push_back(url.toString().toStdWString());
        return true;
    }
    return ensureApplication() && QDesktopServices::openUrl(url);
}

}  // namespace

bool openFolder(const std::wstring& path) { return open(QUrl::fromLocalFile(QString::fromStdWString(path))); }

bool openUrl(const std::wstring& url) { return open(QUrl(QString::fromStdWString(url), QUrl::StrictMode)); }

namespace Testing {

std::vector<std::wstring> takeOpenedUrls() {
    std::vector<std::wstring> urls;
    urls.swap(opened());
    return urls;
}

}  // namespace Testing

}  // namespace Platform::Ui
