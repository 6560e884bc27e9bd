/*
 * Gives the command line its POSIX system services: writing to the standard streams, the terminal
 * questions are asked on, Ctrl+C handling and absolute paths. StopOnInterrupt installs a SIGINT
 * handler that sets the shared stop flag and writes a byte to a self-pipe. PosixTerminal::ReadLine
 * polls that pipe beside its input, so a waiting question returns nothing once Ctrl+C comes.
 * StopOnInterrupt must run first for the pipe to be watched.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "cli/System.h"

namespace kolvi::cli {
namespace {

// Loops because write may take only part of the text. A write cut short by a signal is retried;
// any other failure, or a zero-byte write, drops the rest silently.
void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere left to say it
        done += static_cast<std::size_t>(n);
    }
}

// Null until StopOnInterrupt sets it, so the handler and ReadLine check it before use.
std::atomic<bool>* stopFlag = nullptr;
// Written to by Ctrl+C and never drained: a question waiting on the terminal wakes, even
// when the key came between the prompt and the wait.
int interruptPipe[2] = {-1, -1};

// Stores the flag and writes one byte to the nonblocking pipe. A failed write, such as on a full
// pipe, is ignored because the flag is already set.
void Interrupted(int) {
    if (stopFlag) stopFlag->store(true);
    if (interruptPipe[1] >= 0) (void)!::write(interruptPipe[1], "", 1);
}

class PosixTerminal : public Terminal {
  public:
    PosixTerminal(int in, int out, bool owned) : in_(in), out_(out), owned_(owned) {}
    ~PosixTerminal() override {
        if (owned_) ::close(in_);
    }
    std::optional<std::string> ReadLine(const std::string& prompt) override {
        WriteAll(out_, prompt);
        std::string line;
        for (;;) {
            // The pipe is never drained, so once Ctrl+C has come every later ReadLine returns at
            // once. With no pipe only the input is polled, wait[1].revents stays 0, and the stop
            // check rests on the flag alone.
            pollfd wait[2] = {{in_, POLLIN, 0}, {interruptPipe[0], POLLIN, 0}};
            const int ready = ::poll(wait, interruptPipe[0] >= 0 ? 2 : 1, -1);
            if (ready < 0 && errno == EINTR) continue;
            if (wait[1].revents != 0 || (stopFlag && stopFlag->load())) {
                WriteAll(out_, "\n");
                return std::nullopt;
            }
            char c;
            // Reads one byte at a time so nothing past the newline is taken from the input. The
            // newline is dropped, but a '\r' before it stays in the line.
            const ssize_t n = ::read(in_, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                WriteAll(out_, "\n");
                return std::nullopt;
            }
            if (c == '\n') return line;
            line += c;
        }
    }

  private:
    int in_, out_;
    bool owned_;
};

}  // namespace

std::unique_ptr<Terminal> Terminal::Open() {
    // /dev/tty reaches the controlling terminal even when standard input is redirected, and
    // O_NOCTTY keeps the open from acquiring one. The fallback borrows standard input, which it
    // must not close, and prompts on standard error.
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty >= 0) return std::make_unique<PosixTerminal>(tty, tty, true);
    if (::isatty(STDIN_FILENO))
        return std::make_unique<PosixTerminal>(STDIN_FILENO, STDERR_FILENO, false);
    return nullptr;
}

bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

int ErrorColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void WriteError(const std::string& text) { WriteAll(STDERR_FILENO, text); }
void WriteOutput(const std::string& text) { WriteAll(STDOUT_FILENO, text); }

void StopOnInterrupt(std::atomic<bool>& stop) {
    stopFlag = &stop;
    // The pipe is made once. If that fails, both ends stay -1 and the handler and ReadLine skip
    // it.
    if (interruptPipe[0] < 0 && ::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        interruptPipe[0] = interruptPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = Interrupted;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes interrupted reads and writes. poll may still fail with EINTR, which
    // ReadLine retries and then finds the pipe byte.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::vector<char> buffer(PATH_MAX);
    // getcwd fails with ERANGE when the buffer is too short, so the buffer doubles from PATH_MAX
    // until the folder fits.
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return path;  // no current folder to name: relative it stays
        buffer.resize(buffer.size() * 2);
    }
    std::string folder = buffer.data();
    // When the current folder is "/", no second slash is added: "/" and "a" give "/a". Parts like
    // ".." are joined as they are, not resolved.
    if (folder.back() != '/') folder += '/';
    return folder + path;
}

}  // namespace kolvi::cli
