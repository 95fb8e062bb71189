/*
 * Turns libzip failures into HRESULT-like codes. hresultOf unpacks an error object and hands its
 * two numbers to hresultOfCode, which prefers the system error and otherwise maps the libzip code.
 */
#include "platform/zip/ZipError.h"

namespace Platform::Zip {

using namespace Platform::Os;

HResult hresultOfCode(int zipError, int systemError) {
    if (zipError == ZIP_ER_OK) return S_OK;
    // The second number is an errno only for codes of the system type; for zlib errors it is
    // zlib's own code and must not be read as errno. ZIP_ER_READ with an errno reports that errno,
    // but with 0 it falls through to ERROR_READ_FAULT below.
    if (zip_error_get_sys_type(zipError) == ZIP_ET_SYS && systemError != 0) {
        return hresultFromError(errorFromErrno(systemError));
    }
    switch (zipError) {
        case ZIP_ER_NOENT:
            return hresultFromError(ERROR_FILE_NOT_FOUND);
        case ZIP_ER_OPEN:
            return hresultFromError(ERROR_FILE_NOT_FOUND);
        case ZIP_ER_MEMORY:
            return E_OUTOFMEMORY;
        case ZIP_ER_INVAL:
            return E_INVALIDARG;
        case ZIP_ER_EXISTS:
            return hresultFromError(ERROR_FILE_EXISTS);
        case ZIP_ER_NOZIP:
        case ZIP_ER_INCONS:
        case ZIP_ER_CRC:
        case ZIP_ER_EOF:
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
            return hresultFromError(ERROR_INVALID_DATA);
        case ZIP_ER_MULTIDISK:
        case ZIP_ER_COMPNOTSUPP:
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
        case ZIP_ER_OPNOTSUPP:
            return hresultFromError(ERROR_NOT_SUPPORTED);
        case ZIP_ER_READ:
            return hresultFromError(ERROR_READ_FAULT);
        case ZIP_ER_WRITE:
            return hresultFromError(ERROR_WRITE_FAULT);
        case ZIP_ER_CANCELLED:
            return hresultFromError(ERROR_CANCELLED);
        default:
            return E_FAIL;
    }
}

HResult hresultOf(zip_error_t* error) {
    if (error == nullptr) return E_FAIL;
    const HResult hr = hresultOfCode(zip_error_code_zip(error), zip_error_code_system(error));
    // An error object that holds no error must not turn the caller's failure into success.
    return hr == S_OK ? E_FAIL : hr;  // asked only after a failure
}

}  // namespace Platform::Zip
