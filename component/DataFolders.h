#pragma once
// The program's data folders as the menus offer them ("アプリケーションデータ" sub-menus of the Etc menu and
// of the media explorer): the label and the folder's path variable.

#include <array>

namespace Component {

struct DataFolder {
    const wchar_t* label;
    const wchar_t* folder;  // a path variable and a separator, expanded by System::FileName
};

inline constexpr std::array<DataFolder, 11> kDataFolders = {{
    {L"アプリケーションデータフォルダ", L"%AppData%\\"},
    {L"スクリプトフォルダ", L"%Script%\\"},
    {L"プラグインフォルダ", L"%Plugin%\\"},
    {L"図形ファイルフォルダ", L"%Figure%\\"},
    {L"遷移画像ファイルフォルダ", L"%Transition%\\"},
    {L"エイリアスファイルフォルダ", L"%Alias%\\"},
    {L"オブジェクトプリセットフォルダ", L"%Preset%\\"},
    {L"初期値・プリセットフォルダ", L"%Default%\\"},
    {L"バックアップファイルフォルダ", L"%Backup%\\"},
    {L"ログファイルフォルダ", L"%Log%\\"},
    {L"言語ファイルフォルダ", L"%Language%\\"},
}};

}  // namespace Component
