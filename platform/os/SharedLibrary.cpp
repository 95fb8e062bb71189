#include "platform/os/SharedLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <utility>

namespace Platform::Os {

namespace {

std::string lastLoaderError() {
    const char* text = dlerror();
    return text ? std::string(text) : std::string("unknown loader error");
}

}  // namespace

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

SharedLibrary::~SharedLibrary() { close(); }

bool SharedLibrary::open(const std::string& pathOrName) {
    close();
    error_.clear();
    if (pathOrName.empty() || pathOrName.find('\0') != std::string::npos) {
        error_ = "invalid library name";
        return false;
    }
    dlerror();
    handle_ = dlopen(pathOrName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        error_ = lastLoaderError();
        return false;
    }
    return true;
}

bool SharedLibrary::close() {
    if (!handle_) return true;
    dlerror();
    if (dlclose(std::exchange(handle_, nullptr)) == 0) return true;
    error_ = lastLoaderError();
    return false;
}

void* SharedLibrary::symbol(const char* name) {
    if (!handle_) {
        error_ = "library not open";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address) {
        error_ = lastLoaderError();
        return nullptr;
    }
    // The loader also finds the name in the libraries this one depends on. An export is the library's own
    // definition alone: a plug-in that links a library exporting RequiredVersion or InitializePlugin has not
    // exported them itself, and the host must not call that other library's functions in its place.
    link_map* own = nullptr;
    link_map* holder = nullptr;
    Dl_info info{};
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &own) != 0 || !own ||
        dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 || holder != own) {
        error_ = std::string(name) + ": not defined by the library itself";
        return nullptr;
    }
    return address;
}

std::string SharedLibrary::filePath() const {
    if (!handle_) return {};
    link_map* map = nullptr;
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    return map->l_name;
}

}  // namespace Platform::Os
