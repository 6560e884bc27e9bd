// Split and merge throughput and peak memory of the real split and merge buttons, side by
// side with coreutils split and cat on the same files in the same folder.
//
//   kolvi_bench [--sizes MiB,MiB,...] [--pieces MiB,MiB,...] [--runs N] [--dir FOLDER]
//
// The folder is /dev/shm (tmpfs) when it has room, else the temporary folder.
// Ours and theirs alternate, after a warm-up of each, and medians are reported. Peak memory
// is the maximum resident set of kolvi_drive running one split or merge. The last
// line reads: ratio split=<ours/split> merge=<ours/cat> rss_growth_mib=<peak at the largest
// size minus peak at the smallest>, for the largest source and the smallest piece size.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/Driver.h"
#include "ui/qt/Form1Window.h"
#include "ui/qt/ProgressBar.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr long long kMiB = 1048576;

std::vector<long long> ParseList(const char* text) {
    std::vector<long long> values;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) values.push_back(std::atoll(item.c_str()));
    return values;
}

void MakeSource(const std::string& path, long long size) {
    std::mt19937_64 random(size);
    std::vector<std::uint64_t> block(kMiB / 8);
    kolvi::File out = kolvi::File::Create(path);
    for (long long done = 0; done < size; done += kMiB) {
        for (auto& word : block) word = random();
        out.Write(block.data(), static_cast<std::size_t>(std::min(kMiB, size - done)));
    }
    out.Close();
}

