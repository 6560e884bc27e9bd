#pragma once
// Failures raised by the platform layer. Handlers catch them only where a command
// reports a failure in its own words; everything else ends up in the error box.
#include <stdexcept>
#include <string>
#include <system_error>

namespace kolvi {

// A failed file operation. what() is the platform's short description
// ("File not found", "File access denied", "Disk full", "I/O error 5", ...).
class EInOutError : public std::runtime_error {
  public:
    explicit EInOutError(int code);
    int ErrorCode() const { return code_; }

  private:
    int code_;
};

// Text that does not convert to a number.
class EConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The short description of an operating-system error number: errno on POSIX,
// GetLastError() on Windows.
std::string DescribeError(int code);

// A standard library error as the number DescribeError takes.
int SystemErrorCode(const std::error_code& error);

// The text the error box shows for a message: a full stop is added when the last
// character sorts after '.', so "Disk full" gets one and "中止!" does not.
std::string ErrorBoxText(const std::string& message);

}  // namespace kolvi
