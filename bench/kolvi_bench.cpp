// Split and merge throughput and peak memory of the runs the split and merge buttons start,
// side by side with coreutils split and cat on the same files in the same folder; and, since
// our split writes a SHA-256 manifest and our merge checks it, side by side with split then
// sha256sum of the pieces, and sha256sum -c then cat.
//
//   kolvi_bench [--sizes MiB,MiB,...] [--pieces MiB,MiB,...] [--runs N] [--dir FOLDER]
//               [--fs tmpfs,ext4,btrfs,xfs]
//
// Everything happens in a folder of the bench's own, made inside FOLDER (by default
// /dev/shm when it has room, else the temporary folder) and removed at the end, however the
// bench ends; nothing else in FOLDER is touched. With --fs, each kind listed gets a file
// system of its own mounted in that folder, a tmpfs or a loop-mounted image of ext4, btrfs
// or XFS, and its own rows; a kind that cannot be made here (no root, no mkfs.KIND, no
// room) is skipped with the reason. The images lie in the bench's folder, so in memory by
// default: the rows show how each file system copies, not how fast a disk is.
// Ours and theirs alternate, after a warm-up of each, and medians are reported. Peak memory
// is the maximum resident set of kolvi_drive running one split or merge. The last
// line reads: ratio split=<ours/split> merge=<ours/cat> rss_growth_mib=<peak at the largest
// size minus peak at the smallest>, for the largest source and the smallest piece size (the
// worst file system's figures where there are several), then split_sum=<ours/(split then
// sha256sum)> merge_check=<ours/(sha256sum -c then cat)> split_synced=<ours/(split && sync)>
// merge_synced=<ours/(cat && sync)> for the same row.
#include <fcntl.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/Driver.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr long long kMiB = 1048576;

std::vector<std::string> Split(const char* text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) items.push_back(item);
    return items;
}

std::vector<long long> ParseList(const char* text) {
    std::vector<long long> values;
    for (const std::string& item : Split(text)) values.push_back(std::atoll(item.c_str()));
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

// Writes back the dirty pages of the file system that holds folder, and only of it: no run
// pays for another's writeback, nor for that of other programs on the machine.
void SyncFileSystem(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) ::sync();
    if (fd >= 0) ::close(fd);
}

