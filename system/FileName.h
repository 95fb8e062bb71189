#pragma once
// Path variables and the small path functions every file reader and writer uses.
//
// Files and folders of the program are named with a leading path variable, "%AppData%/style.conf",
// "%Plugin%\*.mbx2"; expand() turns such a path into a real one. The variables:
//   %AppInstall%  the folder of the program file (default settings, scripts, preset.params)
//   %AppData%     "data" inside %AppInstall% when that folder exists (a self-contained installation),
//                 otherwise "mobrix2" inside the user's data folder ($XDG_DATA_HOME or ~/.local/share)
//   %Plugin% %Script% %Default% %Alias% %Preset% %Figure% %Transition% %Language% %Backup% %Log% %Package%
//                 the folders of those names inside %AppData%
// The list is built, and the data folders are created, on the first expansion of a path with a leading
// variable; tests and tools may build it for another program folder or set variables themselves.
//
// Separators: paths read from files or typed by users may use "\" as well as "/"; the path functions split
// at both, and expand() writes "/" only. (So "\" cannot be part of a file name in this program.)
//
// Thread-safe. The list is meant to be filled once at start-up, before workers run; reads take a shared lock.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace System {

class FileName {
public:
    // Replaces a leading path variable, and every later occurrence of the same variable, by its folder, and
    // turns "\" into "/". An undefined or malformed variable ("%Foo%", "%%") stays as written, and only a
    // variable at the very start is looked up. Expanding twice is harmless. Throws when building the list
    // fails (the path is then unchanged).
    static void expand(std::wstring& path);
    // The expanded copy of a path.
    static std::wstring expanded(std::wstring path) {
        expand(path);
        return path;
    }

    // Fills the list for the running program and creates the data folders (expand() calls it).
    static void initializeVariableList();
    // The same for another program folder (a test's or a tool's): the data folder rule applies to it.
    static void initializeVariableList(const std::wstring& installFolder);
    // The same with a given data folder (a test's temporary folder), created with its sub-folders; an empty
    // one follows the rule.
    static void initializeVariableList(const std::wstring& installFolder, const std::wstring& dataFolder);
    // Sets one variable ("%Name%", with both percent signs; case matters). The folder is used as given.
    static void setVariable(const std::wstring& name, const std::wstring& folder);
    // Empties the list; the next expansion builds it again.
    static void clearVariableList();
    // The folder of a variable, or an empty text when it is not set.
    static std::wstring getVariable(const std::wstring& name);

    static bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
    // Turns every "\" into "/".
    static void normalizeSeparators(std::wstring& path);

    // The text before the last separator; empty when there is none (C:\a\b.txt gives C:\a, C:\ gives C:).
    static std::wstring getDirectory(std::wstring_view path);
    // The file name without its folder and its last extension (C:\a\b.tar.gz gives b.tar; .txt gives "").
    static std::wstring getStem(std::wstring_view path);
    // The text after the last "." of the file name, with A-Z turned to a-z; empty when the name has none.
    static std::wstring getExtension(std::wstring_view path);
    // The expanded path; a relative one is taken from the current folder (a path typed in a shell) and
    // written without "." and ".." parts. Left relative when the current folder cannot be read.
    static std::wstring getAbsolutePath(const std::wstring& path);

    // folder + name + "_YYYY-MM-DD_hh-mm-ss-mmm" (local time) + "." + extension, expanded. The name and the
    // stamp keep at most 259 characters.
    static std::wstring makeTimeStampName(const std::wstring& folder, const std::wstring& name,
                                          const std::wstring& extension);
    static std::wstring makeTimeStampName(const std::wstring& folder, const std::wstring& name,
                                          const std::wstring& extension, std::chrono::system_clock::time_point time);

    // File-dialog filters: pairs of a description and a pattern list ("*.png;*.jpg"), each part ended by a
    // NUL, the whole ended by an empty part. A pattern "*.ext" names the extension ext.
    //
    // Every named extension in filter order, lower-cased; empty ones and "*" (from "*.*") left out.
    static std::vector<std::wstring> getFilterExtensions(const std::wstring& filter);
    // The number, from 1, of the first pair naming the extension of path (a path without extension
    // matches "*."); 0 when none does.
    static std::int32_t findFilterIndex(const std::wstring& filter, std::wstring_view path);
    // Whether the file dialog lists path under one of the filter's pairs: a pair names its extension, or
    // a pattern is "*.*" or "*", which list every file, with an extension or without.
    static bool filterTakesFile(const std::wstring& filter, std::wstring_view path);
    // The lower-cased extension named by the first naming pattern of pair index (from 0; "*" for "*.*");
    // empty when there is no such pair or it names none.
    static std::wstring getFilterExtension(const std::wstring& filter, std::int32_t index);
};

}  // namespace System
