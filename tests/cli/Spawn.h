#pragma once
// The real kolvi program in a child process: with no terminal at all, or on a
// pseudo-terminal that a test reads and types into.
#include <sys/types.h>

#include <string>
#include <vector>

namespace kolvi::test {

struct Ran {
    int status = -1;  // the exit status; -1 when it did not exit by itself
    std::string out, err;
};

// Runs kolvi with args in folder, in a session of its own with no controlling terminal,
// standard input from /dev/null, and waits for it.
Ran RunWithoutTerminal(const std::vector<std::string>& args, const std::string& folder);

// kolvi on a pseudo-terminal: its controlling terminal, standard input and standard error.
// Standard output goes there too.
class PtySession {
  public:
    // stopped: the terminal's output is stopped with ^S before the program starts, so its
    // first write holds it until ^Q or ^C.
    PtySession(const std::vector<std::string>& args, const std::string& folder,
               bool stopped = false);
    ~PtySession();
    // Reads until text has appeared since the last Expect; false after 60 seconds without it.
    bool Expect(const std::string& text);
    void Type(const std::string& text);
    // Waits until the program sits in a write to its standard error, which a terminal
    // stopped with ^S holds.
    bool WaitBlockedWriting();
    // Reads the rest and waits for the exit status; -1 when it was killed, as it is after
    // a minute without output.
    int Wait();
    // Everything read so far.
    const std::string& Output() const { return output_; }

  private:
    bool ReadSome(int timeoutMs);
    pid_t pid_ = -1;
    int master_ = -1;
    std::string output_;
    std::size_t seen_ = 0;
};

}  // namespace kolvi::test
