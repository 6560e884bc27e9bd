/*
 * Starts the kolvi program under test in a forked child, either cut off from any terminal with its
 * standard output and error caught in files, or on a pseudo-terminal whose master end the parent
 * polls, reads and writes. PtySession keeps the child's pid, the master descriptor, all output
 * read so far, and an offset (seen_) so that each Expect only matches text after the previous
 * match. Wait drains the output, reaps the child and sets pid_ to -1 so the destructor does not
 * kill it again. Otherwise the destructor kills and reaps a child that is still running.
 */
#include "tests/cli/Spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/TempDir.h"

namespace kolvi::test {
namespace {

// Runs only in the child. It changes into folder so that relative arguments resolve there, and
// puts KOLVI_PROGRAM first in argv. On any failure it calls _exit(127), so the child never returns
// into the test's own code.
[[noreturn]] void Exec(const std::vector<std::string>& args, const std::string& folder) {
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(KOLVI_PROGRAM)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(KOLVI_PROGRAM, argv.data());
    ::_exit(127);
}

// Turns a raw wait status into an exit code. A death by signal, such as the SIGKILL sent in Wait,
// gives -1.
int ExitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

}  // namespace

// The outputs go to files in a TempDir that lives until the child is reaped, so they can be read
// afterwards. If any of the three opens fails in the child, it exits with status 127 and nothing
// is run.
Ran RunWithoutTerminal(const std::vector<std::string>& args, const std::string& folder) {
    TempDir outputs;
    const std::string out = outputs / "out", err = outputs / "err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal: /dev/tty cannot be opened
        const int null = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (null < 0 || o < 0 || e < 0) ::_exit(127);
        ::dup2(null, 0), ::dup2(o, 1), ::dup2(e, 2);
        Exec(args, folder);
    }
    // waitpid blocks with no timeout, so a program that waits forever here hangs the test.
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    return {ExitStatus(raw), ReadBytes(out), ReadBytes(err)};
}

PtySession::PtySession(const std::vector<std::string>& args, const std::string& folder,
                       bool stopped) {
    // forkpty makes the pseudo-terminal the child's controlling terminal and its standard input,
    // output and error. master_ is the parent's end.
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
        // The child writes one byte at a time without blocking and sleeps a millisecond between
        // tries. Only when a write fails with EAGAIN has the parent's ^S stopped the terminal. The
        // blocking flags are then restored, so the program's own first write waits.
        if (stopped) {
            // The terminal takes the ^S on its own time: start only once a write would wait.
            const int flags = ::fcntl(1, F_GETFL);
            ::fcntl(1, F_SETFL, flags | O_NONBLOCK);
            while (!(::write(1, "", 1) < 0 && errno == EAGAIN)) ::usleep(1000);
            ::fcntl(1, F_SETFL, flags);
        }
        Exec(args, folder);
    }
    // The parent types ^S right after the fork. The child's loop above is what orders the
    // program's start after it.
    if (stopped) Type("\x13");
}

PtySession::~PtySession() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
}

// Waits up to timeoutMs for output and appends at most one read of 4096 bytes. It gives false on a
// timeout, on a poll error, or when the read returns nothing or fails.
bool PtySession::ReadSome(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // EIO: the program closed the terminal
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// The 60-second limit runs from the call. Each try without a match reads for at most one more
// second.
bool PtySession::Expect(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        // The search starts at seen_, so text matched by an earlier Expect is not matched twice.
        if (const auto at = output_.find(text, seen_); at != std::string::npos) {
            seen_ = at + text.size();
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!ReadSome(1000)) {
            // When nothing could be read, waitid with WNOWAIT checks whether the child has ended
            // without reaping it. Wait can then still collect its exit status.
            siginfo_t info{};
            ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
            if (info.si_pid != 0) return false;  // it ended without saying it
        }
    }
}

void PtySession::Type(const std::string& text) {
    (void)!::write(master_, text.data(), text.size());
}

// /proc/<pid>/syscall starts with the number of the system call the process sits in, then its
// first argument. On x86-64 Linux, 1 is write, so "1" and "0x2" mean a write to standard error.
// The file is read again every 5 ms for up to 60 seconds.
bool PtySession::WaitBlockedWriting() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string file = "/proc/" + std::to_string(pid_) + "/syscall";
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(file);
        std::string number, fd;
        in >> number >> fd;
        if (number == "1" && fd == "0x2") return true;  // write(2, ...)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Reads until 60 seconds pass with no output or the read fails (end of the terminal). It then
// looks for the exit without blocking.
int PtySession::Wait() {
    while (ReadSome(60000)) {
    }
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == 0) {
        // Silent for a minute and still there: waiting for an answer nobody gives.
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &raw, 0);
    }
    // Cleared so that the destructor does not kill or wait for a child already reaped.
    pid_ = -1;
    return ExitStatus(raw);
}

}  // namespace kolvi::test