// Times action from a clean page cache state.
double Seconds(const std::string& folder, const std::function<void()>& action) {
    SyncFileSystem(folder);
    auto start = Clock::now();
    action();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs a command line; returns its exit status.
int Run(const std::string& command) { return std::system(command.c_str()); }

std::string Quote(const std::string& path) { return "'" + path + "'"; }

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

bool Succeeded(const kolvi::Shown& shown, const char* done) {
    return !shown.empty() && shown.back() == std::string("box: ") + done;
}

std::string KindOf(const std::string& folder) {
    struct statfs st {};
    if (::statfs(folder.c_str(), &st) != 0) return "?";
    switch (st.f_type) {
        case TMPFS_MAGIC:
            return "tmpfs";
        case EXT4_SUPER_MAGIC:
            return "ext4";
        case BTRFS_SUPER_MAGIC:
            return "btrfs";
        case XFS_SUPER_MAGIC:
            return "xfs";
        default:
            return "other";
    }
}

// The bench's own folder inside the one it was given. A watcher process removes it once
// the bench is gone, however it ended (an exception, a signal, a crash): the watcher waits
// for the end of a pipe that only the bench holds open, and it stays outside the bench's
// mount namespace, where the mount points are plain empty folders.
class WorkFolder {
  public:
    explicit WorkFolder(const std::string& parent) {
        fs::create_directories(parent);
        std::string pattern = (fs::path(parent) / "kolvi-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        path_ = pattern;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        std::fflush(nullptr);
        if (::fork() == 0) {
            ::close(ends[1]);
            ::setsid();  // a Ctrl-C meant for the bench leaves the watcher to clean up
            int null = ::open("/dev/null", O_RDWR);
            for (int fd : {0, 1, 2}) ::dup2(null, fd);
            char byte;
            while (::read(ends[0], &byte, 1) != 0 && errno == EINTR) {
            }
            std::error_code ec;
            fs::remove_all(path_, ec);
            ::_exit(0);
        }
        ::close(ends[0]);
        watched_ = ends[1];  // closes with the bench, and in no child (close-on-exec)
    }
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
        ::close(watched_);
    }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    int watched_ = -1;
};

// Mounts made from here on are the bench's alone: no one else sees them, and the kernel
// unmounts them when the bench's last process is gone, even if it was killed.
bool PrivateMounts() {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A file system of one kind mounted at a folder for the bench's rows: a tmpfs, or an image
// file of ext4, btrfs or XFS on a loop device. The image is unlinked as soon as it is
// mounted and the loop device frees itself with the mount (mount -o loop sets autoclear),
// so unmounting, by this object or by the kernel, leaves nothing behind.
class Mount {
  public:
    Mount(const std::string& kind, const std::string& work, long long bytes)
        : folder_(work + "/" + kind) {
        why_ = Make(kind, work, bytes);
    }
    ~Mount() {
        if (mounted_ && ::umount2(folder_.c_str(), 0) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove(folder_, ec);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Folder() const { return folder_; }
    const std::string& Why() const { return why_; }

  private:
    // Empty when mounted, else why not.
    std::string Make(const std::string& kind, const std::string& work, long long bytes) {
        if (::geteuid() != 0) return "mounting needs root";
        if (kind != "tmpfs" && Run("command -v mkfs." + kind + " >/dev/null 2>&1") != 0)
            return "mkfs." + kind + " not found";
        std::error_code ec;
        const auto space = fs::space(work, ec);
        if (ec || space.available < static_cast<std::uintmax_t>(bytes))
            return "no room for " + std::to_string(bytes / kMiB) + " MiB in " + work;
        fs::create_directories(folder_);
        if (kind == "tmpfs") {
            const std::string options = "size=" + std::to_string(bytes);
            if (::mount("kolvi-bench", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0)
                return std::string("mount: ") + std::strerror(errno);
            mounted_ = true;
            return "";
        }
        const std::string image = work + "/" + kind + ".img";
        kolvi::File::Create(image).Close();
        fs::resize_file(image, static_cast<std::uintmax_t>(bytes));
        // Without lazy initialisation ext4 would zero its tables in the background, during
        // the timed runs.
        const std::string options =
            kind == "ext4" ? "-q -F -E lazy_itable_init=0,lazy_journal_init=0" : "-q -f";
        const bool made =
            Run("mkfs." + kind + " " + options + " " + Quote(image) + " >/dev/null 2>&1") == 0;
        mounted_ = made && Run("mount -o loop " + Quote(image) + " " + Quote(folder_) +
                               " >/dev/null 2>&1") == 0;
        fs::remove(image, ec);
        if (!made) return "mkfs." + kind + " failed";
        if (!mounted_) return "mount failed (no " + kind + " in this kernel?)";
        return "";
    }

    std::string folder_, why_;
    bool mounted_ = false;
};

struct Row {
    std::string kind;
    long long sizeMiB, pieceMiB;
    double oursSplit, theirsSplit, oursMerge, theirsMerge;
    double catOfOurs;  // cat of the pieces our split wrote: both merges on the same input
    // Theirs followed by a flush of the file system, as ours ends on the device.
    double theirsSplitSynced, theirsMergeSynced;
    double splitSum;   // split, then sha256sum of the pieces into a manifest
    double checkCat;   // sha256sum -c of that manifest, then cat
};

struct Options {
    std::vector<long long> sizes{64, 1024}, pieces{2, 100};
    int runs = 9;
};

// The rows of one file system, and the peak memory at each size; false when a run failed.
bool Measure(const std::string& kind,
             const std::string& base, const Options& o, std::vector<Row>& rows,
             std::vector<double>& peakSplit, std::vector<double>& peakMerge) {
    const std::string ours = base + "/ours", theirs = base + "/theirs";
    const std::string source = base + "/source.bin";
    bool failed = false;
    for (size_t s = 0; s < o.sizes.size(); ++s) {
        const long long sizeMiB = o.sizes[s];
        MakeSource(source, sizeMiB * kMiB);
        for (long long pieceMiB : o.pieces) {
            if (sizeMiB / pieceMiB >= 999) continue;  // a split makes at most 999
            const long long pieceBytes = pieceMiB * kMiB;
            auto oursSplit = [&] {
                Clear(ours);
                kolvi::Shown shown;
                double t =
                    Seconds(base, [&] { shown = kolvi::DriveSplit(source, pieceBytes, ours); });
                if (!Succeeded(shown, "文件切割完毕")) failed = true;
                return t;
            };
            auto theirsSplitThen = [&](const char* after) {
                Clear(theirs);
                return Seconds(base, [&] {
                    Run("cd " + Quote(theirs) + " && split -b " + std::to_string(pieceBytes) +
                        " -d -a 3 --numeric-suffixes=1 " + Quote(source) + " source." + after);
                });
            };
            auto theirsSplit = [&] { return theirsSplitThen(""); };
            auto theirsSplitSynced = [&] { return theirsSplitThen(" && sync -f ."); };
            auto oursMerge = [&] {
                fs::remove(base + "/source.out");
                kolvi::Shown shown;
                double t = Seconds(base, [&] {
                    shown = kolvi::DriveMerge(ours + "/source.001", ".out", base, false);
                });
                if (!Succeeded(shown, "文件合并成功")) failed = true;
                return t;
            };
            auto catMerge = [&](const std::string& pieces, const char* after = "") {
                fs::remove(base + "/source.cat");
                return Seconds(base, [&] {
                    Run("cat " + Quote(pieces) + "/source.[0-9]* > " + Quote(base + "/source.cat") +
                        after);
                });
            };
            auto theirsMerge = [&] { return catMerge(theirs); };
            auto theirsMergeSynced = [&] {
                return catMerge(theirs, (" && sync -f " + Quote(base)).c_str());
            };
            // What a user does for the same proof with coreutils.
            auto splitSum = [&] {
                Clear(theirs);
                return Seconds(base, [&] {
                    Run("cd " + Quote(theirs) + " && split -b " + std::to_string(pieceBytes) +
                        " -d -a 3 --numeric-suffixes=1 " + Quote(source) +
                        " source. && sha256sum source.[0-9]* > source.sha256");
                });
            };
            auto checkCat = [&] {
                fs::remove(base + "/source.cat");
                return Seconds(base, [&] {
                    if (Run("cd " + Quote(theirs) +
                            " && sha256sum --quiet -c source.sha256 && cat source.[0-9]* > " +
                            Quote(base + "/source.cat")) != 0)
                        failed = true;
                });
            };
            oursSplit();
            theirsSplit();
            oursMerge();
            theirsMerge();
            splitSum();
            checkCat();
            std::vector<double> os, ts, om, tm, co, ss, cc, tss, tms;
            for (int r = 0; r < o.runs; ++r) {
                // Splits first (the merges read their pieces), each pair alternating; split
                // then sha256sum last, as the checked cat reads its manifest.
                os.push_back(oursSplit());
                tss.push_back(theirsSplitSynced());
                ts.push_back(theirsSplit());
                ss.push_back(splitSum());
                om.push_back(oursMerge());
                tms.push_back(theirsMergeSynced());
                tm.push_back(theirsMerge());
                cc.push_back(checkCat());
                co.push_back(catMerge(ours));
            }
            if (Run("cmp -s " + Quote(source) + " " + Quote(base + "/source.out")) != 0) {
                std::fprintf(stderr, "%s: merged file differs from the source\n", kind.c_str());
                failed = true;
            }
            if (!fs::exists(ours + "/source.sha256")) {
                std::fprintf(stderr, "%s: our split wrote no manifest\n", kind.c_str());
                failed = true;
            }
            rows.push_back({kind, sizeMiB, pieceMiB, Median(os), Median(ts), Median(om), Median(tm),
                            Median(co), Median(tss), Median(tms), Median(ss), Median(cc)});
        }
        // Peak memory of one split and one merge in fresh processes, smallest piece size.
        const std::string pieceBytes = std::to_string(o.pieces.front() * kMiB);
        Clear(ours);
        const double split = PeakRssMiB({KOLVI_DRIVE, "split", source, pieceBytes, ours});
        fs::remove(base + "/source.out");
        const double merge = PeakRssMiB({KOLVI_DRIVE, "merge", ours + "/source.001", ".out", base});
        peakSplit[s] = std::max(peakSplit[s], split);
        peakMerge[s] = std::max(peakMerge[s], merge);
    }
    fs::remove_all(ours);
    fs::remove_all(theirs);
    fs::remove(source);
    fs::remove(base + "/source.out");
    fs::remove(base + "/source.cat");
    return !failed;
}

int Bench(int argc, char** argv) {
    Options o;
    std::string parent;
    std::vector<std::string> kinds;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--sizes" && i + 1 < argc)
            o.sizes = ParseList(argv[++i]);
        else if (arg == "--pieces" && i + 1 < argc)
            o.pieces = ParseList(argv[++i]);
        else if (arg == "--runs" && i + 1 < argc)
            o.runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dir" && i + 1 < argc)
            parent = argv[++i];
        else if (arg == "--fs" && i + 1 < argc)
            kinds = Split(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: kolvi_bench [--sizes MiB,...] [--pieces MiB,...] [--runs N] "
                         "[--dir FOLDER] [--fs tmpfs,ext4,btrfs,xfs]\n");
            return 2;
        }
    }
    for (const std::string& kind : kinds)
        if (kind != "tmpfs" && kind != "ext4" && kind != "btrfs" && kind != "xfs") {
            std::fprintf(stderr, "unknown file system: %s\n", kind.c_str());
            return 2;
        }
    if (o.sizes.empty() || o.pieces.empty() ||
        std::any_of(o.sizes.begin(), o.sizes.end(), [](long long v) { return v <= 0; }) ||
        std::any_of(o.pieces.begin(), o.pieces.end(), [](long long v) { return v <= 0; })) {
        std::fprintf(stderr, "sizes and pieces are positive numbers of MiB\n");
        return 2;
    }
    std::sort(o.sizes.begin(), o.sizes.end());
    std::sort(o.pieces.begin(), o.pieces.end());
    // A source, two piece sets and two outputs, with room to spare.
    const long long room = 6 * o.sizes.back() * kMiB + 256 * kMiB;
    if (parent.empty()) {
        // A disk's writeback makes wall times swing twofold between runs here; in memory
        // (tmpfs) the programs' own costs show.
        std::error_code ec;
        auto space = fs::space("/dev/shm", ec);
        parent = !ec && space.available > static_cast<std::uintmax_t>(room)
                     ? "/dev/shm"
                     : fs::temp_directory_path().string();
    }
    WorkFolder work(parent);
    std::printf("folder: %s\n", work.Path().c_str());
    const bool privateMounts = !kinds.empty() && ::geteuid() == 0 && PrivateMounts();

    std::vector<Row> rows;
    std::vector<double> peakSplit(o.sizes.size(), 0), peakMerge(o.sizes.size(), 0);
    bool ok = true;
    auto measure = [&](const std::string& kind, const std::string& folder) {
        ok = Measure(kind, folder, o, rows, peakSplit, peakMerge) && ok;
    };
    if (kinds.empty()) measure(KindOf(work.Path()), work.Path());
    for (const std::string& kind : kinds) {
        if (!privateMounts) {
            std::printf("%s: skipped, %s\n", kind.c_str(),
                        ::geteuid() != 0 ? "mounting needs root" : "no mount namespace of its own");
            continue;
        }
        Mount mount(kind, work.Path(), std::max(room, 512 * kMiB));
        if (!mount.Mounted()) {
            std::printf("%s: skipped, %s\n", kind.c_str(), mount.Why().c_str());
            continue;
        }
        measure(kind, mount.Folder());
    }
    if (rows.empty()) {
        std::printf("no file system of the list could be made: measuring in %s\n",
                    work.Path().c_str());
        measure(KindOf(work.Path()), work.Path());
    }

    // Ours end on the device; "+sync" is theirs followed by `sync -f` of the folder. Then:
    // cat of the pieces our split wrote, and our merge against it; split then sha256sum, and
    // our split (with its manifest) against it; sha256sum -c then cat, and our checked merge
    // against it.
    std::printf("%-6s %-9s %-8s %12s %12s %6s %12s %6s %12s %12s %6s %12s %6s %12s %6s %12s %6s "
                "%12s %6s\n",
                "fs", "source", "pieces", "kolvi split", "split", "ratio", "split+sync", "ratio",
                "kolvi merge", "cat", "ratio", "cat+sync", "ratio", "cat of ours", "ratio",
                "split+sum", "ratio", "sum -c+cat", "ratio");
    for (const Row& r : rows) {
        auto mbps = [&](double s) { return r.sizeMiB / s; };
        std::printf(
            "%-6s %-9s %-8s %7.0f MB/s %7.0f MB/s %6.3f %7.0f MB/s %6.3f %7.0f MB/s %7.0f MB/s "
            "%6.3f %7.0f MB/s %6.3f %7.0f MB/s %6.3f %7.0f MB/s %6.3f %7.0f MB/s %6.3f\n",
            r.kind.c_str(), (std::to_string(r.sizeMiB) + " MiB").c_str(),
            (std::to_string(r.pieceMiB) + " MiB").c_str(), mbps(r.oursSplit), mbps(r.theirsSplit),
            r.oursSplit / r.theirsSplit, mbps(r.theirsSplitSynced),
            r.oursSplit / r.theirsSplitSynced, mbps(r.oursMerge), mbps(r.theirsMerge),
            r.oursMerge / r.theirsMerge, mbps(r.theirsMergeSynced),
            r.oursMerge / r.theirsMergeSynced, mbps(r.catOfOurs), r.oursMerge / r.catOfOurs,
            mbps(r.splitSum), r.oursSplit / r.splitSum, mbps(r.checkCat), r.oursMerge / r.checkCat);
    }
    for (size_t i = 0; i < o.sizes.size(); ++i)
        std::printf("peak RSS at %lld MiB: split %.1f MiB, merge %.1f MiB\n", o.sizes[i],
                    peakSplit[i], peakMerge[i]);

    double splitRatio = 0, mergeRatio = 0, sumRatio = 0, checkRatio = 0, splitSynced = 0,
           mergeSynced = 0;
    bool key = false;
    for (const Row& r : rows)
        if (r.sizeMiB == o.sizes.back() && r.pieceMiB == o.pieces.front()) {
            splitRatio = std::max(splitRatio, r.oursSplit / r.theirsSplit);
            mergeRatio = std::max(mergeRatio, r.oursMerge / r.theirsMerge);
            splitSynced = std::max(splitSynced, r.oursSplit / r.theirsSplitSynced);
            mergeSynced = std::max(mergeSynced, r.oursMerge / r.theirsMergeSynced);
            sumRatio = std::max(sumRatio, r.oursSplit / r.splitSum);
            checkRatio = std::max(checkRatio, r.oursMerge / r.checkCat);
            key = true;
        }
    if (!key || !ok) {
        std::fprintf(stderr, "benchmark failed\n");
        return 1;
    }
    std::printf(
        "ratio split=%.3f merge=%.3f rss_growth_mib=%.1f split_sum=%.3f merge_check=%.3f "
        "split_synced=%.3f merge_synced=%.3f\n",
        splitRatio, mergeRatio,
        std::max(peakSplit.back() - peakSplit.front(), peakMerge.back() - peakMerge.front()),
        sumRatio, checkRatio, splitSynced, mergeSynced);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    kolvi::InitFileServices();
    try {
        return Bench(argc, argv);  // every folder and mount it made is gone when it returns
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}
