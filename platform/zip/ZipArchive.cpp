/*
 * Reads zip archives through libzip. An Archive owns the library handle and an EntryStream owns a
 * handle to one entry, taken from the Archive's State; a null handle means closed, and both
 * destructors go through close(). A caller opens the archive, walks the indexes below entryCount()
 * with entryInfo(), and opens a stream by the same index. libzip's failures pass through hresultOf
 * while the error object or handle that holds them is still alive.
 */
#include "platform/zip/ZipArchive.h"

#include <iconv.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstring>

#include "platform/zip/ZipError.h"

namespace Platform::Zip {

using namespace Platform::Os;

namespace {

constexpr std::uint32_t kWindowsHiddenAttribute = 0x02;

// Converts legacy bytes from code page 932; false when they are not valid there.
bool fromCodePage932(const std::string& raw, std::string& out) {
    // The result is sized for the worst case before the single iconv call, so running out of room
    // is not expected. The two bytes 82 A0 get 2 * 4 + 4 = 12 bytes of room, become three bytes of
    // UTF-8, leave outLeft at 9, and the string is cut to 3. out changes only on success.
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string result(raw.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(raw.data());
    std::size_t inLeft = raw.size();
    char* outPtr = result.data();
    std::size_t outLeft = result.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0) return false;
    result.resize(result.size() - outLeft);
    out = std::move(result);
    return true;
}

}  // namespace

struct Archive::State {
    zip_t* archive = nullptr;
};

Archive::Archive() : state_(std::make_unique<State>()) {}

Archive::~Archive() { close(); }

HResult Archive::open(const std::string& path, OpenStep& failedStep) {
    close();
    // Set ahead of each step, so every early return already names the step that failed; after
    // success the value has no meaning.
    failedStep = OpenStep::File;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return hresultFromError(lastError());
    if (S_ISDIR(info.st_mode)) return hresultFromError(ERROR_DIRECTORY);
    failedStep = OpenStep::Archive;
    // Through a file source, so that a failure keeps its system error (missing file, no permission).
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
    zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        // libzip takes over the source only when the open succeeds; after a failure it still has
        // to be freed here.
        if (source != nullptr) zip_source_free(source);
        const HResult hr = hresultOf(&error);
        zip_error_fini(&error);
        return hr;
    }
    zip_error_fini(&error);
    state_->archive = archive;
    return S_OK;
}

void Archive::close() {
    if (state_->archive != nullptr) {
        zip_discard(state_->archive);  // read-only: nothing to write back
        // Cleared so that a second close(), or the destructor after it, does not discard the
        // handle twice.
        state_->archive = nullptr;
    }
}

bool Archive::isOpen() const { return state_->archive != nullptr; }

std::uint64_t Archive::entryCount() const {
    if (state_->archive == nullptr) return 0;
    const zip_int64_t n = zip_get_num_entries(state_->archive, 0);
    return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

HResult Archive::entryInfo(std::uint64_t index, EntryInfo& out) const {
    zip_t* archive = state_->archive;
    if (archive == nullptr) return E_HANDLE;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, ZIP_FL_ENC_RAW, &stat) != 0) return hresultOf(zip_get_error(archive));
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    const char* guessed = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (raw == nullptr || guessed == nullptr) return hresultOf(zip_get_error(archive));
    // Filled locally and moved out at the end, so a failed call leaves out as it was.
    EntryInfo info;
    // libzip leaves UTF-8 (flagged or valid) alone and reads anything else as code page 437.
    if (std::strcmp(raw, guessed) == 0 || !fromCodePage932(raw, info.name)) info.name = guessed;
    info.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    info.folder = !info.name.empty() && (info.name.back() == '/' || info.name.back() == '\\');
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // A failure here does not fail the call: the entry just counts as not hidden.
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) == 0) {
        // The attribute bits depend on the system that made the entry, so 0x02 means hidden only
        // for these three.
        const bool windowsAttributes =
            opsys == ZIP_OPSYS_DOS || opsys == ZIP_OPSYS_WINDOWS_NTFS || opsys == ZIP_OPSYS_VFAT;
        info.hidden = windowsAttributes && (attributes & kWindowsHiddenAttribute) != 0;
    }
    out = std::move(info);
    return S_OK;
}

struct EntryStream::State {
    zip_file_t* file = nullptr;
};

EntryStream::EntryStream() : state_(std::make_unique<State>()) {}

EntryStream::~EntryStream() { close(); }

HResult EntryStream::open(Archive& archive, std::uint64_t index) {
    close();
    zip_t* za = archive.state_->archive;
    if (za == nullptr) return E_HANDLE;
    zip_file_t* file = zip_fopen_index(za, index, 0);
    if (file == nullptr) return hresultOf(zip_get_error(za));
    state_->file = file;
    return S_OK;
}

void EntryStream::close() {
    if (state_->file != nullptr) {
        zip_fclose(state_->file);
        state_->file = nullptr;
    }
}

HResult EntryStream::read(void* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    if (state_->file == nullptr) return E_HANDLE;
    // May deliver fewer bytes than asked for; callers go on until got is 0.
    const zip_int64_t n = zip_fread(state_->file, buffer, size);
    if (n < 0) return hresultOf(zip_file_get_error(state_->file));
    got = static_cast<std::size_t>(n);
    return S_OK;
}

}  // namespace Platform::Zip
