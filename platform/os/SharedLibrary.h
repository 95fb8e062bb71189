#pragma once
// A shared object loaded into the process: the engines the program does not link (the two Lua runtimes) and
// the native plug-ins. The library is opened with every symbol bound at once and none of its symbols made
// visible to later loads, so two libraries that export the same names (both Lua runtimes) live side by side.
// Move-only; the library is unloaded when the last owner goes.

#include <string>
#include <string_view>

namespace Platform::Os {

class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    ~SharedLibrary();

    // A name with a '/' is a file path; one without is a library name looked up on the system's library
    // path (how the Lua runtimes are found). False, with error() set and the object empty, when it fails.
    bool open(const std::string& pathOrName);
    // Unloads the library. False, with error() set, when the loader refuses; the object is empty in any case.
    bool close();

    bool isOpen() const { return handle_ != nullptr; }
    // The loader's own handle: what a plug-in is told is its module instance.
    void* handle() const { return handle_; }
    // The loader's text for the last failure of open(), close() or symbol().
    const std::string& error() const { return error_; }

    // The address of a symbol the library itself defines and exports, or null (error() set) when it does not:
    // a name that only a library it depends on defines is not its export.
    void* symbol(const char* name);

    template <typename Function>
    Function function(const char* name) {
        return reinterpret_cast<Function>(symbol(name));
    }

    // The full path of the file the loaded library came from ("" when closed or unknown).
    std::string filePath() const;

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace Platform::Os
