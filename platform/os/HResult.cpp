/*
 * Translates in two steps: errno values become Windows error numbers through a switch, and those
 * numbers or HRESULTs become message texts through two constant tables. A refused open, for
 * example, goes from EACCES to 5, and messageOf gives "Access is denied." for 5 as well as for
 * 0x80070005. The tables are never changed, and the only outside state read is the calling
 * thread's errno, in lastError. A new error number needs its constant in the header, a row in the
 * table of texts and, if the C library reports it, a case in the switch.
 */
#include "platform/os/HResult.h"

#include <cerrno>

namespace Platform::Os {
namespace {

// A row of either table. In kErrorTexts the code is the plain error number, in kHResultTexts the
// whole 32-bit value; a row under the wrong form would not be found. The texts are literals, so
// pointers to them stay valid for the whole run.
struct CodeText {
    std::int32_t code;
    const char* text;
};

// The texts users know from the original platform, so that a dialog reads the same everywhere.
constexpr CodeText kErrorTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION,
     "The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_DEV_NOT_EXIST, "The specified network resource or device is no longer available."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_NEGATIVE_SEEK, "An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_BAD_EXE_FORMAT, "The file is not a valid application."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_FILE_TOO_LARGE, "The file size exceeds the limit allowed and cannot be saved."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_OPERATION_ABORTED,
     "The I/O operation has been aborted because of either a thread exit or an application request."},
    {ERROR_NO_UNICODE_TRANSLATION, "No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error."},
    {ERROR_TOO_MANY_LINKS, "An attempt was made to create more links on a file than the file system supports."},
    {ERROR_CANCELLED, "The operation was canceled by the user."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved by the system."},
};

// Holds only values outside the 0x8007 range. E_ACCESSDENIED, E_HANDLE, E_OUTOFMEMORY and
// E_INVALIDARG need no row, since their low 16 bits (5, 6, 14 and 87) lead to rows of kErrorTexts.
constexpr CodeText kHResultTexts[] = {
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_ABORT, "Operation aborted"},
    {E_FAIL, "Unspecified error"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_PENDING, "The data necessary to complete this operation is not yet available."},
    {DRAGDROP_E_NOTREGISTERED, "Trying to revoke a drop target that has not been registered"},
    {DRAGDROP_E_INVALIDHWND, "Invalid window handle"},
};

// A plain linear search, so rows may stand in any order; if a code appeared twice, the first row
// would win. Null means that the table has no such code, and messageOf depends on that to try
// further.
const char* find(const CodeText* begin, const CodeText* end, std::int32_t code) {
    for (const CodeText* entry = begin; entry != end; ++entry)
        if (entry->code == code) return entry->text;
    return nullptr;
}

}  // namespace

// Several errno values can share one result, so the mapping cannot be reversed. Each number
// returned here has a row in kErrorTexts and therefore a text. Before adding a case, check for
// aliases: on Linux EWOULDBLOCK equals EAGAIN and EOPNOTSUPP equals ENOTSUP, and a repeated case
// value does not compile.
std::int32_t errorFromErrno(int e) {
    switch (e) {
        case 0:
            return ERROR_SUCCESS;
        // The C library also reports ENOENT when a parent folder is missing, so that situation
        // gives 2 here, not 3.
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        // Some part of the path before the last is not a folder, so the path itself is at fault.
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        // A folder used where a file is needed counts as refused access, the same answer
        // removeFile gives for a folder.
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        // Says only that the name is taken, by a file or a folder. createDirectories examines
        // EEXIST itself, because it has to tell the two apart.
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EIO:
            return ERROR_IO_DEVICE;
        case EINVAL:
        // ESPIPE comes from positioning something that has no position, such as a pipe.
        case ESPIPE:
            return ERROR_INVALID_PARAMETER;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EBUSY:
            return ERROR_BUSY;
        // Typically the file is a program that is running and was to be opened for writing, which
        // comes closest to a file in use by another process.
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;
        // A lock request that does not wait reports a conflicting lock this way.
        case EAGAIN:
            return ERROR_LOCK_VIOLATION;
        case ENOSYS:
            return ERROR_CALL_NOT_IMPLEMENTED;
        case ENOTSUP:
            return ERROR_NOT_SUPPORTED;
        case EPIPE:
            return ERROR_BROKEN_PIPE;
        case ELOOP:
            return ERROR_CANT_RESOLVE_FILENAME;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case EFBIG:
        case EOVERFLOW:
            return ERROR_FILE_TOO_LARGE;
        case ENODEV:
        case ENXIO:
            return ERROR_DEV_NOT_EXIST;
        // An interrupted call ends up as an aborted operation; code that wants to retry on EINTR
        // must look at errno before mapping it.
        case EINTR:
        case ECANCELED:
            return ERROR_OPERATION_ABORTED;
        case ETIMEDOUT:
            return ERROR_TIMEOUT;
        case ENOEXEC:
            return ERROR_BAD_EXE_FORMAT;
        case EILSEQ:
            return ERROR_NO_UNICODE_TRANSLATION;
        case EMLINK:
            return ERROR_TOO_MANY_LINKS;
        case E2BIG:
            return ERROR_INSUFFICIENT_BUFFER;
        // An unknown value still gives a nonzero number, so a caller that tests for 0 cannot
        // mistake it for success.
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Call it directly after the failed call: later library calls may overwrite errno, and a
// successful one does not normally reset it to 0.
std::int32_t lastError() { return errorFromErrno(errno); }

// Accepts both forms of a code. One wrapped by hresultFromError is unwrapped to its low 16 bits,
// and a value from 0 to 0xFFFF is looked up as it is, so S_FALSE, being 1, gets the text of error
// 1.
std::string messageOf(HResult code) {
    // Unsigned, because HRESULT failures are negative as signed numbers and the masks below
    // compare bit patterns.
    const auto bits = static_cast<std::uint32_t>(code);
    const char* text = nullptr;
    if ((bits & 0xFFFF0000u) == 0x80070000u)
        text = find(std::begin(kErrorTexts), std::end(kErrorTexts), static_cast<std::int32_t>(bits & 0xFFFFu));
    else if (code >= 0 && code <= 0xFFFF)
        text = find(std::begin(kErrorTexts), std::end(kErrorTexts), code);
    // Reached with no text by values of neither form, such as E_FAIL (0x80004005), and by error
    // numbers without a row. The latter find nothing here either and end as "unknown error".
    if (!text) text = find(std::begin(kHResultTexts), std::end(kHResultTexts), code);
    return text ? text : "unknown error";
}

}  // namespace Platform::Os
