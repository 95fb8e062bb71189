#pragma once
// Handing a folder or a web address to the desktop: the user's file manager or browser opens it. No
// command line is built, so no text of a path can become a command. In unattended runs nothing is opened;
// the requests are recorded for the tests instead. Main thread only.

#include <string>
#include <vector>

namespace Platform::Ui {

// A local folder (or file), opened as a file URL; false when the desktop refused it.
bool openFolder(const std::wstring& path);
// A web address; false when the desktop refused it.
bool openUrl(const std::wstring& url);

namespace Testing {

// The URLs handed to the desktop (folders as file URLs) since the last call, oldest first.
std::vector<std::wstring> takeOpenedUrls();

}  // namespace Testing

}  // namespace Platform::Ui
