// The message box on a real display: its text is shown as it stands, as plain text, so a file name or an
// error that looks like markup ("<b>", "<img src=…>") is neither formatted nor loaded. Needs an X display:
// it runs only on a virtual one (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

namespace {

using namespace Platform::Ui;

TEST(MessageBoxTest, TheTextIsShownAsPlainText) {
    ASSERT_TRUE(ensureApplication());
    ASSERT_FALSE(isUnattended()) << "the real box is built on a display only";
    const std::wstring text = L"<b>clip</b>.png\n<img src=\"/etc/hostname\">";
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    bool seen = false;
    // Looks at the box once its modal loop runs, then closes it as its Escape key would.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = true;
        format = box->textFormat();
        shown = box->text();
        box->reject();
    });
    poll.start(20);
    MessageBoxRequest request;
    request.text = text;
    request.caption = L"Mobrix Tavlek2";
    request.buttons = MessageBoxButtons::Ok;
    request.icon = MessageBoxIcon::Error;
    EXPECT_EQ(messageBox(request), MessageBoxResult::Ok);
    poll.stop();
    ASSERT_TRUE(seen) << "no box was shown";
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown.toStdWString(), text);
}

}  // namespace
