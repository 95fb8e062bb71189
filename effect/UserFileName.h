#pragma once
// The check that every name a user types for a file of his own (preset names and labels, palette names)
// passes before it becomes part of a file name: the name must stay a plain file name inside its folder and
// read back as the same name. Main thread or any thread: pure functions.

#include <string>

namespace Effect {

class UserFileName {
public:
    // What is wrong with a name as part of a file name, as a message for the user; empty when it is usable.
    // Refused: an empty name, a path separator ("/" or "\"), "..", control characters and the characters
    // that file names cannot hold on every system (: * ? " < > |), and a point at either end (hidden files);
    // with allowPoint false any "." at all, for names that are read back from a file name by its points.
    static std::wstring problem(const std::wstring& name, bool allowPoint);
    // The error text shown for a refused name: "Invalid <what>. [<name>]\n\n<problem>".
    static std::wstring message(const wchar_t* what, const std::wstring& name, const std::wstring& problem);
};

}  // namespace Effect
