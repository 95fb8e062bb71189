#pragma once
// The program's error codes: HRESULT-like 32-bit values and the Windows error numbers that error texts
// print (2 file not found, 5 access denied, 183 already exists ...), so that logs and dialogs read the same
// on every platform. errno values of the C library are mapped to those numbers here, and only here.
// Thread-safe: pure functions and constants.

#include <cstdint>
#include <string>

namespace Platform::Os {

using HResult = std::int32_t;

// HRESULT values.
inline constexpr HResult S_OK = 0;
inline constexpr HResult S_FALSE = 1;
inline constexpr HResult E_NOTIMPL = static_cast<HResult>(0x80004001);
inline constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002);
inline constexpr HResult E_POINTER = static_cast<HResult>(0x80004003);
inline constexpr HResult E_ABORT = static_cast<HResult>(0x80004004);
inline constexpr HResult E_FAIL = static_cast<HResult>(0x80004005);
inline constexpr HResult E_UNEXPECTED = static_cast<HResult>(0x8000FFFF);
inline constexpr HResult E_PENDING = static_cast<HResult>(0x8000000A);
inline constexpr HResult E_ACCESSDENIED = static_cast<HResult>(0x80070005);
inline constexpr HResult E_HANDLE = static_cast<HResult>(0x80070006);
inline constexpr HResult E_OUTOFMEMORY = static_cast<HResult>(0x8007000E);
inline constexpr HResult E_INVALIDARG = static_cast<HResult>(0x80070057);
// Drop targets: revoking a window that has none, making one for a window that does not exist.
inline constexpr HResult DRAGDROP_E_NOTREGISTERED = static_cast<HResult>(0x80040100);
inline constexpr HResult DRAGDROP_E_INVALIDHWND = static_cast<HResult>(0x80040102);

// Windows error numbers ("platform errors").
inline constexpr std::int32_t ERROR_SUCCESS = 0;
inline constexpr std::int32_t ERROR_INVALID_FUNCTION = 1;
inline constexpr std::int32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::int32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr std::int32_t ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr std::int32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::int32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::int32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr std::int32_t ERROR_INVALID_DATA = 13;
inline constexpr std::int32_t ERROR_OUTOFMEMORY = 14;
inline constexpr std::int32_t ERROR_NOT_SAME_DEVICE = 17;
inline constexpr std::int32_t ERROR_NO_MORE_FILES = 18;
inline constexpr std::int32_t ERROR_WRITE_PROTECT = 19;
inline constexpr std::int32_t ERROR_WRITE_FAULT = 29;
inline constexpr std::int32_t ERROR_READ_FAULT = 30;
inline constexpr std::int32_t ERROR_GEN_FAILURE = 31;
inline constexpr std::int32_t ERROR_SHARING_VIOLATION = 32;
inline constexpr std::int32_t ERROR_LOCK_VIOLATION = 33;
inline constexpr std::int32_t ERROR_HANDLE_EOF = 38;
inline constexpr std::int32_t ERROR_NOT_SUPPORTED = 50;
inline constexpr std::int32_t ERROR_DEV_NOT_EXIST = 55;
inline constexpr std::int32_t ERROR_FILE_EXISTS = 80;
inline constexpr std::int32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::int32_t ERROR_BROKEN_PIPE = 109;
inline constexpr std::int32_t ERROR_DISK_FULL = 112;
inline constexpr std::int32_t ERROR_CALL_NOT_IMPLEMENTED = 120;
inline constexpr std::int32_t ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr std::int32_t ERROR_INVALID_NAME = 123;
inline constexpr std::int32_t ERROR_MOD_NOT_FOUND = 126;
inline constexpr std::int32_t ERROR_PROC_NOT_FOUND = 127;
inline constexpr std::int32_t ERROR_NEGATIVE_SEEK = 131;
inline constexpr std::int32_t ERROR_DIR_NOT_EMPTY = 145;
inline constexpr std::int32_t ERROR_BUSY = 170;
inline constexpr std::int32_t ERROR_ALREADY_EXISTS = 183;
inline constexpr std::int32_t ERROR_BAD_EXE_FORMAT = 193;
inline constexpr std::int32_t ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr std::int32_t ERROR_FILE_TOO_LARGE = 223;
inline constexpr std::int32_t ERROR_DIRECTORY = 267;
inline constexpr std::int32_t ERROR_OPERATION_ABORTED = 995;
inline constexpr std::int32_t ERROR_NO_UNICODE_TRANSLATION = 1113;
inline constexpr std::int32_t ERROR_IO_DEVICE = 1117;
inline constexpr std::int32_t ERROR_TOO_MANY_LINKS = 1142;
inline constexpr std::int32_t ERROR_CANCELLED = 1223;
inline constexpr std::int32_t ERROR_TIMEOUT = 1460;
inline constexpr std::int32_t ERROR_CANT_RESOLVE_FILENAME = 1921;

constexpr bool succeeded(HResult hr) { return hr >= 0; }
constexpr bool failed(HResult hr) { return hr < 0; }

// A platform error as an HRESULT: a positive code c becomes (c & 0xFFFF) | 0x80070000, anything else
// stays as it is (0 stays 0, an HRESULT passes through).
constexpr HResult hresultFromError(std::int32_t error) {
    return error > 0 ? static_cast<HResult>((static_cast<std::uint32_t>(error) & 0xFFFFu) | 0x80070000u) : error;
}

// The Windows error number of a C library errno value (0 gives 0; a value without an equivalent gives
// ERROR_GEN_FAILURE).
std::int32_t errorFromErrno(int errnoValue);
// The calling thread's last platform error: errno, mapped.
std::int32_t lastError();

// The message text of an HRESULT or a Windows error number, without trailing white space;
// "unknown error" when there is none.
std::string messageOf(HResult code);

}  // namespace Platform::Os