void Clear(const std::string& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

// Times action from a clean page cache state: dirty pages of earlier runs are written back
// first, so that no run pays for another's writeback.
double Seconds(const std::function<void()>& action) {
    ::sync();
    auto start = Clock::now();
    action();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// User-space CPU seconds used so far by this process: painting is spent there, while the
// kernel does the copying.
double UserCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs a command line; returns its exit status.
int Run(const std::string& command) { return std::system(command.c_str()); }

// Peak resident set, in MiB, of a child process running the given command.
double PeakRssMiB(const std::vector<std::string>& arguments) {
    std::fflush(nullptr);  // or the child would write our buffered output again
    pid_t child = ::fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::vector<char*> argv;
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    return usage.ru_maxrss / 1024.0;
}

bool Succeeded(const kolvi::YesDialogs& dialogs, const char* done) {
    return !dialogs.shown.empty() && dialogs.shown.back() == std::string("box: ") + done;
}

std::string Quote(const std::string& path) { return "'" + path + "'"; }

struct Row {
    long long sizeMiB, pieceMiB;
    double oursSplit, theirsSplit, oursMerge, theirsMerge;
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    kolvi::InitFileServices();

    std::vector<long long> sizes{64, 1024}, pieces{2, 100};
    int runs = 9;
    std::string base;
    bool repaintCheck = true;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--sizes" && i + 1 < argc)
            sizes = ParseList(argv[++i]);
        else if (arg == "--pieces" && i + 1 < argc)
            pieces = ParseList(argv[++i]);
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dir" && i + 1 < argc)
            base = argv[++i];
        else if (arg == "--no-repaint-check")
            repaintCheck = false;
        else {
            std::fprintf(stderr,
                         "usage: kolvi_bench [--sizes MiB,...] [--pieces MiB,...] "
                         "[--runs N] [--dir FOLDER] [--no-repaint-check]\n");
            return 2;
        }
    }
    std::sort(sizes.begin(), sizes.end());
    std::sort(pieces.begin(), pieces.end());
    if (base.empty()) {
        // A disk's writeback makes wall times swing twofold between runs here; in memory
        // (tmpfs) the programs' own costs show. A source, two piece sets and two outputs.
        std::error_code ec;
        auto space = fs::space("/dev/shm", ec);
        base = !ec && space.available > static_cast<std::uintmax_t>(6 * sizes.back() * kMiB)
                   ? "/dev/shm/kolvi-bench"
                   : (fs::temp_directory_path() / "kolvi-bench").string();
    }
    std::printf("folder: %s\n", base.c_str());

    QApplication app(argc, argv);
    kolvi::YesDialogs dialogs;
    Form1Window form(dialogs);
    Form1 = &form.Logic();
    form.show();  // the progress bar really paints, as for a user

    fs::create_directories(base);
    const std::string ours = base + "/ours", theirs = base + "/theirs";
    std::vector<Row> rows;
    std::vector<double> peakSplit, peakMerge;
    bool failed = false;

    for (long long sizeMiB : sizes) {
        const std::string source = base + "/source.bin";
        MakeSource(source, sizeMiB * kMiB);
        for (long long pieceMiB : pieces) {
            if (sizeMiB * kMiB / (pieceMiB * kMiB) >= 999) continue;  // a split makes at most 999
            const long long pieceBytes = pieceMiB * kMiB;
            auto oursSplit = [&] {
                Clear(ours);
                dialogs.shown.clear();
                double t = Seconds([&] { kolvi::DriveSplit(form, source, pieceBytes, ours); });
                if (!Succeeded(dialogs, "文件切割完毕")) failed = true;
                return t;
            };
            auto theirsSplit = [&] {
                Clear(theirs);
                return Seconds([&] {
                    Run("cd " + Quote(theirs) + " && split -b " + std::to_string(pieceBytes) +
                        " -d -a 3 --numeric-suffixes=1 " + Quote(source) + " source.");
                });
            };
            auto oursMerge = [&] {
                fs::remove(base + "/source.out");
                dialogs.shown.clear();
                double t = Seconds(
                    [&] { kolvi::DriveMerge(form, ours + "/source.001", ".out", base, false); });
                if (!Succeeded(dialogs, "文件合并成功")) failed = true;
                return t;
            };
            auto theirsMerge = [&] {
                fs::remove(base + "/source.cat");
                return Seconds([&] {
                    Run("cat " + Quote(theirs) + "/source.* > " + Quote(base + "/source.cat"));
                });
            };
            oursSplit();
            theirsSplit();
            oursMerge();
            theirsMerge();
            std::vector<double> os, ts, om, tm;
            for (int r = 0; r < runs; ++r) {
                // Splits first (the merges read their pieces), each pair alternating.
                os.push_back(oursSplit());
                ts.push_back(theirsSplit());
                om.push_back(oursMerge());
                tm.push_back(theirsMerge());
            }
            if (Run("cmp -s " + Quote(source) + " " + Quote(base + "/source.out")) != 0) {
                std::fprintf(stderr, "merged file differs from the source\n");
                failed = true;
            }
            rows.push_back({sizeMiB, pieceMiB, Median(os), Median(ts), Median(om), Median(tm)});
        }
        // Peak memory of one split and one merge in fresh processes, smallest piece size.
        const std::string pieceBytes = std::to_string(pieces.front() * kMiB);
        Clear(ours);
        peakSplit.push_back(PeakRssMiB({KOLVI_DRIVE, "split", source, pieceBytes, ours}));
        fs::remove(base + "/source.out");
        peakMerge.push_back(PeakRssMiB({KOLVI_DRIVE, "merge", ours + "/source.001", ".out", base}));
    }

    std::printf("%-10s %-8s %12s %12s %7s %12s %12s %7s\n", "source", "pieces", "kolvi split",
                "split", "ratio", "kolvi merge", "cat", "ratio");
    for (const Row& r : rows) {
        auto mbps = [&](double s) { return r.sizeMiB / s; };
        std::printf("%-10s %-8s %8.0f MB/s %7.0f MB/s %7.3f %7.0f MB/s %7.0f MB/s %7.3f\n",
                    (std::to_string(r.sizeMiB) + " MiB").c_str(),
                    (std::to_string(r.pieceMiB) + " MiB").c_str(), mbps(r.oursSplit),
                    mbps(r.theirsSplit), r.oursSplit / r.theirsSplit, mbps(r.oursMerge),
                    mbps(r.theirsMerge), r.oursMerge / r.theirsMerge);
    }
    for (size_t i = 0; i < sizes.size(); ++i)
        std::printf("peak RSS at %lld MiB: split %.1f MiB, merge %.1f MiB\n", sizes[i],
                    peakSplit[i], peakMerge[i]);

    if (repaintCheck) {
        // The largest split and merge again with the bar hidden, which paints nothing:
        // the difference is the cost of the bar's visible motion.
        const long long sizeMiB = sizes.back(), pieceBytes = pieces.front() * kMiB;
        const std::string source = base + "/source.bin";
        MakeSource(source, sizeMiB * kMiB);
        // Wall time on this disk varies more than the bar could cost; user CPU time does not.
        std::vector<double> split[2], merge[2];
        auto cpu = [&](const std::function<void()>& action) {
            ::sync();
            double before = UserCpuSeconds();
            action();
            return UserCpuSeconds() - before;
        };
        for (int r = 0; r < runs; ++r) {
            for (bool visible : {true, false}) {
                form.ProgressBar1->setVisible(visible);
                Clear(ours);
                split[visible].push_back(
                    cpu([&] { kolvi::DriveSplit(form, source, pieceBytes, ours); }));
                fs::remove(base + "/source.out");
                merge[visible].push_back(cpu(
                    [&] { kolvi::DriveMerge(form, ours + "/source.001", ".out", base, false); }));
            }
        }
        form.ProgressBar1->setVisible(true);
        auto report = [&](const char* what, std::vector<double>* times) {
            std::printf(
                "progress bar, %lld MiB %s: %.1f ms user CPU painted, %.1f ms hidden (%+.1f ms)\n",
                sizeMiB, what, 1000 * Median(times[1]), 1000 * Median(times[0]),
                1000 * (Median(times[1]) - Median(times[0])));
        };
        report("split", split);
        report("merge", merge);
    }

    fs::remove_all(base);
    const Row* key = nullptr;
    for (const Row& r : rows)
        if (r.sizeMiB == sizes.back() && r.pieceMiB == pieces.front()) key = &r;
    if (!key || failed) {
        std::fprintf(stderr, "benchmark failed\n");
        return 1;
    }
    std::printf(
        "ratio split=%.3f merge=%.3f rss_growth_mib=%.1f\n", key->oursSplit / key->theirsSplit,
        key->oursMerge / key->theirsMerge,
        std::max(peakSplit.back() - peakSplit.front(), peakMerge.back() - peakMerge.front()));
    return 0;
}
