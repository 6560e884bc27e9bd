// How a run should make "done" mean "on the device": each piece flushed as it is committed
// (File::Commit), or the pieces committed unflushed and the file system flushed once at the
// end (File::CommitUnsynced, then Folder::SyncFileSystem). Writes PIECES pieces of SIZE MiB
// into FOLDER (a folder of its own is made there and removed), alternating the two ways,
// and prints the median wall time of each.
//
//   kolvi_sync_bench FOLDER [PIECES=64] [SIZE_MIB=2] [RUNS=5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"

using namespace kolvi;

namespace {

double Run(const std::string& folder, int pieces, std::size_t size, bool perFile) {
    const std::string data(size, 'k');
    const auto start = std::chrono::steady_clock::now();
    Folder held = Folder::Open(folder);
    for (int n = 1; n <= pieces; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "/p.%03d", n);
        File piece = File::CreateTemp(folder + name);
        piece.Write(data.data(), data.size());
        if (perFile) piece.Commit(false);
        else piece.CommitUnsynced(false);
        piece.Close();
    }
    if (perFile) held.Sync();
    else if (!held.SyncFileSystem()) held.Sync();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [PIECES] [SIZE_MIB] [RUNS]\n", argv[0]);
        return 2;
    }
    const int pieces = argc > 2 ? std::atoi(argv[2]) : 64;
    const std::size_t size = (argc > 3 ? std::atoi(argv[3]) : 2) * std::size_t{1} << 20;
    const int runs = argc > 4 ? std::atoi(argv[4]) : 5;
    const std::string folder = std::string(argv[1]) + "/kolvi-sync-bench";
    std::vector<double> perFile, once;
    for (int r = 0; r < runs; ++r) {
        for (bool each : {true, false}) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
            Folder(Folder::Open(argv[1])).SyncFileSystem();  // nothing of the last run left to flush
            (each ? perFile : once).push_back(Run(folder, pieces, size, each));
        }
    }
    std::filesystem::remove_all(folder);
    std::printf("%d pieces of %zu MiB: fsync per piece %.3f s, one syncfs %.3f s (medians of %d)\n",
                pieces, size >> 20, Median(perFile), Median(once), runs);
}
