/*
 * Builds a new zip archive through libzip. create() starts it, addFile() and addFolder() queue
 * entries, and commit() writes them all; State holds the handle between these calls, and while it
 * is null the adding calls and commit() return E_HANDLE. After commit(), whether it worked or not,
 * create() is needed before anything more can be added.
 */
#include "platform/zip/ZipWriter.h"

#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/zip/ZipError.h"

namespace Platform::Zip {

using namespace Platform::Os;

namespace {

constexpr std::uint32_t kWindowsHiddenAttribute = 0x02;
constexpr std::uint32_t kWindowsFolderAttribute = 0x10;
constexpr std::uint32_t kWindowsArchiveAttribute = 0x20;

}  // namespace

struct Writer::State {
    zip_t* archive = nullptr;
};

Writer::Writer() : state_(std::make_unique<State>()) {}

Writer::~Writer() {
    if (state_->archive != nullptr) zip_discard(state_->archive);
}

HResult Writer::create(const std::string& path) {
    // An archive started earlier and not committed is dropped together with its entries.
    if (state_->archive != nullptr) {
        zip_discard(state_->archive);
        state_->archive = nullptr;
    }
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // errno is read at once, before another call can change it.
    if (archive == nullptr) return hresultOfCode(error, errno);
    state_->archive = archive;
    return S_OK;
}

namespace {

HResult setAttributes(zip_t* archive, zip_int64_t index, std::uint32_t attributes) {
    if (zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_DOS, attributes) !=
        0) {
        return hresultOf(zip_get_error(archive));
    }
    return S_OK;
}

}  // namespace

HResult Writer::addFile(const std::string& name, const std::string& bytes, bool hidden, bool legacyName) {
    zip_t* archive = state_->archive;
    if (archive == nullptr) return E_HANDLE;
    // The source takes its own copy: libzip reads it only when the archive is committed.
    void* copy = nullptr;
    // Empty contents keep a null pointer with length 0, which libzip accepts as an empty source.
    if (!bytes.empty()) {
        copy = std::malloc(bytes.size());
        if (copy == nullptr) return E_OUTOFMEMORY;
        std::memcpy(copy, bytes.data(), bytes.size());
    }
    // The last argument, 1, makes the source free the copy. Until the source exists the copy is
    // still freed by hand, as below.
    zip_source_t* source = zip_source_buffer(archive, copy, bytes.size(), 1);
    if (source == nullptr) {
        std::free(copy);
        return hresultOf(zip_get_error(archive));
    }
    // Adding a name that is already there replaces that entry instead of failing.
    const zip_flags_t flags = ZIP_FL_OVERWRITE | (legacyName ? ZIP_FL_ENC_CP437 : ZIP_FL_ENC_UTF_8);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, flags);
    if (index < 0) {
        // zip_file_add takes the source over only on success. Freeing the source also frees the
        // copy, so there is no separate free here.
        zip_source_free(source);
        return hresultOf(zip_get_error(archive));
    }
    // A hidden file gets 0x20 | 0x02 = 0x22. Marked as made on DOS by setAttributes, it is read
    // back as hidden by Archive::entryInfo.
    return setAttributes(archive, index, kWindowsArchiveAttribute | (hidden ? kWindowsHiddenAttribute : 0));
}

HResult Writer::addFolder(const std::string& name, bool hidden) {
    zip_t* archive = state_->archive;
    if (archive == nullptr) return E_HANDLE;
    // Unlike addFile, a name that is already there is an error.
    const zip_int64_t index = zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
    if (index < 0) return hresultOf(zip_get_error(archive));
    return setAttributes(archive, index, kWindowsFolderAttribute | (hidden ? kWindowsHiddenAttribute : 0));
}

HResult Writer::commit() {
    zip_t* archive = state_->archive;
    if (archive == nullptr) return E_HANDLE;
    // A failed zip_close leaves the handle allocated, so it is discarded here, after its error has
    // been read. A successful one has already freed the handle, which then only needs to be
    // forgotten.
    if (zip_close(archive) != 0) {
        const HResult hr = hresultOf(zip_get_error(archive));
        zip_discard(archive);
        state_->archive = nullptr;
        return hr;
    }
    state_->archive = nullptr;
    return S_OK;
}

}  // namespace Platform::Zip
