#pragma once
// The program-wide settings dialogs: cache sizes (applied at once), the common editing options, the file
// output options and the log thresholds. Each reads the live parameters into its items and writes them
// back only on OK; the parameters reach mobrix2.ini when the settings are saved. Over the main window.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

class CacheSizeDialog : public DialogTemplate {
public:
    static constexpr const wchar_t* kTitle = L"キャッシュサイズの設定";
    // The upper limits: the larger of 16384 and the installed memory, of 4096 and the video memory (MB).
    static std::int32_t memoryLimit();
    static std::int32_t vramLimit();
    bool show();
};

class GeneralSettingDialog : public DialogTemplate {
public:
    static constexpr const wchar_t* kTitle = L"共通操作の設定";
    bool show();
};

class OutputFileSettingDialog : public DialogTemplate {
public:
    static constexpr const wchar_t* kTitle = L"ファイル出力の設定";
    // "自動" and the RGB-to-YUV colour settings' names, in table order.
    static std::vector<std::wstring> colorSpaceEntries();
    bool show();
};

class LogSettingDialog : public DialogTemplate {
public:
    static constexpr const wchar_t* kTitle = L"ログの設定";
    bool show();
};

// The menus' entries: each dialog with its title; true on OK.
bool showCacheSizeDialog();
bool showGeneralSettingDialog();
bool showOutputFileSettingDialog();
bool showLogSettingDialog();

}  // namespace Dialog
