#include "platform/errors.h"

#include <cerrno>

namespace kolvi {

EInOutError::EInOutError(int code) : std::runtime_error(DescribeError(code)), code_(code) {}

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
        default:
            return "I/O error " + std::to_string(code);
    }
}

std::string ErrorBoxText(const std::string& message) {
    // Every byte of a multi-byte UTF-8 character is above '.', like the lead byte of a
    // double-byte character, so comparing the last byte is comparing the last character.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

}  // namespace kolvi
