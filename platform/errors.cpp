/*
 * Turns operating-system error numbers into the short texts that EInOutError carries, and finishes
 * messages for the error box. The constructor takes what() from DescribeError, so the text always
 * matches the stored code. On Windows, SystemErrorCode first maps the C library's numbers onto
 * system codes; on POSIX, codes stay errno values throughout.
 */
#include "platform/errors.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kolvi {

// The code is kept as given for ErrorCode; only what() holds the description.
EInOutError::EInOutError(int code) : std::runtime_error(DescribeError(code)), code_(code) {}

#ifdef _WIN32
// Codes are the system's (GetLastError()).
std::string DescribeError(int code) {
    // Any code not listed, negative ones included after the cast, gives "I/O error " followed by
    // the code in decimal.
    switch (static_cast<DWORD>(code)) {
        case ERROR_FILE_NOT_FOUND:
            return "File not found";
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_DIRECTORY:
            return "Path not found";
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
        case ERROR_CANNOT_MAKE:
            return "File access denied";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "Disk full";
        case ERROR_TOO_MANY_OPEN_FILES:
            return "Too many open files";
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BUFFER_OVERFLOW:
            return "File name too long";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return "File exists";
        default:
            return "I/O error " + std::to_string(code);
    }
}

int SystemErrorCode(const std::error_code& error) {
    // Values of other categories, such as the system category, are already the system's codes and
    // pass through unchanged.
    if (error.category() != std::generic_category()) return error.value();
    // The C library's numbers, for the few that the file services meet, as the system's.
    switch (error.value()) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case EMFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        default:
            // A C library number not in this list passes through unchanged.
            return error.value();
    }
}
#else
// Codes are errno values.
std::string DescribeError(int code) {
    switch (code) {
        case ENOENT:
            return "File not found";
        case ENOTDIR:
            return "Path not found";
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return "File access denied";
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return "Disk full";
        case EMFILE:
        case ENFILE:
            return "Too many open files";
        case ENAMETOOLONG:
            return "File name too long";
        case EEXIST:
            return "File exists";
        default:
            return "I/O error " + std::to_string(code);
    }
}

// On POSIX both the generic and the system category carry errno values, so no mapping is needed.
int SystemErrorCode(const std::error_code& error) { return error.value(); }
#endif

std::string ErrorBoxText(const std::string& message) {
    // Every byte of a multi-byte UTF-8 character is above '.', like the lead byte of a
    // double-byte character, so comparing the last byte is comparing the last character.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

}  // namespace kolvi
