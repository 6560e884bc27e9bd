// Runs one split or merge in a child process, answering Yes to every question and
// printing every box, so tests can run it under real limits (prlimit) or under strace.
//   kolvi_drive split SOURCE PIECE_BYTES FOLDER
//   kolvi_drive merge FIRST_PIECE EXTENSION FOLDER [delete]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "tools/Driver.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: kolvi_drive split|merge ...\n");
        return 2;
    }
    kolvi::InitFileServices();
    const kolvi::Shown shown =
        std::strcmp(argv[1], "split") == 0
            ? kolvi::DriveSplit(argv[2], std::atoll(argv[3]), argv[4])
            : kolvi::DriveMerge(argv[2], argv[3], argv[4], argc > 5 && !std::strcmp(argv[5], "delete"));
    for (const std::string& line : shown) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return 0;
}
